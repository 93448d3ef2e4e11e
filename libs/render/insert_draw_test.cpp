#include "render/insert_draw.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "render/entity_primitives.hpp"
#include "render/test_drawing.hpp"

namespace plandrix::render {
namespace {

using testing::draw_entity;
using testing::top_context;

doc::Entity entity(doc::EntityKind kind, std::uint64_t handle = 0x100, std::string layer = "0") {
    return testing::make_entity(std::move(kind), handle, std::move(layer));
}

doc::Entity line(Vec2 a, Vec2 b, std::uint64_t handle = 0x200) {
    doc::Line l;
    l.a = {a.x, a.y, 0};
    l.b = {b.x, b.y, 0};
    return entity(l, handle);
}

doc::Insert reference_to(std::string block, Vec2 at = {0, 0}) {
    doc::Insert ins;
    ins.block = std::move(block);
    ins.insert = {at.x, at.y, 0};
    return ins;
}

void add_block(doc::Document& d, std::string name, std::vector<doc::Entity> entities, Vec2 base = {0, 0}) {
    doc::Block b = doc::Block::named(std::move(name));
    b.base = {base.x, base.y, 0};
    for (auto& e : entities) b.entities.insert(std::move(e));
    d.insert_block(std::make_shared<const doc::Block>(std::move(b)));
}

DrawContext top(const doc::Document& d) { return top_context(d); }

std::shared_ptr<RenderSettings> settings() { return std::make_shared<RenderSettings>(); }

DisplayList draw(const doc::Document& d, const doc::Entity& e, bool plot = false) { return draw_entity(d, e, plot); }

std::vector<std::vector<Vec2>> strokes(const DisplayList& l) {
    std::vector<std::vector<Vec2>> out;
    for (const auto& p : l.primitives)
        if (p.kind == PrimitiveKind::Stroke) {
            const auto pts = l.points(p);
            out.emplace_back(pts.begin(), pts.end());
        }
    return out;
}

void expect_near(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST(DrawInsert, GridCellsAreRotatedButNotScaledOffsets) {
    doc::Document d;
    add_block(d, "B", {line({1, 0}, {2, 0})}, {1, 0});
    doc::Insert ins = reference_to("b", {10, 20});  // found ignoring case
    ins.scale = {2, 3, 1};
    ins.rotation = std::numbers::pi / 2;
    ins.cols = 2;
    ins.rows = 2;
    ins.col_spacing = 5;
    ins.row_spacing = 7;
    const DisplayList l = draw(d, entity(ins));
    const auto s = strokes(l);
    ASSERT_EQ(s.size(), 4u);
    // Rows outer, columns inner; the block's base lands on the insertion
    // point, x runs up the page after the quarter turn.
    expect_near(s[0][0], {10, 20}, "cell 0,0 start");
    expect_near(s[0][1], {10, 22}, "cell 0,0 end (scaled by 2)");
    expect_near(s[1][0], {10, 25}, "cell 1,0: column spacing 5 turned, not scaled");
    expect_near(s[2][0], {3, 20}, "cell 0,1: row spacing 7 turned to -x");
    expect_near(s[3][0], {3, 25}, "cell 1,1");
    EXPECT_EQ(l.nested_count, 8u);  // four cells and four entities
    for (const auto& p : l.primitives) EXPECT_EQ(p.owner, 0x100u);
}

TEST(DrawInsert, GridCountsAreClampedToOneAndTenThousand) {
    doc::Document d;
    add_block(d, "B", {line({0, 0}, {1, 0})});
    struct Case {
        std::uint32_t cols, rows;
        std::size_t strokes;
    };
    for (const Case c : {Case{0, 0, 1}, Case{20000, 1, 10000}, Case{1, 10000, 10000}}) {
        doc::Insert ins = reference_to("B");
        ins.cols = c.cols;
        ins.rows = c.rows;
        EXPECT_EQ(strokes(draw(d, entity(ins))).size(), c.strokes) << c.cols << "x" << c.rows;
    }
}

TEST(DrawInsert, SelfReferenceStopsAtSixteenLevels) {
    doc::Document d;
    add_block(d, "Loop", {line({0, 0}, {1, 0}), entity(reference_to("Loop"), 0x201)});
    const DisplayList l = draw(d, entity(reference_to("LOOP")));
    EXPECT_EQ(strokes(l).size(), 16u);
    EXPECT_FALSE(l.truncated);
}

TEST(DrawInsert, BudgetRefusalTruncatesAndStopsTheGrid) {
    doc::Document d;
    add_block(d, "B", {line({0, 0}, {1, 0}), line({0, 1}, {1, 1}, 0x201)});
    doc::Insert ins = reference_to("B");
    ins.cols = 10;
    PrimitiveBuilder b(settings(), nullptr, std::make_shared<std::atomic<std::uint64_t>>(ITEM_BUDGET - 4));
    entity_primitives(b, top(d), entity(ins));
    // Cell 0 and its two lines use three counts; cell 1 its fourth, then
    // its first line is refused.
    EXPECT_TRUE(b.list.truncated);
    EXPECT_EQ(strokes(b.list).size(), 2u);
}

TEST(DrawInsert, LayerZeroAndByBlockContentsTakeTheReferencesProperties) {
    doc::Document d;
    doc::Layer walls = doc::Layer::named("Walls");
    walls.color = doc::Color::index(1);
    d.layers.push_back(walls);
    doc::Entity by_layer = line({0, 0}, {1, 0});  // layer "0", ByLayer
    doc::Entity by_block = line({0, 1}, {1, 1}, 0x201);
    by_block.common.color = doc::Color::by_block();
    add_block(d, "B", {by_layer, by_block});

    doc::Entity ref = entity(reference_to("B"), 0x100, "Walls");
    const DisplayList l = draw(d, ref);
    ASSERT_EQ(l.primitives.size(), 2u);
    EXPECT_EQ(l.primitives[0].r, 255);  // the layer of the reference
    EXPECT_EQ(l.primitives[0].g, 0);
    EXPECT_EQ(l.primitives[1].r, 255);  // ByBlock in a ByLayer reference on Walls

    // A ByBlock reference at the top level passes on the top context's
    // colour (index 7).
    ref.common.color = doc::Color::by_block();
    ref.common.layer = "0";
    const DisplayList top_level = draw(d, ref);
    EXPECT_TRUE(top_level.primitives.at(1).follow_background);
}

TEST(NestedContext, InheritsLayerColourLineweightLinetypeAndScale) {
    doc::Document d;
    doc::Layer walls = doc::Layer::named("Walls");
    walls.color = doc::Color::index(3);
    walls.lineweight = doc::Lineweight{doc::Lineweight::Mm100{50}};
    walls.linetype = "Hidden";
    d.layers.push_back(walls);
    DrawContext parent = top(d);
    parent.layer = "Walls";
    parent.color = doc::Color::index(5);
    parent.lineweight = doc::Lineweight{doc::Lineweight::Mm100{13}};
    parent.linetype = "Center";
    parent.ltscale = 2.0;
    parent.transform = {2, 0, 0, 2, 1, 1};
    parent.depth = 3;

    doc::Entity e = line({0, 0}, {1, 0});  // layer "0", all ByLayer
    DrawContext n = DrawContext::nested(parent, e, {1, 0, 0, 1, 10, 0});
    EXPECT_EQ(n.layer, std::optional<std::string>("Walls"));
    EXPECT_EQ(n.color, doc::Color::index(3));
    EXPECT_EQ(n.lineweight, walls.lineweight);
    EXPECT_EQ(n.linetype, "Hidden");
    EXPECT_EQ(n.transform, (std::array<double, 6>{2, 0, 0, 2, 21, 1}));
    EXPECT_EQ(n.depth, 4u);
    EXPECT_EQ(n.owner, parent.owner);

    e.common.layer = "Nowhere";
    e.common.color = doc::Color::by_block();
    e.common.lineweight = doc::Lineweight{doc::Lineweight::ByBlock{}};
    e.common.linetype = "BYBLOCK";
    n = DrawContext::nested(parent, e, {1, 0, 0, 1, 0, 0});
    EXPECT_EQ(n.layer, std::optional<std::string>("Nowhere"));
    EXPECT_EQ(n.color, doc::Color::index(5));
    EXPECT_EQ(n.lineweight, parent.lineweight);
    EXPECT_EQ(n.linetype, "Center");

    e.common.color = doc::Color::by_layer();
    e.common.lineweight = doc::Lineweight{};
    e.common.linetype = "ByLayer";
    n = DrawContext::nested(parent, e, {1, 0, 0, 1, 0, 0});
    EXPECT_EQ(n.color, doc::Color::index(7));  // missing layer
    EXPECT_EQ(n.lineweight, doc::Lineweight{doc::Lineweight::Default{}});
    EXPECT_EQ(n.linetype, "Continuous");

    for (double s : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        e.common.ltscale = s;
        EXPECT_EQ(DrawContext::nested(parent, e, {1, 0, 0, 1, 0, 0}).ltscale, 2.0) << s;
    }
    e.common.ltscale = 0.5;
    EXPECT_EQ(DrawContext::nested(parent, e, {1, 0, 0, 1, 0, 0}).ltscale, 1.0);
}

TEST(InsertClipRegion, EnabledUsableBoundariesOnly) {
    doc::Insert ins = reference_to("B");
    const std::array<double, 6> shift{1, 0, 0, 1, 100, 0};
    EXPECT_FALSE(insert_clip_region(ins, shift));
    ins.clip = doc::ClipBoundary{{{0, 0}, {2, 1}}, false, true};
    EXPECT_FALSE(insert_clip_region(ins, shift));  // disabled
    ins.clip->enabled = true;
    const auto r = insert_clip_region(ins, shift);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->inverted);
    EXPECT_EQ(r->region.min(), (Vec2{100, 0}));
    EXPECT_EQ(r->region.max(), (Vec2{102, 1}));
    ins.clip->points = {{0, 0}, {1, std::numeric_limits<double>::infinity()}, {1, 1}};
    EXPECT_FALSE(insert_clip_region(ins, shift));
    ins.clip->points = {{0, 0}, {1, 1}, {2, 2}};  // bounds no area
    EXPECT_FALSE(insert_clip_region(ins, shift));
}

TEST(DrawInsert, ClippedContentsAndTheClipFrame) {
    doc::Document d;
    add_block(d, "B", {line({-5, 0}, {5, 0})});
    doc::Insert ins = reference_to("B", {100, 0});
    ins.clip = doc::ClipBoundary{{{-1, -1}, {1, 1}}, true, false};

    struct Case {
        std::optional<std::int64_t> xclipframe;
        bool plot;
        bool frame;
    };
    const Case cases[] = {
        {std::nullopt, false, true}, {std::nullopt, true, false}, {2, false, true}, {2, true, false},
        {0, false, false},           {1, true, true},             {7, true, false},
    };
    for (const Case& c : cases) {
        if (c.xclipframe) d.header.set("XCLIPFRAME", doc::HeaderValue::Int{*c.xclipframe});
        const DisplayList l = draw(d, entity(ins), c.plot);
        const auto s = strokes(l);
        ASSERT_EQ(s.size(), c.frame ? 2u : 1u) << c.xclipframe.value_or(-1) << " plot " << c.plot;
        expect_near(s[0].front(), {99, 0}, "clipped start");
        expect_near(s[0].back(), {101, 0}, "clipped end");
        if (c.frame) {
            EXPECT_EQ(s[1].size(), 5u);  // the boundary closed
            EXPECT_EQ(s[1].front(), s[1].back());
        }
    }

    // Inverted: only the two pieces outside the boundary remain.
    d.header.set("XCLIPFRAME", doc::HeaderValue::Int{0});
    ins.clip->inverted = true;
    const auto outside = strokes(draw(d, entity(ins)));
    ASSERT_EQ(outside.size(), 2u);
    expect_near(outside[0].front(), {95, 0}, "left piece");
    expect_near(outside[0].back(), {99, 0}, "left piece end");
    expect_near(outside[1].back(), {105, 0}, "right piece");
}

doc::Attrib attribute(std::string tag, bool invisible = false) {
    doc::Attrib a;
    a.tag = std::move(tag);
    a.text.value = "v";
    a.invisible = invisible;
    return a;
}

TEST(AttributeStyles, ModeDecidesWhichAttributesAreDrawn) {
    doc::Document d;
    add_block(d, "B", {});
    doc::Insert ins = reference_to("B");
    ins.attribs = {attribute("SHOWN"), attribute("HIDDEN", true)};
    const doc::Entity ref = entity(ins);
    struct Case {
        std::optional<doc::HeaderValue> attmode;
        bool shown, hidden;
    };
    const Case cases[] = {
        {std::nullopt, true, false},
        {doc::HeaderValue::Int{1}, true, false},
        {doc::HeaderValue::Text{"normal"}, true, false},
        {doc::HeaderValue::Int{0}, false, false},
        {doc::HeaderValue::Int{2}, true, true},
    };
    for (const Case& c : cases) {
        doc::Document dd = d;
        if (c.attmode) dd.header.set("ATTMODE", *c.attmode);
        const PrimitiveBuilder b(settings());
        const auto styles = attribute_styles(b, top(dd), ref, ins, ResolvedColor{}, dd.find_block("B").get());
        ASSERT_EQ(styles.size(), 2u);
        EXPECT_EQ(styles[0].has_value(), c.shown);
        EXPECT_EQ(styles[1].has_value(), c.hidden);
    }
}

TEST(AttributeStyles, DefinitionsOwnPropertiesOrTheReferences) {
    doc::Document d;
    doc::Layer red = doc::Layer::named("Red");
    red.color = doc::Color::index(1);
    red.transparency = 40;
    doc::Layer off = doc::Layer::named("Off");
    off.on = false;
    d.layers = {doc::Layer::named("0"), red, off};
    doc::AttDef def;
    def.tag = "Price";
    doc::Entity def_entity = entity(def, 0x300, "Red");
    doc::AttDef hidden_def;
    hidden_def.tag = "GONE";
    add_block(d, "B", {def_entity, entity(hidden_def, 0x301, "Off")});

    doc::Insert ins = reference_to("B");
    doc::Attrib own = attribute("free");
    own.props.color = doc::Color::index(3);
    ins.attribs = {attribute("PRICE"), attribute("plain"), own, attribute("gone")};
    doc::Entity ref = entity(ins);
    ref.common.lineweight = doc::Lineweight{doc::Lineweight::Mm100{70}};
    ref.common.transparency = doc::Transparency{doc::Transparency::Percent{15}};

    auto s = settings();
    s->lineweights = true;
    PrimitiveBuilder b(s);
    b.transparency = 25;
    const ResolvedColor paint{false, 9, 8, 7, 0};
    const auto styles = attribute_styles(b, top(d), ref, ins, paint, d.find_block("B").get());
    ASSERT_EQ(styles.size(), 4u);

    // The tag matches its definition whatever the letter case: its layer's
    // colour and transparency.
    ASSERT_TRUE(styles[0]);
    EXPECT_EQ(styles[0]->color.r, 255);
    EXPECT_EQ(styles[0]->transparency, 40);
    // No definition and no properties: the reference's paint and width, the
    // transparency in force.
    ASSERT_TRUE(styles[1]);
    EXPECT_EQ(styles[1]->color, paint);
    EXPECT_FLOAT_EQ(styles[1]->width, 0.7f);
    EXPECT_EQ(styles[1]->transparency, 25);
    // Own colour; ByBlock lineweight and transparency from the reference.
    ASSERT_TRUE(styles[2]);
    EXPECT_EQ(styles[2]->color.g, 255);
    EXPECT_EQ(styles[2]->color.r, 0);
    EXPECT_FLOAT_EQ(styles[2]->width, 0.7f);
    EXPECT_EQ(styles[2]->transparency, 25);
    // A definition on a layer that is off hides the attribute.
    EXPECT_FALSE(styles[3]);

    // With lineweights and transparency off, both are 0.
    auto plain = settings();
    plain->lineweights = false;
    plain->transparency = false;
    PrimitiveBuilder pb(plain);
    const auto flat = attribute_styles(pb, top(d), ref, ins, paint, d.find_block("B").get());
    EXPECT_EQ(flat[0]->transparency, 0);
    EXPECT_EQ(flat[2]->width, 0.0f);

    // A missing block: attributes are still resolved, without definitions.
    const auto orphan = attribute_styles(b, top(d), ref, ins, paint, nullptr);
    EXPECT_EQ(orphan[0]->color, paint);
    EXPECT_TRUE(orphan[3]);
}

TEST(DrawInsert, AttributesAreDrawnWithTheirDefinitionsAndClippedByTheFirstCell) {
    doc::Document d;
    doc::Layer red = doc::Layer::named("Red");
    red.color = doc::Color::index(1);
    d.layers.push_back(red);
    doc::AttDef def;
    def.tag = "Price";
    add_block(d, "B", {entity(def, 0x300, "Red")});
    doc::Insert ins = reference_to("B");
    doc::Attrib price = attribute("PRICE");
    price.text.value = "12";
    price.text.height = 1;
    ins.attribs = {price};

    const DisplayList plain = draw(d, entity(ins));
    ASSERT_FALSE(plain.primitives.empty());
    for (const auto& p : plain.primitives) {
        EXPECT_EQ(p.r, 255);
        EXPECT_EQ(p.g, 0);
    }
    auto no_text = settings();
    no_text->text = false;
    EXPECT_TRUE(draw_entity(d, entity(ins), false, no_text).primitives.empty());

    struct Case {
        std::vector<Vec2> boundary;
        bool inverted;
        bool drawn;
    };
    // The text "12" lies within (0, 0) to (2, 1).
    const Case cases[] = {
        {{{-1, -1}, {5, 3}}, false, true},
        {{{-1, -1}, {5, 3}}, true, false},
        {{{10, 10}, {11, 11}}, false, false},
        {{{10, 10}, {11, 11}}, true, true},
    };
    d.header.set("XCLIPFRAME", doc::HeaderValue::Int{0});
    for (const Case& c : cases) {
        ins.clip = doc::ClipBoundary{c.boundary, true, c.inverted};
        EXPECT_EQ(!draw(d, entity(ins)).primitives.empty(), c.drawn)
            << c.boundary[0].x << (c.inverted ? " inverted" : "");
    }
}

}  // namespace
}  // namespace plandrix::render
