#include "doc/document.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;

Common on_layer(std::string layer) {
    Common c;
    c.layer = std::move(layer);
    return c;
}

Line line(double x0, double y0, double x1, double y1) { return Line{{x0, y0, 0}, {x1, y1, 0}}; }

Handle add(Document& doc, const Space& space = Space::model(), std::string layer = "0") {
    auto h = doc.add_entity(space, on_layer(std::move(layer)), line(0, 0, 1, 1));
    EXPECT_TRUE(h.has_value()) << (h ? "" : h.error().message());
    return h.value_or(Handle{});
}

std::vector<std::string> names_of(const auto& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) names.push_back(entry.name);
    return names;
}

std::vector<std::string> layout_names(const std::vector<const DrawingLayout*>& layouts) {
    std::vector<std::string> names;
    for (const DrawingLayout* l : layouts) names.push_back(l->name);
    return names;
}

Shared<Block> block_named(std::string name) { return make_shared_record<Block>(Block::named(std::move(name))); }

// A new drawing with the layers "Off" (switched off) and "Frozen".
Document with_off_and_frozen_layers() {
    Document doc;
    Layer off = Layer::named("Off");
    off.on = false;
    Layer frozen = Layer::named("Frozen");
    frozen.frozen = true;
    doc.layers.push_back(off);
    doc.layers.push_back(frozen);
    return doc;
}

bool is_empty_box(const Extents& box) { return box == Extents::empty(); }

// ---------------------------------------------------------------------------
// New drawings

TEST(NewDrawing, ImperialHoldsTheDefaultTablesAndAnEmptyHeader) {
    const Document doc;

    EXPECT_THAT(names_of(doc.layers), ElementsAre("0", "Defpoints"));
    EXPECT_EQ(doc.layers[0], Layer{});
    Layer defpoints = Layer::named("Defpoints");
    defpoints.plot = false;
    EXPECT_EQ(doc.layers[1], defpoints);

    EXPECT_THAT(names_of(doc.linetypes), ElementsAre("ByBlock", "ByLayer", "Continuous"));
    EXPECT_EQ(doc.linetypes[0].description, "");
    EXPECT_EQ(doc.linetypes[2].description, "Solid line");
    for (const Linetype& lt : doc.linetypes) EXPECT_TRUE(lt.pattern.empty()) << lt.name;

    EXPECT_THAT(doc.text_styles, ElementsAre(TextStyle::standard()));
    EXPECT_THAT(doc.dim_styles, ElementsAre(DimStyle::standard()));
    EXPECT_THAT(doc.mleader_styles, ElementsAre(MLeaderStyle::standard()));
    EXPECT_THAT(doc.table_styles, ElementsAre(TableStyle::standard()));
    EXPECT_THAT(doc.mline_styles, ElementsAre(MLineStyle::standard()));

    ASSERT_EQ(doc.layouts.size(), 2u);
    EXPECT_EQ(doc.layouts[0].name, "Layout1");
    EXPECT_EQ(doc.layouts[0].tab_order, 1u);
    EXPECT_EQ(doc.layouts[1].name, "Layout2");
    EXPECT_EQ(doc.layouts[1].tab_order, 2u);
    EXPECT_EQ(doc.layouts[0].page, PlotSettings{});
    EXPECT_EQ(doc.layouts[0].entities.len(), 0u);
    EXPECT_EQ(doc.model.len(), 0u);

    EXPECT_EQ(doc.scale_list.size(), 33u);
    EXPECT_EQ(doc.scale_list, annotation_scales());
    EXPECT_TRUE(doc.header.empty());
    EXPECT_TRUE(doc.blocks.empty());
    EXPECT_EQ(doc.handle_seed, 256u);

    EXPECT_TRUE(doc.views.empty() && doc.vport_configs.empty() && doc.ucss.empty());
    EXPECT_TRUE(doc.layer_states.empty() && doc.groups.empty() && doc.plot_style_tables.empty());
    EXPECT_TRUE(doc.constraints.empty() && doc.string_list.empty() && doc.string_set.empty());
    EXPECT_TRUE(doc.hidden.empty());
    EXPECT_FALSE(doc.active_layout.has_value());
    EXPECT_FALSE(doc.refedit.has_value());
    EXPECT_FALSE(doc.fonts_as_files);
    ASSERT_TRUE(doc.raw_sections && doc.image_cache);
    EXPECT_EQ(*doc.raw_sections, dxf_raw::RawSections{});
    EXPECT_TRUE(doc.image_cache->empty());
}

TEST(NewDrawing, ParametricSettingsOfBothKinds) {
    for (const Document& doc : {Document(), Document::new_metric()}) {
        const ParametricSettings& s = doc.parametric.settings;
        EXPECT_TRUE(doc.parametric.parameters.empty());
        EXPECT_FALSE(s.infer);
        EXPECT_EQ(s.distance_tolerance, 0.05);
        EXPECT_EQ(s.angle_tolerance, 1.0);
        EXPECT_THAT(s.auto_types, ElementsAre("Coincident", "Collinear", "Parallel", "Perpendicular",
                                              "Horizontal", "Vertical", "Tangent", "Concentric", "Equal"));
        EXPECT_TRUE(s.bars_visible);
        EXPECT_TRUE(s.dims_visible);
        EXPECT_TRUE(s.bar_exceptions.empty() && s.dim_exceptions.empty());
        EXPECT_EQ(s.bar_transparency, 50);
    }
}

TEST(NewDrawing, MetricSetsMillimetreStylesAndHeader) {
    const Document doc = Document::new_metric();

    EXPECT_THAT(names_of(doc.dim_styles), ElementsAre("Standard", "ISO-25"));
    EXPECT_EQ(doc.dim_styles[0], DimStyle::standard());
    EXPECT_EQ(doc.dim_styles[1], DimStyle::iso25());

    EXPECT_EQ(doc.header.get_str("DIMSTYLE", ""), "ISO-25");
    EXPECT_EQ(doc.header.get_i64("MEASUREMENT", -1), 1);
    EXPECT_EQ(doc.header.get_i64("INSUNITS", -1), 4);
    EXPECT_EQ(doc.header.get_f64("TEXTSIZE", -1), 2.5);
    ASSERT_NE(doc.header.get("LIMMAX"), nullptr);
    EXPECT_EQ(*doc.header.get("LIMMAX"), HeaderValue(HeaderValue::Point{{420, 297, 0}}));
    EXPECT_EQ(doc.header.get("CHAMFERA"), nullptr);
    EXPECT_EQ(doc.header.get("CHAMFERB"), nullptr);

    ASSERT_EQ(doc.scale_list.size(), 17u);
    EXPECT_EQ(doc.scale_list.front().name, "1:1");
    EXPECT_EQ(doc.scale_list.back().name, "100:1");

    // The text style keeps the stroke font and no fixed height.
    EXPECT_THAT(doc.text_styles, ElementsAre(TextStyle::standard()));

    ASSERT_EQ(doc.mleader_styles.size(), 1u);
    const MLeaderStyle& ml = doc.mleader_styles[0];
    EXPECT_EQ(ml.name, "Standard");
    EXPECT_EQ(ml.text_style, "Standard");
    EXPECT_EQ(ml.arrow_size, 2.5);
    EXPECT_EQ(ml.text_height, 2.5);
    EXPECT_EQ(ml.landing_gap, 0.625);
    EXPECT_EQ(ml.dogleg, 5.0);
    EXPECT_FALSE(ml.annotative);

    ASSERT_EQ(doc.table_styles.size(), 1u);
    const TableStyle& ts = doc.table_styles[0];
    EXPECT_EQ(ts.name, "Standard");
    EXPECT_EQ(ts.text_height, 2.5);
    EXPECT_EQ(ts.margin, 1.0);
    EXPECT_TRUE(ts.title && ts.header && ts.cell_styles.empty());

    // Everything else is as in an imperial drawing.
    const Document imperial;
    EXPECT_EQ(doc.layers, imperial.layers);
    EXPECT_EQ(doc.linetypes, imperial.linetypes);
    EXPECT_EQ(doc.mline_styles, imperial.mline_styles);
    EXPECT_EQ(layout_names(doc.layouts_in_order()), layout_names(imperial.layouts_in_order()));
    EXPECT_EQ(doc.handle_seed, 256u);
}

// ---------------------------------------------------------------------------
// Placement

TEST(DocumentPlacement, HandlesCountUpFrom256) {
    Document doc;
    EXPECT_EQ(add(doc), Handle{256});
    EXPECT_EQ(add(doc), Handle{257});
    EXPECT_EQ(doc.handle_seed, 258u);
    EXPECT_EQ(doc.model.len(), 2u);
    ASSERT_NE(doc.entity(Handle{257}), nullptr);
    EXPECT_EQ(std::get<Line>(doc.entity(Handle{257})->kind), line(0, 0, 1, 1));
}

TEST(DocumentPlacement, PaperSpaceEntityLivesInItsLayout) {
    Document doc;
    add(doc);
    const Handle h = add(doc, Space::paper("Layout1"));

    EXPECT_FALSE(doc.model.contains(h));
    EXPECT_TRUE(doc.layouts[0].entities.contains(h));
    EXPECT_EQ(doc.space_of(h), Space::paper("Layout1"));
    EXPECT_EQ(doc.space_of(Handle{256}), Space::model());
    EXPECT_EQ(doc.space_of(Handle{999}), std::nullopt);
    ASSERT_NE(doc.entity(h), nullptr);
    EXPECT_EQ(doc.entity(h)->handle, h);
    EXPECT_EQ(doc.store(Space::paper("Layout1")), &doc.layouts[0].entities);
    // Layout names are matched exactly when choosing a space.
    EXPECT_EQ(doc.store(Space::paper("layout1")), nullptr);
}

TEST(DocumentPlacement, MissingLayoutFailsAndChangesNothing) {
    struct Case { std::string layout; std::string message; };
    const Case cases[] = {
        {"A1", R"(no such space Paper("A1"))"},
        {"layout1", R"(no such space Paper("layout1"))"},
        {R"(say "hi")", R"(no such space Paper("say \"hi\""))"},
        {"a\\b", R"(no such space Paper("a\\b"))"},
        {"line\nbreak\t", R"(no such space Paper("line\nbreak\t"))"},
    };
    for (const Case& c : cases) {
        Document doc;
        auto result = doc.add_entity(Space::paper(c.layout), on_layer("Walls"), line(0, 0, 1, 1));
        ASSERT_FALSE(result.has_value()) << c.layout;
        EXPECT_EQ(result.error().message(), c.message);
        // No handle used up and no layer created by the failed attempt.
        EXPECT_EQ(doc.handle_seed, 256u) << c.layout;
        EXPECT_EQ(doc.layers.size(), 2u) << c.layout;
        EXPECT_EQ(doc.layer("Walls"), nullptr) << c.layout;
    }
}

TEST(DocumentPlacement, CreatesAMissingLayerIgnoringAsciiCase) {
    Document doc;
    add(doc, Space::model(), "Walls");
    EXPECT_THAT(names_of(doc.layers), ElementsAre("0", "Defpoints", "Walls"));
    EXPECT_EQ(doc.layers[2], Layer::named("Walls"));

    add(doc, Space::model(), "WALLS");
    add(doc, Space::paper("Layout2"), "walls");
    EXPECT_EQ(doc.layers.size(), 3u);

    // Only A to Z fold: a name differing in a non-ASCII letter is new.
    add(doc, Space::model(), "\u00C9tage");
    add(doc, Space::model(), "\u00E9tage");
    EXPECT_EQ(doc.layers.size(), 5u);

    EXPECT_FALSE(doc.ensure_layer("defpoints"));
    EXPECT_TRUE(doc.ensure_layer("New"));
    EXPECT_EQ(doc.layers.back().name, "New");
}

TEST(DocumentPlacement, ExhaustedHandleSeedRefusesInsteadOfReusingAHandle) {
    Document doc;
    doc.handle_seed = Document::kExhaustedSeed - 1;
    const Handle last = add(doc);
    EXPECT_EQ(last.value, Document::kExhaustedSeed - 1);
    EXPECT_EQ(doc.handle_seed, Document::kExhaustedSeed);

    auto result = doc.add_entity(Space::model(), on_layer("Other"), line(5, 5, 6, 6));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "the drawing has no free handles left");
    EXPECT_EQ(doc.handle_seed, Document::kExhaustedSeed);
    EXPECT_EQ(doc.model.len(), 1u);
    EXPECT_EQ(doc.layer("Other"), nullptr);
    EXPECT_EQ(std::get<Line>(doc.entity(last)->kind), line(0, 0, 1, 1));
}

// ---------------------------------------------------------------------------
// Update and removal

TEST(DocumentUpdate, UpdateChangesTheEntityWhereItLives) {
    Document doc;
    const Handle m = add(doc);
    const Handle p = add(doc, Space::paper("Layout2"));

    ASSERT_TRUE(doc.update_entity(m, [](Entity& e) { e.common.layer = "Doors"; }).has_value());
    ASSERT_TRUE(doc.update_entity(p, [](Entity& e) { e.kind = line(2, 2, 3, 3); }).has_value());
    EXPECT_EQ(doc.entity(m)->common.layer, "Doors");
    EXPECT_EQ(std::get<Line>(doc.entity(p)->kind), line(2, 2, 3, 3));

    auto missing = doc.update_entity(Handle{42}, [](Entity&) {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "no such entity Handle(42)");
}

TEST(DocumentUpdate, RemoveTakesTheEntityOutOfItsSpace) {
    Document doc;
    const Handle m = add(doc);
    const Handle p = add(doc, Space::paper("Layout2"));

    auto removed = doc.remove_entity(p);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ((*removed)->handle, p);
    EXPECT_EQ(doc.layouts[1].entities.len(), 0u);
    EXPECT_EQ(doc.entity(p), nullptr);
    EXPECT_FALSE(doc.remove_entity(p).has_value());

    ASSERT_TRUE(doc.remove_entity(m).has_value());
    EXPECT_EQ(doc.model.len(), 0u);
    // Removal never gives a handle back.
    EXPECT_EQ(add(doc), Handle{258});
}

TEST(DocumentUpdate, BlockEntitiesAreNotReachedThroughTheDocument) {
    Document doc;
    Block b = Block::named("B");
    b.entities.insert(Entity{Handle{77}, Common{}, line(0, 0, 1, 1)});
    doc.insert_block(make_shared_record<Block>(std::move(b)));

    EXPECT_EQ(doc.entity(Handle{77}), nullptr);
    EXPECT_EQ(doc.space_of(Handle{77}), std::nullopt);
    EXPECT_FALSE(doc.remove_entity(Handle{77}).has_value());
    EXPECT_FALSE(doc.update_entity(Handle{77}, [](Entity&) {}).has_value());
}

TEST(DocumentUpdate, RetargetReferenceRenamesAndMovesMatchingAttributes) {
    Document doc;
    Insert ref;
    ref.block = "Old";
    Attrib a;
    a.tag = "width";
    a.text.insert = {1, 1, 5};
    a.text.align_pt = Vec3{2, 2, 0};
    Attrib b;
    b.tag = "Other";
    b.text.insert = {4, 4, 0};
    Attrib c;
    c.tag = "Note";
    c.text.insert = {0, 0, 0};
    c.multiline = MultilineAttrib{};
    c.multiline->mtext.insert = {1, 0, 0};
    ref.attribs = {a, b, c};
    const Handle h = doc.add_entity(Space::model(), Common{}, ref).value();
    const Handle plain = add(doc);

    // A quarter turn and a move by (10, 0); the shift (1, 0) becomes (0, 1),
    // so each matching attribute moves by (0, 1) + (10, 0) - (3, 0).
    const geom::Affine2 turn{0, 1, -1, 0, 10, 0};
    const AttribShifts shifts{{"WIDTH", {1, 0}}, {"NOTE", {1, 0}}};
    ASSERT_TRUE(doc.retarget_reference(h, "New", shifts, turn, {3, 0}).has_value());

    const auto& out = get<Insert>(doc.entity(h)->kind);
    EXPECT_EQ(out.block, "New");
    EXPECT_EQ(out.attribs[0].text.insert, (Vec3{8, 2, 5}));
    EXPECT_EQ(out.attribs[0].text.align_pt, (Vec3{9, 3, 0}));
    EXPECT_EQ(out.attribs[1].text.insert, (Vec3{4, 4, 0}));
    EXPECT_EQ(out.attribs[2].multiline->mtext.insert, (Vec3{8, 1, 0}));

    // Another kind is left alone; a handle nowhere is an error.
    ASSERT_TRUE(doc.retarget_reference(plain, "New", shifts, turn, {3, 0}).has_value());
    EXPECT_EQ(std::get<Line>(doc.entity(plain)->kind), line(0, 0, 1, 1));
    auto missing = doc.retarget_reference(Handle{5}, "New", shifts, turn, {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "no such entity Handle(5)");
}

// ---------------------------------------------------------------------------
// Copies

TEST(DocumentCopy, SharesStoresBlocksAndDataUntilWritten) {
    Document doc;
    for (int i = 0; i < 3000; ++i) add(doc);
    add(doc, Space::paper("Layout1"));
    doc.insert_block(block_named("B"));

    Document copy = doc;
    ASSERT_EQ(copy.model.groups().size(), doc.model.groups().size());
    for (std::size_t g = 0; g < doc.model.groups().size(); ++g)
        EXPECT_EQ(copy.model.groups()[g].get(), doc.model.groups()[g].get());
    EXPECT_EQ(copy.model.shards()[0].get(), doc.model.shards()[0].get());
    EXPECT_EQ(copy.layouts[0].entities.groups()[0].get(), doc.layouts[0].entities.groups()[0].get());
    EXPECT_EQ(copy.blocks.at("B").get(), doc.blocks.at("B").get());
    EXPECT_EQ(copy.raw_sections.get(), doc.raw_sections.get());
    EXPECT_EQ(copy.image_cache.get(), doc.image_cache.get());

    // A change through the copy stays in the copy.
    const Entity* before = doc.entity(Handle{256});
    ASSERT_TRUE(copy.update_entity(Handle{256}, [](Entity& e) { e.common.layer = "Changed"; }).has_value());
    EXPECT_EQ(doc.entity(Handle{256}), before);
    EXPECT_EQ(doc.entity(Handle{256})->common.layer, "0");
    EXPECT_EQ(copy.entity(Handle{256})->common.layer, "Changed");
    // Only the group it lives in was copied.
    EXPECT_NE(copy.model.groups()[0].get(), doc.model.groups()[0].get());
    EXPECT_EQ(copy.model.groups()[1].get(), doc.model.groups()[1].get());

    // Additions and removals through the original stay in the original.
    const Handle added = add(doc);
    EXPECT_EQ(copy.entity(added), nullptr);
    ASSERT_TRUE(doc.remove_entity(Handle{300}).has_value());
    EXPECT_NE(copy.entity(Handle{300}), nullptr);
    EXPECT_EQ(copy.model.len(), 3000u);

    make_mut(copy.image_cache)["a.png"] = make_shared_record<DecodedImage>(DecodedImage{1, 1, {1, 2, 3, 4}});
    EXPECT_TRUE(doc.image_cache->empty());
}

// ---------------------------------------------------------------------------
// Lookups

TEST(DocumentLookup, TablesMatchIgnoringAsciiCaseAndTheFirstWins) {
    Document doc;
    doc.layers.push_back(Layer::named("Walls"));
    doc.layers.push_back(Layer::named("WALLS"));
    doc.layers.push_back(Layer::named("\u00C9tage"));
    DimStyle second = DimStyle::standard();
    second.name = "STANDARD";
    doc.dim_styles.push_back(second);

    EXPECT_EQ(doc.layer("walls"), &doc.layers[2]);
    EXPECT_EQ(doc.layer("WALLS"), &doc.layers[2]);
    EXPECT_EQ(doc.layer("defPOINTS"), &doc.layers[1]);
    EXPECT_EQ(doc.layer("\u00E9tage"), nullptr);
    EXPECT_EQ(doc.layer("Walls "), nullptr);
    EXPECT_EQ(doc.layer("Wall"), nullptr);
    EXPECT_EQ(doc.linetype("CONTINUOUS"), &doc.linetypes[2]);
    EXPECT_EQ(doc.linetype("bylayer"), &doc.linetypes[1]);
    EXPECT_EQ(doc.text_style("standard"), &doc.text_styles[0]);
    EXPECT_EQ(doc.dim_style("standard"), &doc.dim_styles[0]);
    EXPECT_EQ(doc.layout("LAYOUT2"), &doc.layouts[1]);
    EXPECT_EQ(doc.layout("Layout3"), nullptr);
    // Long names compare the same way.
    const std::string long_name = "A-Very-Long-Layer-Name-For-Testing";
    doc.layers.push_back(Layer::named(long_name));
    EXPECT_EQ(doc.layer("a-very-long-layer-name-for-testing"), &doc.layers.back());
    EXPECT_EQ(doc.layer("a-very-long-layer-name-for-testinG!"), nullptr);
}

TEST(DocumentLookup, MultilineStylesTrimTheNameAndFollowCmlstyle) {
    Document doc;
    MLineStyle wide = MLineStyle::standard();
    wide.name = "Wide";
    wide.joints = true;
    doc.mline_styles.push_back(wide);

    EXPECT_EQ(doc.mline_style("  wide\t"), &doc.mline_styles[1]);
    EXPECT_EQ(doc.mline_style("standard"), &doc.mline_styles[0]);
    EXPECT_EQ(doc.mline_style("narrow"), nullptr);

    EXPECT_EQ(doc.current_mline_style().name, "STANDARD");
    doc.header.set_str("CMLSTYLE", " WIDE ");
    EXPECT_EQ(doc.current_mline_style(), wide);
    doc.header.set_str("CMLSTYLE", "Missing");
    EXPECT_EQ(doc.current_mline_style().name, "STANDARD");
    doc.header.set("CMLSTYLE", HeaderValue::Int{3});
    EXPECT_EQ(doc.current_mline_style().name, "STANDARD");

    // Without a STANDARD entry the built-in style stands in.
    doc.header.set_str("CMLSTYLE", "Missing");
    doc.mline_styles = {wide};
    EXPECT_EQ(doc.current_mline_style(), MLineStyle::standard());
    // A stored STANDARD is preferred to the built-in one.
    MLineStyle custom = MLineStyle::standard();
    custom.name = "Standard";
    custom.description = "mine";
    doc.mline_styles.push_back(custom);
    EXPECT_EQ(doc.current_mline_style(), custom);
}

TEST(DocumentLookup, BlocksMatchExactlyFirstThenIgnoringCaseInNameOrder) {
    struct Case { std::vector<std::string> blocks; std::string wanted; std::string found; };
    const Case cases[] = {
        {{"door"}, "DOOR", "door"},
        {{"door", "Door"}, "DOOR", "Door"},  // "Door" sorts first in byte order
        {{"door", "DOOR", "Door"}, "DOOR", "DOOR"},
        {{"door"}, "doors", ""},
        {{"\u00C9"}, "\u00E9", ""},
    };
    for (const Case& c : cases) {
        Document doc;
        for (const std::string& name : c.blocks) doc.insert_block(block_named(name));
        Shared<Block> b = doc.find_block(c.wanted);
        EXPECT_EQ(b ? b->name : "", c.found) << c.wanted;
    }
}

TEST(DocumentLookup, InsertAndRemoveBlocksUseExactNames) {
    Document doc;
    doc.insert_block(block_named("Frame"));
    Block replacement = Block::named("Frame");
    replacement.description = "second";
    doc.insert_block(make_shared_record<Block>(replacement));
    ASSERT_EQ(doc.blocks.size(), 1u);
    EXPECT_EQ(doc.find_block("Frame")->description, "second");

    EXPECT_FALSE(doc.remove_block("FRAME").has_value());
    auto removed = doc.remove_block("Frame");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ((*removed)->description, "second");
    EXPECT_TRUE(doc.blocks.empty());
}

TEST(DocumentLookup, UniqueBlockNameSkipsNamesInUseIgnoringCase) {
    Document doc;
    doc.insert_block(block_named("B1"));
    doc.insert_block(block_named("b2"));
    EXPECT_EQ(doc.unique_block_name("B"), "B3");
    EXPECT_EQ(doc.unique_block_name("A"), "A1");
    EXPECT_EQ(doc.unique_block_name("b"), "b3");
}

TEST(DocumentLookup, UniqueBlockNameReportsWhenEveryCounterIsTaken) {
    Document doc;
    // One shared record under every name keeps the fixture small.
    Shared<Block> block = block_named("X");
    for (int n = 1; n <= 1'000'001; ++n) doc.blocks.emplace("X" + std::to_string(n), block);

    auto name = doc.unique_block_name("X");
    ASSERT_FALSE(name.has_value());
    EXPECT_EQ(name.error().message(), "every block name from `X1` to `X1000001` is in use; choose another prefix");

    doc.blocks.erase("X1000001");
    EXPECT_EQ(doc.unique_block_name("X"), "X1000001");
}

TEST(DocumentLookup, LayoutsComeInTabOrderWithTheActiveOneFirst) {
    Document doc;
    doc.layouts[0].tab_order = 2;
    doc.layouts[1].tab_order = 1;
    EXPECT_THAT(layout_names(doc.layouts_in_order()), ElementsAre("Layout2", "Layout1"));

    doc.active_layout = "LAYOUT1";
    EXPECT_THAT(layout_names(doc.layouts_in_order()), ElementsAre("Layout1", "Layout2"));
    doc.active_layout = "Nowhere";
    EXPECT_THAT(layout_names(doc.layouts_in_order()), ElementsAre("Layout2", "Layout1"));

    // Equal tab orders keep list order; the active layout moves to the front
    // and the rest keep theirs.
    doc.active_layout.reset();
    doc.layouts.push_back(DrawingLayout::named("C", 1));
    doc.layouts.push_back(DrawingLayout::named("D", 0));
    EXPECT_THAT(layout_names(doc.layouts_in_order()), ElementsAre("D", "Layout2", "C", "Layout1"));
    doc.active_layout = "c";
    EXPECT_THAT(layout_names(doc.layouts_in_order()), ElementsAre("C", "D", "Layout2", "Layout1"));
}

// ---------------------------------------------------------------------------
// Visibility and extents

TEST(DocumentVisibility, LayersHiddenHandlesAndTheVisibleFlag) {
    Document doc = with_off_and_frozen_layers();

    struct Case { std::string layer; bool visible; bool hidden; bool shown; bool counts; };
    const Case cases[] = {
        {"0", true, false, true, true},
        {"OFF", true, false, false, true},
        {"frozen", true, false, false, false},
        {"Nowhere", true, false, true, true},
        {"0", false, false, false, false},
        {"0", true, true, false, false},
    };
    for (const Case& c : cases) {
        Entity e{Handle{500}, on_layer(c.layer), line(0, 0, 1, 1)};
        e.common.visible = c.visible;
        doc.hidden.clear();
        if (c.hidden) doc.hidden.insert(e.handle);
        EXPECT_EQ(doc.is_hidden(e.handle), c.hidden);
        EXPECT_EQ(doc.is_shown(e), c.shown) << c.layer << c.visible << c.hidden;
        EXPECT_EQ(doc.counts_in_extents(e), c.counts) << c.layer << c.visible << c.hidden;
    }
}

TEST(DocumentExtents, NothingToCountGivesTheEmptyBox) {
    Document doc;
    EXPECT_TRUE(is_empty_box(doc.extents(Space::model())));
    EXPECT_TRUE(is_empty_box(doc.extents(Space::paper("Missing"))));

    Common invisible;
    invisible.visible = false;
    ASSERT_TRUE(doc.add_entity(Space::model(), invisible, line(0, 0, 10, 5)).has_value());
    const Extents box = doc.extents(Space::model());
    EXPECT_TRUE(is_empty_box(box));
    EXPECT_EQ(box.min.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(box.max.y, -std::numeric_limits<double>::infinity());
}

TEST(DocumentExtents, UnitesWhatCountsInDrawingOrder) {
    Document doc = with_off_and_frozen_layers();

    ASSERT_TRUE(doc.add_entity(Space::model(), Common{}, Ray{}).has_value());  // no extent
    ASSERT_TRUE(doc.add_entity(Space::model(), Common{}, line(0, 0, 10, 5)).has_value());
    ASSERT_TRUE(doc.add_entity(Space::model(), on_layer("off"), line(-5, -5, 0, 0)).has_value());
    ASSERT_TRUE(doc.add_entity(Space::model(), on_layer("Frozen"), line(100, 100, 200, 200)).has_value());
    const Handle hidden = doc.add_entity(Space::model(), Common{}, line(0, 0, 50, 50)).value();
    doc.hidden.insert(hidden);
    ASSERT_TRUE(doc.add_entity(Space::paper("Layout1"), Common{}, line(1, 1, 2, 3)).has_value());

    const Extents model = doc.extents(Space::model());
    EXPECT_EQ(model.min, (Vec2{-5, -5}));
    EXPECT_EQ(model.max, (Vec2{10, 5}));
    const Extents paper = doc.extents(Space::paper("Layout1"));
    EXPECT_EQ(paper.min, (Vec2{1, 1}));
    EXPECT_EQ(paper.max, (Vec2{2, 3}));

    // One entity is measured as it stands, whatever its layer.
    const Extents frozen_line = doc.entity_extents(*doc.entity(Handle{259}));
    EXPECT_EQ(frozen_line.min, (Vec2{100, 100}));
    EXPECT_EQ(frozen_line.max, (Vec2{200, 200}));
}

// ---------------------------------------------------------------------------
// Loading ready entities

Entity entity_on(std::uint64_t h, std::string layer) {
    return Entity{Handle{h}, on_layer(std::move(layer)), line(0, 0, 1, 1)};
}

TEST(LoadEntities, FillsAnEmptySpaceMakesLayersAndMovesTheSeed) {
    Document doc;
    std::vector<Entity> input;
    for (std::uint64_t i = 0; i < 40'000; ++i) input.push_back(entity_on(0x1000 + i, i < 30'000 ? "Walls" : "DOORS"));
    input[5] = entity_on(0x500, "0");
    input[20'000] = entity_on(0x30, "walls");  // an existing layer, ignoring case
    ASSERT_TRUE(doc.load_entities(Space::model(), std::move(input)).has_value());

    EXPECT_EQ(doc.model.len(), 40'000u);
    EXPECT_THAT(names_of(doc.layers), ElementsAre("0", "Defpoints", "Walls", "DOORS"));
    EXPECT_EQ(doc.handle_seed, 0x1000u + 40'000u);
    EXPECT_EQ(doc.entity(Handle{0x500})->common.layer, "0");
    EXPECT_EQ(doc.model.iter().begin()->handle, Handle{0x1000});
    // Single adds carry on past the loaded handles.
    const Handle next = add(doc);
    EXPECT_EQ(next.value, 0x1000u + 40'000u);
}

TEST(LoadEntities, AppendsToAFilledSpaceAndKeepsAHigherSeed) {
    Document doc;
    const Handle first = add(doc, Space::paper("Layout1"));
    doc.handle_seed = 0x9000;
    std::vector<Entity> input{entity_on(0x20, "A"), entity_on(first.value, "B")};
    ASSERT_TRUE(doc.load_entities(Space::paper("Layout1"), std::move(input)).has_value());
    const Store& paper = *doc.store(Space::paper("Layout1"));
    EXPECT_EQ(paper.len(), 2u);
    EXPECT_EQ(doc.entity(first)->common.layer, "B");  // replaced where it stood
    EXPECT_EQ(paper.iter().begin()->handle, first);
    EXPECT_EQ(doc.handle_seed, 0x9000u);

    std::vector<Entity> last{entity_on(Document::kExhaustedSeed, "0")};
    ASSERT_TRUE(doc.load_entities(Space::model(), std::move(last)).has_value());
    EXPECT_EQ(doc.handle_seed, Document::kExhaustedSeed);
    EXPECT_FALSE(doc.add_entity(Space::model(), Common{}, line(0, 0, 1, 1)).has_value());
}

TEST(LoadEntities, AnUnknownSpaceChangesNothing) {
    Document doc;
    std::vector<Entity> input{entity_on(0x20, "New")};
    auto r = doc.load_entities(Space::paper("A1"), std::move(input));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "no such space Paper(\"A1\")");
    EXPECT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.handle_seed, Document::kFirstHandle);
}

}  // namespace
}  // namespace plandrix::doc
