#include "engine/cmd/modify/explode.hpp"

#include <numbers>

#include "doc/annotation.hpp"
#include "doc/curves.hpp"
#include "doc/mline_geometry.hpp"

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;

class ExplodeTest : public ModifyTest {
protected:
    std::vector<doc::Handle> handles_of(const json& r) {
        std::vector<doc::Handle> out;
        for (const auto& h : r["handles"]) out.push_back(doc::Handle{*doc::Handle::parse_hex(h.get<std::string>())});
        return out;
    }
};

TEST_F(ExplodeTest, PolylinesBecomeTheirSegmentsWithoutExtendedData) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}, 1.0}, {{10, 10}}};
    pl.closed = true;
    const doc::Handle h = add(pl);
    writable().entity_for_edit(h, [](doc::Entity& e) { e.common.xdata = {{1001, "APP"}}; });
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FALSE(exists(h));
    EXPECT_TRUE(doc::holds_alternative<doc::Line>(entity(made[0]).kind));
    EXPECT_TRUE(doc::holds_alternative<doc::Arc>(entity(made[1]).kind));
    EXPECT_EQ(kind<doc::Line>(made[2]), (doc::Line{{10, 10, 0}, {0, 0, 0}}));
    EXPECT_TRUE(entity(made[0]).common.xdata.empty());

    const doc::Handle p3 = add(doc::Polyline3d{{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}}, true});
    auto lines = run("explode", {{"handles", {hex(p3)}}});
    ASSERT_TRUE(lines);
    const auto three_d = handles_of(*lines);
    ASSERT_EQ(three_d.size(), 4u);
    EXPECT_EQ(kind<doc::Line>(three_d[3]), (doc::Line{{0, 1, 4}, {0, 0, 1}}));
}

TEST_F(ExplodeTest, BlockReferenceResolvesLayerZeroAndByBlockColour) {
    doc::Block block;
    block.name = "Door";
    doc::Common zero;
    zero.color = doc::Color::by_block();
    doc::Common kept;
    kept.layer = "00";
    block.entities.insert(doc::Entity{doc::Handle{0x5000}, zero, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    block.entities.insert(doc::Entity{doc::Handle{0x5001}, kept, doc::Line{{0, 0, 0}, {0, 1, 0}}});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    doc::Insert ref;
    ref.block = "Door";
    ref.insert = {5, 5, 0};
    ref.rotation = std::numbers::pi / 2;
    const doc::Handle h = add(ref);
    writable().entity_for_edit(h, [](doc::Entity& e) {
        e.common.layer = "Walls";
        e.common.color = doc::Color::index(1);
    });
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(entity(made[0]).common.layer, "Walls");
    EXPECT_EQ(entity(made[0]).common.color, doc::Color::index(1));
    EXPECT_NEAR(kind<doc::Line>(made[0]).b.y, 6.0, 1e-12);  // turned a quarter about the insertion point
    EXPECT_EQ(entity(made[1]).common.layer, "00");
}

TEST_F(ExplodeTest, ArraysLockedAndSimpleObjectsStay) {
    doc::Block block;
    block.name = "B";
    block.entities.insert(doc::Entity{doc::Handle{0x6000}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    doc::Insert array;
    array.block = "B";
    array.cols = 3;
    const doc::Handle arr = add(array);
    const doc::Handle plain = line(0, 0, 1, 1);
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{1, 0}}};
    const doc::Handle held = add(pl);
    writable().entity_for_edit(held, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    session.set_selection({plain});
    auto r = run("explode", {{"handles", {hex(arr), hex(plain), hex(held)}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"handles", json::array()}}));
    for (const doc::Handle h : {arr, plain, held}) EXPECT_TRUE(exists(h));
    EXPECT_TRUE(session.selection().empty());
}

TEST_F(ExplodeTest, AssociativeArrayGivesTheSourceObjectsAtEachItem) {
    doc::Block source = doc::Block::named("*U1");
    doc::Common zero;
    zero.linetype = "BYBLOCK";
    source.entities.insert(doc::Entity{doc::Handle{0x7000}, zero, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(source)));
    doc::Block other = doc::Block::named("Other");
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(other)));
    doc::Block items = doc::Block::named("*U2");
    doc::ArrayParams params;
    params.source = "*u1";
    params.kind = doc::RectArray{3, 1, 10, 0, 0, 0};
    params.levels = 1;
    items.array = params;
    for (const double x : {0.0, 10.0}) {
        doc::Insert item;
        item.block = "*U1";
        item.insert = {x, 0, 0};
        items.entities.insert(doc::Entity{doc::Handle{0x7100 + static_cast<std::uint64_t>(x)}, zero, item});
    }
    doc::Insert replaced;
    replaced.block = "Other";
    replaced.insert = {20, 0, 0};
    items.entities.insert(doc::Entity{doc::Handle{0x7200}, {}, replaced});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(items)));

    doc::Insert ref;
    ref.block = "*U2";
    ref.insert = {100, 5, 0};
    const doc::Handle h = add(ref);
    writable().ensure_layer("Grid");
    writable().entity_for_edit(h, [](doc::Entity& e) {
        e.common.layer = "Grid";
        e.common.linetype = "Dashed";
    });
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_FALSE(exists(h));
    EXPECT_EQ(kind<doc::Line>(made[0]), (doc::Line{{100, 5, 0}, {101, 5, 0}}));
    EXPECT_EQ(kind<doc::Line>(made[1]), (doc::Line{{110, 5, 0}, {111, 5, 0}}));
    // Layer "0" and ByBlock reach the source objects through their item.
    EXPECT_EQ(entity(made[1]).common.layer, "Grid");
    EXPECT_EQ(entity(made[1]).common.linetype, "Dashed");
    EXPECT_EQ(kind<doc::Insert>(made[2]).block, "Other");
    EXPECT_EQ(kind<doc::Insert>(made[2]).insert, (doc::Vec3{120, 5, 0}));
    EXPECT_TRUE(session.history_lines.empty() || session.history_lines.back() != "The object is minserted.");
}

TEST_F(ExplodeTest, PreviewOfABlockReferenceAndItsAttributes) {
    doc::Store block;
    doc::Common by_block;
    by_block.color = doc::Color::by_block();
    by_block.linetype = "BYBLOCK";
    by_block.transparency = doc::Transparency{doc::Transparency::ByBlock{}};
    block.insert(doc::Entity{doc::Handle{0x10}, by_block, doc::Line{{0, 0, 0}, {1, 0, 0}}});
    doc::Common hidden;
    hidden.visible = false;
    block.insert(doc::Entity{doc::Handle{0x11}, hidden, doc::Line{{0, 0, 0}, {0, 1, 0}}});
    doc::AttDef title;
    title.tag = "TITLE";
    doc::Common tags = by_block;
    tags.layer = "Tags";
    block.insert(doc::Entity{doc::Handle{0x12}, tags, title});
    block.insert(doc::Entity{doc::Handle{0x13}, {}, doc::Wipeout{}});
    block.insert(doc::Entity{doc::Handle{0x14}, {}, doc::Circle{{2, 0, 0}, 1}});
    doc::Common reference;
    reference.layer = "Walls";
    reference.color = doc::Color::index(1);
    reference.linetype = "Dashed";
    reference.transparency = doc::Transparency{doc::Transparency::Percent{40}};

    const geom::Affine2 shift{1, 0, 0, 1, 10, 0};
    const auto shown = explode::block_preview_entities(block, shift, reference, 2000);
    ASSERT_EQ(shown.size(), 2u);  // hidden line, definition and wipeout left out
    EXPECT_EQ(shown[0].handle, doc::Handle{});
    EXPECT_EQ(doc::get<doc::Line>(shown[0].kind), (doc::Line{{10, 0, 0}, {11, 0, 0}}));
    EXPECT_EQ(shown[0].common.layer, "Walls");
    EXPECT_EQ(shown[0].common.color, doc::Color::index(1));
    EXPECT_EQ(shown[0].common.linetype, "Dashed");
    EXPECT_EQ(shown[0].common.transparency, reference.transparency);
    EXPECT_EQ(explode::block_preview_entities(block, shift, reference, 1).size(), 1u);

    doc::Attrib invisible;
    invisible.tag = "TITLE";
    invisible.invisible = true;
    doc::Attrib matched;
    matched.tag = "title";
    matched.text.value = "Plan";
    doc::Attrib loose;
    loose.tag = "NOTE";
    loose.props.layer = "Own";
    doc::Common fallback = reference;
    fallback.layer = "0";
    fallback.color = doc::Color::by_block();
    std::vector<doc::Entity> texts;
    explode::attribute_preview_texts({invisible, matched, loose}, block, reference, fallback, texts);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(doc::get<doc::Text>(texts[0].kind).value, "Plan");
    EXPECT_EQ(texts[0].common.layer, "Tags");
    EXPECT_EQ(texts[0].common.color, doc::Color::index(1));
    EXPECT_EQ(texts[1].common.layer, "Own");
    EXPECT_EQ(texts[1].common.color, doc::Color::index(1));
}

TEST_F(ExplodeTest, PiecesStayInTheSpaceOfTheirObject) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
    const doc::Space paper = doc::Space::paper("Layout1");
    const doc::Handle h = *writable().add_entity(paper, {}, pl);
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r);
    for (const doc::Handle made : handles_of(*r)) EXPECT_EQ(model().space_of(made), paper);
}

TEST_F(ExplodeTest, UnevenScaleGivesTheExactImagesOfCurves) {
    doc::Block block;
    block.name = "Round";
    block.entities.insert(doc::Entity{doc::Handle{0x5000}, {}, doc::Circle{{0, 0, 0}, 1}});
    block.entities.insert(doc::Entity{doc::Handle{0x5001}, {}, doc::Line{{0, 0, 0}, {1, 1, 0}}});
    doc::LwPolyline bulged;
    bulged.vertices = {{{1, 0}, 1.0}, {{-1, 0}}};  // half circle
    block.entities.insert(doc::Entity{doc::Handle{0x5002}, {}, bulged});
    writable().insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    doc::Insert ref;
    ref.block = "Round";
    ref.insert = {10, 0, 0};
    ref.scale = {2, 1, 1};
    auto r = run("explode", {{"handles", {hex(add(ref))}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 3u);
    const auto& e = kind<doc::Ellipse>(made[0]);
    EXPECT_NEAR(e.center.x, 10.0, 1e-12);
    EXPECT_NEAR(std::hypot(e.major.x, e.major.y), 2.0, 1e-12);
    EXPECT_NEAR(e.ratio, 0.5, 1e-12);
    EXPECT_EQ(kind<doc::Line>(made[1]).b, (doc::Vec3{12, 1, 0}));
    const auto& half = kind<doc::Ellipse>(made[2]);  // the arc segment as an elliptical arc
    EXPECT_NEAR(std::hypot(half.major.x, half.major.y), 2.0, 1e-12);
    EXPECT_NEAR(std::fmod(half.end - half.start + 4 * std::numbers::pi, 2 * std::numbers::pi), std::numbers::pi,
                1e-9);
}

TEST_F(ExplodeTest, MultilineTextBecomesOneTextPerLine) {
    doc::MText mt;
    mt.insert = {0, 10, 0};
    mt.height = 2.5;
    mt.style = "Notes";
    mt.contents = "First\\PSecond\\P";
    const doc::Handle h = add(mt);
    auto r = run("explode", {{"handles", {hex(h)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 3u);
    const double ys[] = {7.5, 10.0 - 2.5 * (1 + 5.0 / 3.0), 10.0 - 2.5 * (1 + 10.0 / 3.0)};
    const char* values[] = {"First", "Second", ""};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& t = kind<doc::Text>(made[i]);
        EXPECT_EQ(t.value, values[i]);
        EXPECT_NEAR(t.insert.x, 0.0, 1e-12);
        EXPECT_NEAR(t.insert.y, ys[i], 1e-12);
        EXPECT_EQ(t.height, 2.5);
        EXPECT_EQ(t.style, "Notes");
    }
}

TEST_F(ExplodeTest, AnnotativeTextExplodesAsShownAtTheCurrentScale) {
    writable().header.set_str("CANNOSCALE", "1:2");
    ASSERT_TRUE(doc::annotation_scale(model(), "1:2"));
    doc::MText mt;
    mt.height = 2.5;
    mt.contents = "Note";
    const doc::Handle shown = add(mt);
    const doc::Handle other = add(mt);
    writable().entity_for_edit(shown, [](doc::Entity& e) { e.common.anno_scales = {doc::AnnoScale{"1:2", 1, 2}}; });
    writable().entity_for_edit(other, [](doc::Entity& e) { e.common.anno_scales = {doc::AnnoScale{"1:4", 1, 4}}; });
    auto r = run("explode", {{"handles", {hex(shown), hex(other)}}});
    ASSERT_TRUE(r) << r.error().message();
    const auto made = handles_of(*r);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(kind<doc::Text>(made[0]).height, 5.0);
    EXPECT_EQ(kind<doc::Text>(made[1]).height, 2.5);  // not shown at 1:2: unscaled
    EXPECT_TRUE(entity(made[0]).common.anno_scales.empty());
}

TEST_F(ExplodeTest, MeshesHelicesAndMultilinesBreakIntoSimpleObjects) {
    doc::PolyfaceMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    mesh.faces = {{1, 2, 3, 4}, {1, -3, 4, 0}, {1, 2, 9, 0}};
    const doc::Handle m = add(mesh);
    auto faces = run("explode", {{"handles", {hex(m)}}});
    ASSERT_TRUE(faces) << faces.error().message();
    const auto made = handles_of(*faces);
    ASSERT_EQ(made.size(), 2u);  // the face naming vertex 9 is left out
    const auto& tri = kind<doc::Face3d>(made[1]);
    EXPECT_EQ(tri.corners[1], (doc::Vec3{1, 1, 0}));
    EXPECT_EQ(tri.corners[3], tri.corners[2]);
    EXPECT_EQ(tri.hidden_edges, 2);

    const doc::Handle empty = add(doc::PolyfaceMesh{});
    EXPECT_EQ(*run("explode", {{"handles", {hex(empty)}}}), (json{{"handles", json::array()}}));
    EXPECT_TRUE(exists(empty));

    doc::Helix helix;
    helix.base_radius = helix.top_radius = 2;
    helix.height = 5;
    helix.turns = 2;
    const doc::Handle hx = add(helix);
    auto spline = run("explode", {{"handles", {hex(hx)}}});
    ASSERT_TRUE(spline);
    ASSERT_EQ(handles_of(*spline).size(), 1u);
    EXPECT_EQ(kind<doc::Spline>(handles_of(*spline)[0]), doc::to_spline(helix));

    const doc::MLineStyle style = writable().mline_styles.empty() ? doc::MLineStyle{} : model().mline_styles.front();
    const std::vector<doc::Vec2> points{{0, 0}, {10, 0}};
    const doc::Handle ml = add(doc::make_mline(style, points, false, doc::MLineJustification::Top, 1.0));
    auto pieces = run("explode", {{"handles", {hex(ml)}}});
    ASSERT_TRUE(pieces);
    EXPECT_FALSE(exists(ml));
    EXPECT_FALSE(handles_of(*pieces).empty());
    for (const doc::Handle h : handles_of(*pieces))
        EXPECT_TRUE(doc::holds_alternative<doc::Line>(entity(h).kind) || doc::holds_alternative<doc::Arc>(entity(h).kind));
}

TEST_F(ExplodeTest, DimensionsAndTolerancesLeaveTheirDrawnParts) {
    doc::Dimension d;
    d.kind.value = doc::DimKind::Linear{0.0};
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.defpt = {10, 1, 0};
    d.text_mid = {5, 1, 0};
    const doc::Handle dim = add(d);
    auto r = run("explode", {{"handles", {hex(dim)}}});
    ASSERT_TRUE(r) << r.error().message();
    std::size_t lines = 0, solids = 0, texts = 0;
    for (const doc::Handle h : handles_of(*r)) {
        const auto& k = entity(h).kind;
        lines += doc::holds_alternative<doc::Line>(k);
        solids += doc::holds_alternative<doc::Solid>(k);
        if (const auto* t = doc::get_if<doc::MText>(&k)) {
            ++texts;
            EXPECT_EQ(t->contents.rfind("10", 0), 0u) << t->contents;
        }
    }
    EXPECT_GE(lines, 3u);  // two extension lines and the dimension line
    EXPECT_EQ(texts, 1u);
    EXPECT_FALSE(exists(dim));

    const doc::Handle tol = add(doc::Tolerance{{0, 0, 0}, {1, 0, 0}, "Standard", "{\\Fgdt;j}%%v0.1%%vA"});
    auto frame = run("explode", {{"handles", {hex(tol)}}});
    ASSERT_TRUE(frame) << frame.error().message();
    bool has_text = false;
    for (const doc::Handle h : handles_of(*frame)) has_text |= doc::holds_alternative<doc::Text>(entity(h).kind);
    EXPECT_TRUE(has_text);
    EXPECT_FALSE(exists(tol));
    (void)solids;
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
