#include "doc/extents.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::doc {
namespace {

using extents::BlockExtentsCache;
using extents::block_member_visible;
using extents::kind_extents;
using extents::reference_extents;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEps = 1e-9;

Extents box(double x0, double y0, double x1, double y1) { return Extents{{x0, y0}, {x1, y1}}; }

::testing::AssertionResult near_box(const Extents& got, const Extents& want, double eps = kEps) {
    const bool ok = std::abs(got.min.x - want.min.x) <= eps && std::abs(got.min.y - want.min.y) <= eps &&
                    std::abs(got.max.x - want.max.x) <= eps && std::abs(got.max.y - want.max.y) <= eps;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.min.x << ", " << got.min.y << ")-(" << got.max.x << ", "
                                         << got.max.y << "), want (" << want.min.x << ", " << want.min.y << ")-("
                                         << want.max.x << ", " << want.max.y << ")";
}

Line line(double x0, double y0, double x1, double y1) { return Line{{x0, y0, 0}, {x1, y1, 0}}; }

Entity entity(EntityKind kind, std::string layer = "0") {
    Entity e{Handle{1000}, Common{}, std::move(kind)};
    e.common.layer = std::move(layer);
    return e;
}

// The box of an entity asked about directly, off layers not counted.
Extents measure(const Document& doc, EntityKind kind, bool include_off_layers = false) {
    BlockExtentsCache cache;
    return reference_extents(doc, entity(std::move(kind)), 0, include_off_layers, cache);
}

Extents measure(EntityKind kind) { return measure(Document{}, std::move(kind)); }

// A block of the given entities, put into the document.
void add_block(Document& doc, std::string name, std::vector<Entity> members, Vec3 base = {}) {
    Block b = Block::named(std::move(name));
    b.base = base;
    std::uint64_t h = 5000;
    for (Entity& e : members) {
        e.handle = Handle{h++};
        b.entities.insert(std::move(e));
    }
    doc.insert_block(make_shared_record<Block>(std::move(b)));
}

Insert reference(std::string block, Vec3 at = {}, double scale = 1.0, double rotation = 0.0) {
    Insert ins;
    ins.block = std::move(block);
    ins.insert = at;
    ins.scale = {scale, scale, 1.0};
    ins.rotation = rotation;
    return ins;
}

Attrib attribute(std::string tag, std::string value, Vec3 at = {}, double height = 1.0) {
    Attrib a;
    a.tag = std::move(tag);
    a.text.value = std::move(value);
    a.text.insert = at;
    a.text.height = height;
    return a;
}

Layer layer(std::string name, bool on, bool frozen) {
    Layer l = Layer::named(std::move(name));
    l.on = on;
    l.frozen = frozen;
    return l;
}

// ---------------------------------------------------------------------------
// Curves

TEST(EntityExtents, CurveKindsByTheirExactBoxes) {
    Spline bad_knots;
    bad_knots.degree = 2;
    bad_knots.control = {{0, 0}, {5, 9}, {10, -1}};
    bad_knots.knots = {0, 1};

    Hatch hatch;
    hatch.loops.push_back(HatchLoop{{{{0, 0}}, {{4, 0}}, {{4, 3}}}, true, {}});

    struct Case { std::string what; EntityKind kind; Extents want; };
    const std::vector<Case> cases = {
        {"line", line(0, 0, 10, 5), box(0, 0, 10, 5)},
        {"reversed line", line(10, 5, 0, 0), box(0, 0, 10, 5)},
        {"line with a coordinate not a number", line(kNaN, 0, 5, 5), box(5, 0, 5, 5)},
        {"point", Point{{3, 4, 7}}, box(3, 4, 3, 4)},
        {"circle with a negative radius", Circle{{1, 1, 0}, -2}, box(-1, -1, 3, 3)},
        {"quarter arc", Arc{{0, 0, 0}, 1, 0, kPi / 2}, box(0, 0, 1, 1)},
        {"arc over the top", Arc{{0, 0, 0}, 2, kPi / 4, 3 * kPi / 4},
         box(-std::sqrt(2.0), std::sqrt(2.0), std::sqrt(2.0), 2)},
        {"arc through three extremes", Arc{{0, 0, 0}, 1, kPi / 4, -kPi / 4}, box(-1, -1, std::sqrt(0.5), 1)},
        {"whole ellipse", Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * kPi}, box(-2, -1, 2, 1)},
        {"quarter ellipse", Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, kPi / 2}, box(0, 0, 2, 1)},
        {"turned ellipse", Ellipse{{0, 0, 0}, {3, 4, 0}, 0.5, 0, 2 * kPi},
         box(-std::sqrt(9 + 4), -std::sqrt(16 + 2.25), std::sqrt(9 + 4), std::sqrt(16 + 2.25))},
        {"spline with mismatched knots", bad_knots, box(0, -1, 10, 9)},
        {"3D polyline", Polyline3d{{{1, 2, 3}, {-1, 5, 9}}, false}, box(-1, 2, 1, 5)},
        {"hatch by its boundary", hatch, box(0, 0, 4, 3)},
        {"solid", Solid{{{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0}}}}, box(0, 0, 2, 3)},
    };
    for (const Case& c : cases) EXPECT_TRUE(near_box(measure(c.kind), c.want)) << c.what;
}

TEST(EntityExtents, InfiniteLinesHaveNoExtent) {
    EXPECT_TRUE(measure(Ray{{{0, 0, 0}, {1, 0, 0}}}).is_empty());
    EXPECT_TRUE(measure(XLine{{{0, 0, 0}, {0, 1, 0}}}).is_empty());
    EXPECT_TRUE(measure(Unknown{"SOMETHING", {{10, "1"}, {20, "2"}}}).is_empty());
}

// ---------------------------------------------------------------------------
// Light polylines

LwPolyline polyline(std::vector<PolyVertex> vertices, bool closed = false, double const_width = 0.0) {
    LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    pl.const_width = const_width;
    return pl;
}

TEST(EntityExtents, PolylineWidthsWidenStraightSpans) {
    struct Case { std::string what; LwPolyline pl; Extents want; };
    const std::vector<Case> cases = {
        {"no width", polyline({{{0, 0}}, {{10, 0}}}), box(0, 0, 10, 0)},
        {"constant width", polyline({{{0, 0}}, {{10, 0}}}, false, 2.0), box(0, -1, 10, 1)},
        {"tapering width", polyline({{{0, 0}, 0, 2, 0}, {{10, 0}}}), box(0, -1, 10, 1)},
        {"infinite constant width ignores vertex widths",
         polyline({{{0, 0}, 0, 2, 2}, {{10, 0}}}, false, kInf), box(0, 0, 10, 0)},
        {"negative constant width falls back to the vertices",
         polyline({{{0, 0}, 0, 4, 4}, {{10, 0}}}, false, -1.0), box(0, -2, 10, 2)},
        {"open: the last vertex's widths play no part",
         polyline({{{0, 0}}, {{10, 0}, 0, 6, 6}}), box(0, 0, 10, 0)},
        {"closed: the closing span carries the last vertex's widths",
         polyline({{{0, 0}}, {{10, 0}}, {{10, 10}, 0, 2, 2}}, true),
         box(-std::sqrt(0.5), -std::sqrt(0.5), 10 + std::sqrt(0.5), 10 + std::sqrt(0.5))},
    };
    for (const Case& c : cases) EXPECT_TRUE(near_box(measure(c.pl), c.want)) << c.what;
}

TEST(EntityExtents, PolylineWidthsWidenBulgeArcsOnTheOuterRadius) {
    // A half circle below the chord from (0, 0) to (2, 0): centre (1, 0),
    // radius 1, half width 0.1.
    const LwPolyline pl = polyline({{{0, 0}, 1.0}, {{2, 0}}}, false, 0.2);
    const double tol = 1.1 * 0.0001;
    const Extents got = measure(pl);
    EXPECT_TRUE(near_box(got, box(-0.1 - tol, -1.1 - tol, 2.1 + tol, tol), 1e-6));

    // Without width the exact arc box stands.
    EXPECT_TRUE(near_box(measure(polyline({{{0, 0}, 1.0}, {{2, 0}}})), box(0, -1, 2, 0)));
}

// ---------------------------------------------------------------------------
// Texts

TEST(EntityExtents, TextsAreEstimatedAndBlankOnesHaveNoExtent) {
    Text t;
    t.value = "AB";
    t.height = 1.0;
    t.rotation = kPi / 2;
    EXPECT_TRUE(near_box(measure(t), box(-1, 0, 0, 1.8)));

    // Oriented to the layout: measured unrotated.
    Entity marked = entity(t);
    marked.common.xdata = {{1001, "AcadAnnoPO"}, {1070, "1"}};
    BlockExtentsCache cache;
    EXPECT_TRUE(near_box(reference_extents(Document{}, marked, 0, false, cache), box(0, 0, 1.8, 1)));

    t.value = "  \t";
    EXPECT_TRUE(measure(t).is_empty());

    MText m;
    m.contents = "\\~\\~";
    m.height = 1.0;
    EXPECT_TRUE(measure(m).is_empty());
    m.contents = "AB";
    m.rotation = kPi;
    EXPECT_TRUE(near_box(measure(m), box(-1.6, 0, 0, 1.66)));
    Entity marked_m = entity(m);
    marked_m.common.xdata = marked.common.xdata;
    EXPECT_TRUE(near_box(reference_extents(Document{}, marked_m, 0, false, cache), box(0, -1.66, 1.6, 0)));
}

TEST(EntityExtents, AttributeDefinitionsMeasureTheirTag) {
    AttDef def;
    def.tag = "";
    def.text.value = "a much longer default value";
    def.text.height = 1.0;
    EXPECT_TRUE(near_box(measure(def), box(0, 0, 0.9, 1)));
    def.tag = "TAG";
    EXPECT_TRUE(near_box(measure(def), box(0, 0, 2.7, 1)));
}

// ---------------------------------------------------------------------------
// Block references

Document doc_with_unit_line_block() {
    Document doc;
    add_block(doc, "Unit", {entity(line(0, 0, 1, 1))});
    return doc;
}

TEST(BlockExtents, ReferencesMapTheBlockBoxByScaleRotationAndBase) {
    Document doc = doc_with_unit_line_block();
    add_block(doc, "Based", {entity(line(1, 1, 2, 2))}, {1, 1, 5});
    struct Case { std::string what; Insert ins; Extents want; };
    const std::vector<Case> cases = {
        {"scaled", reference("Unit", {10, 10, 0}, 2.0), box(10, 10, 12, 12)},
        {"turned", reference("Unit", {10, 10, 0}, 2.0, kPi / 2), box(8, 10, 10, 12)},
        {"name in another case", reference("unit", {10, 10, 0}, 2.0), box(10, 10, 12, 12)},
        {"base point goes to the insert point", reference("Based", {10, 10, 0}), box(10, 10, 11, 11)},
        {"mirrored", reference("Unit", {0, 0, 0}, -1.0), box(-1, -1, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_TRUE(near_box(measure(doc, c.ins), c.want)) << c.what;
}

TEST(BlockExtents, ArraysAddFourBoxesWithRotatedUnscaledSteps) {
    const Document doc = doc_with_unit_line_block();
    struct Case { std::string what; std::uint32_t cols, rows; double rotation; Extents want; };
    const std::vector<Case> cases = {
        {"three columns", 3, 1, 0.0, box(10, 10, 22, 12)},
        {"two rows", 1, 2, 0.0, box(10, 10, 12, 19)},
        {"no array at zero", 0, 0, 0.0, box(10, 10, 12, 12)},
        {"zero columns, two rows", 0, 2, 0.0, box(10, 10, 12, 19)},
        {"capped at 9999 steps", 20000, 1, 0.0, box(10, 10, 12 + 9999 * 5.0, 12)},
        {"turned", 3, 1, kPi / 2, box(8, 10, 10, 22)},
    };
    for (const Case& c : cases) {
        Insert ins = reference("Unit", {10, 10, 0}, 2.0, c.rotation);
        ins.cols = c.cols;
        ins.rows = c.rows;
        ins.col_spacing = 5.0;
        ins.row_spacing = 7.0;
        EXPECT_TRUE(near_box(measure(doc, ins), c.want)) << c.what;
    }
}

TEST(BlockExtents, AnActiveClipReplacesTheContentBox) {
    Document doc;
    add_block(doc, "Big", {entity(line(-5, -5, 5, 5))});
    struct Case { std::string what; bool enabled; bool inverted; std::vector<Vec2> points; Extents want; };
    const std::vector<Case> cases = {
        {"two-point clip", true, false, {{0, 0}, {1, 1}}, box(10, 10, 12, 12)},
        {"larger than the content", true, false, {{-20, 0}, {0, 0}, {0, 20}}, box(-30, 10, 10, 50)},
        {"inverted", true, true, {{0, 0}, {1, 1}}, box(0, 0, 20, 20)},
        {"disabled", false, false, {{0, 0}, {1, 1}}, box(0, 0, 20, 20)},
        {"unusable", true, false, {{0, 0}, {kNaN, 1}}, box(0, 0, 20, 20)},
    };
    for (const Case& c : cases) {
        Insert ins = reference("Big", {10, 10, 0}, 2.0);
        ins.clip = ClipBoundary{c.points, c.enabled, c.inverted};
        EXPECT_TRUE(near_box(measure(doc, ins), c.want)) << c.what;
    }
    // A clip of a block with nothing to measure does not make up a box.
    add_block(doc, "Empty", {});
    Insert ins = reference("Empty");
    ins.clip = ClipBoundary{{{0, 0}, {1, 1}}, true, false};
    EXPECT_TRUE(measure(doc, ins).is_empty());
}

TEST(BlockExtents, MembersCountByVisibilityAndLayer) {
    Document doc;
    doc.layers.push_back(layer("Off", false, false));
    doc.layers.push_back(layer("Frozen", true, true));
    doc.layers.push_back(layer("OffFrozen", false, true));
    struct Case { std::string what; std::string layer; bool visible; bool attdef; bool counts; bool counts_with_off; };
    const std::vector<Case> cases = {
        {"layer 0", "0", true, false, true, true},
        {"an unknown layer", "Nowhere", true, false, true, true},
        {"off", "off", true, false, false, true},
        {"frozen", "FROZEN", true, false, false, false},
        {"off and frozen", "OffFrozen", true, false, false, false},
        {"invisible", "0", false, false, false, false},
        {"attribute definition", "0", true, true, false, false},
    };
    for (const Case& c : cases) {
        Entity e = c.attdef ? entity(AttDef{}, c.layer) : entity(line(0, 0, 1, 1), c.layer);
        e.common.visible = c.visible;
        EXPECT_EQ(block_member_visible(doc, e, false), c.counts) << c.what;
        EXPECT_EQ(block_member_visible(doc, e, true), c.counts_with_off) << c.what;
    }

    // Layer "0" counts even when the document's layer 0 is frozen; with no
    // layers at all everything counts.
    doc.layers.front().frozen = true;
    EXPECT_TRUE(block_member_visible(doc, entity(line(0, 0, 1, 1), "0"), false));
    doc.layers.clear();
    EXPECT_TRUE(block_member_visible(doc, entity(line(0, 0, 1, 1), "Frozen"), false));
}

TEST(BlockExtents, OffMembersCountOnlyWhenThePassSaysSo) {
    Document doc;
    doc.layers.push_back(layer("Off", false, false));
    Entity far = entity(line(100, 100, 101, 101), "Off");
    add_block(doc, "B", {entity(line(0, 0, 1, 1)), far});
    EXPECT_TRUE(near_box(measure(doc, reference("B"), false), box(0, 0, 1, 1)));
    EXPECT_TRUE(near_box(measure(doc, reference("B"), true), box(0, 0, 101, 101)));
}

TEST(BlockExtents, NestingStopsAtDepthSixteen) {
    // Block Ni holds a point at (i, 0) and a reference to N(i+1); the
    // reference to Ni is measured at depth i.
    Document doc;
    for (int i = 0; i < 20; ++i)
        add_block(doc, "N" + std::to_string(i),
                  {entity(Point{{double(i), 0, 0}}), entity(reference("N" + std::to_string(i + 1)))});
    EXPECT_TRUE(near_box(measure(doc, reference("N0")), box(0, 0, 15, 0)));

    // A reference at depth 16 or more has no extent, attributes included.
    Insert deep = reference("N0");
    deep.attribs.push_back(attribute("T", "X"));
    BlockExtentsCache cache;
    EXPECT_TRUE(kind_extents(doc, entity(deep), 16, false, cache).is_empty());
    EXPECT_TRUE(kind_extents(doc, entity(deep), 1000, false, cache).is_empty());
    EXPECT_TRUE(near_box(kind_extents(doc, entity(deep), 15, false, cache), box(0, 0, 0.9, 1)));
}

TEST(BlockExtents, ABlockThatInsertsItselfHasAFiniteBox) {
    Document doc;
    add_block(doc, "Self", {entity(line(0, 0, 1, 1)), entity(reference("self", {1, 1, 0}))});
    BlockExtentsCache cache;
    const Extents got = reference_extents(doc, entity(reference("SELF")), 0, false, cache);
    EXPECT_TRUE(near_box(got, box(0, 0, 16, 16)));
    // Measured once per depth, under the block's own name.
    EXPECT_EQ(cache.size(), 16u);
    EXPECT_TRUE(cache.contains({"Self", 0}));
    EXPECT_TRUE(cache.contains({"Self", 15}));
}

TEST(BlockExtents, TheCacheAnswersForABlockAtADepth) {
    const Document doc = doc_with_unit_line_block();
    BlockExtentsCache cache;
    cache[{"Unit", 0}] = box(100, 100, 101, 101);
    EXPECT_TRUE(near_box(reference_extents(doc, entity(reference("Unit", {1, 1, 0})), 0, false, cache),
                         box(101, 101, 102, 102)));
    // Another depth is measured afresh.
    EXPECT_TRUE(near_box(kind_extents(doc, entity(reference("Unit", {1, 1, 0})), 3, false, cache),
                         box(1, 1, 2, 2)));
    EXPECT_EQ(cache.at({"Unit", 3}), box(0, 0, 1, 1));
}

TEST(BlockExtents, AttributesAreMeasuredOnceAndByTheirLayer) {
    Document doc;
    doc.layers.push_back(layer("Off", false, false));
    doc.layers.push_back(layer("Frozen", true, true));
    AttDef frozen_def;
    frozen_def.tag = "COLD";
    AttDef off_def;
    off_def.tag = "DIM";
    add_block(doc, "B", {entity(frozen_def, "Frozen"), entity(off_def, "Off")});

    // "AB" at height 1 is 1.8 wide; each attribute sits at its own x.
    const Attrib cold = attribute("cold", "AB", {100, 0, 0});
    const Attrib dim = attribute("Dim", "AB", {200, 0, 0});
    Attrib own_layer = attribute("COLD", "AB", {300, 0, 0});
    own_layer.props.layer = "0";
    Attrib hidden = attribute("X", "AB", {400, 0, 0});
    hidden.invisible = true;
    const Attrib plain = attribute("NONE", "AB", {500, 0, 0});

    Insert ins = reference("B");
    ins.attribs = {cold, dim, own_layer, hidden, plain};
    EXPECT_TRUE(near_box(measure(doc, ins, false), box(300, 0, 501.8, 1)));
    EXPECT_TRUE(near_box(measure(doc, ins, true), box(200, 0, 501.8, 1)));

    // A reference to a missing block measures exactly its attributes; an
    // array does not repeat them.
    Insert missing = reference("Missing", {0, 0, 0}, 3.0);
    missing.attribs = {attribute("T", "ABC", {1, 2, 0}, 2.0)};
    missing.cols = 5;
    missing.col_spacing = 10.0;
    EXPECT_TRUE(near_box(measure(doc, missing), box(1, 2, 6.4, 4)));
}

TEST(BlockExtents, MultilineAttributesUseTheMultilineEstimate) {
    Attrib a = attribute("T", "AB\\PCDEF", {0, 0, 0});
    MText m;
    m.contents = "AB\\PCDEF";
    m.height = 1.0;
    a.multiline = MultilineAttrib{m, "AB\\PCDEF"};
    Insert ins = reference("Missing");
    ins.attribs = {a};
    EXPECT_TRUE(near_box(measure(Document{}, ins), box(0, -3.32, 3.2, 0)));
}

// ---------------------------------------------------------------------------
// Dimensions and multileaders

Dimension linear_dimension(std::string style = "Standard") {
    Dimension d;
    d.defpt = {0, 0, 0};
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.p15 = {50, 50, 0};
    d.text_mid = {5, 30, 0};
    d.style = std::move(style);
    return d;
}

TEST(DimensionExtents, DefinitionPointsGrownByTheStyleMargin) {
    struct Case {
        std::string what;
        std::string style;
        double style_scale;  // of the document's Standard style
        std::optional<HeaderValue> dimscale;
        double margin;
    };
    const std::vector<Case> cases = {
        {"style found", "standard", 1.0, std::nullopt, 0.45},
        {"style scale 0 takes DIMSCALE", "Standard", 0.0, HeaderValue{HeaderValue::Real{2.0}}, 0.9},
        {"and DIMSCALE 0 takes 1", "Standard", 0.0, HeaderValue{HeaderValue::Real{0.0}}, 0.45},
        {"and DIMSCALE not numeric takes 1", "Standard", 0.0, HeaderValue{HeaderValue::Text{"big"}}, 0.45},
        {"no style, DIMSCALE 2", "Missing", 1.0, HeaderValue{HeaderValue::Real{2.0}}, 0.9},
        {"no style, DIMSCALE 0", "Missing", 1.0, HeaderValue{HeaderValue::Real{0.0}}, 2.5 * 0.18 * 1e-9},
        {"no style, no DIMSCALE", "Missing", 1.0, std::nullopt, 0.45},
        {"no style, DIMSCALE a point", "Missing", 1.0, HeaderValue{HeaderValue::Point{{1, 2, 3}}}, 0.45},
    };
    for (const Case& c : cases) {
        Document doc;
        doc.dim_styles.front().scale = c.style_scale;
        if (c.dimscale) doc.header.set("DIMSCALE", *c.dimscale);
        const double m = c.margin;
        EXPECT_TRUE(near_box(measure(doc, linear_dimension(c.style)), box(-m, -m, 10 + m, m), 1e-12)) << c.what;
    }
}

TEST(DimensionExtents, EachKindCountsItsOwnPoints) {
    Document doc;
    doc.dim_styles.clear();
    doc.header.set("DIMSCALE", HeaderValue{HeaderValue::Real{0.0}});  // a negligible margin
    struct Case { std::string what; DimKind kind; bool user_text; Extents want; };
    const std::vector<Case> cases = {
        {"linear", DimKind{DimKind::Linear{}}, false, box(0, 0, 10, 0)},
        {"arc length", DimKind{DimKind::ArcLength{}}, false, box(0, 0, 10, 0)},
        {"radius", DimKind{DimKind::Radius{}}, false, box(0, 0, 50, 50)},
        {"ordinate", DimKind{DimKind::Ordinate{}}, false, box(0, 0, 10, 0)},
        {"angular", DimKind{DimKind::Angular{}}, false, box(-3, -4, 50, 50)},
        {"user text position", DimKind{DimKind::Linear{}}, true, box(0, 0, 10, 30)},
    };
    for (const Case& c : cases) {
        Dimension d = linear_dimension();
        d.kind = c.kind;
        d.defpt = {c.what == "ordinate" ? -100.0 : 0.0, 0, 0};
        d.p16 = {-3, -4, 0};
        d.user_text_pos = c.user_text;
        EXPECT_TRUE(near_box(measure(doc, d), c.want, 1e-6)) << c.what;
    }
}

TEST(DimensionExtents, TheDimensionBlockIsMovedByItsInsertionPoint) {
    Document doc;
    doc.dim_styles.clear();
    doc.header.set("DIMSCALE", HeaderValue{HeaderValue::Real{0.0}});
    add_block(doc, "*D1", {entity(line(0, 0, 1, 20))});
    Dimension d = linear_dimension();
    d.block = "*d1";
    EXPECT_TRUE(near_box(measure(doc, d), box(0, 0, 10, 20), 1e-6));
    d.insertion_point = {100, 0, 0};
    EXPECT_TRUE(near_box(measure(doc, d), box(0, 0, 101, 20), 1e-6));

    // At depth 16 the block is not added.
    BlockExtentsCache cache;
    EXPECT_TRUE(near_box(kind_extents(doc, entity(d), 16, false, cache), box(0, 0, 10, 0), 1e-6));
    d.block = "Missing";
    EXPECT_TRUE(near_box(measure(doc, d), box(0, 0, 10, 0), 1e-6));
}

TEST(MLeaderExtents, LeadersLandingTextAndBlock) {
    Document doc = doc_with_unit_line_block();
    MLeader ml;
    ml.leaders = {{{0, 0, 0}, {2, 3, 0}}, {{-1, kNaN, 0}, {4, -1, 0}}};
    ml.landing = {5, 3, 0};
    EXPECT_TRUE(near_box(measure(doc, ml), box(0, -1, 5, 3)));

    // A blank text adds only its insertion point.
    MText text;
    text.insert = {20, 20, 0};
    text.height = 1.0;
    text.contents = " \\~ ";
    ml.text = text;
    EXPECT_TRUE(near_box(measure(doc, ml), box(0, -1, 20, 20)));
    ml.text->contents = "AB";
    EXPECT_TRUE(near_box(measure(doc, ml), box(0, -1, 21.6, 20)));

    // Block content is measured as a reference, array and all.
    Insert content = reference("Unit", {-10, -10, 0}, 2.0);
    content.cols = 2;
    content.col_spacing = 3.0;
    ml.block = content;
    EXPECT_TRUE(near_box(measure(doc, ml), box(-10, -10, 21.6, 20)));
}

// ---------------------------------------------------------------------------
// Images, tables and OLE frames

TEST(EntityExtents, ImagesSpanTheirPixelVectors) {
    Image img;
    img.u = {1, 0, 0};
    img.v = {0, 1, 0};
    img.size = {100, 50};
    EXPECT_TRUE(near_box(measure(img), box(0, 0, 100, 50)));
    img.insert = {10, 0, 0};
    img.u = {0, 0.5, 0};
    img.v = {-2, 0, 0};
    EXPECT_TRUE(near_box(measure(img), box(-90, 0, 10, 50)));
}

TEST(EntityExtents, TablesGrowRightAndDown) {
    Table t;
    t.col_widths = {2, 3};
    t.row_heights = {1, 1};
    EXPECT_TRUE(near_box(measure(t), box(0, -2, 5, 0)));

    // Plain sums, negative entries included; a sum that is not a number
    // collapses its axis onto the insertion point.
    t.insert = {1, 1, 0};
    t.col_widths = {2, -5};
    t.row_heights = {kNaN, 1};
    EXPECT_TRUE(near_box(measure(t), box(-2, 1, 1, 1)));

    // Broken tables are measured by their fragments.
    t.insert = {0, 0, 0};
    t.col_widths = {2, 3};
    t.row_heights = {1, 1, 1};
    t.breaks = TableBreak{};
    t.breaks->enabled = true;
    t.breaks->height = 2.0;
    t.breaks->spacing = 1.0;
    EXPECT_TRUE(near_box(measure(t), box(0, -2, 11, 0)));
}

TEST(OleFrame, CornersComeFromTheFirstGroupsOutsideApplicationBlocks) {
    using extents::ole_frame_corners;
    const std::vector<RawTag> tags = {
        {102, "{ACAD_REACTORS"}, {10, "999"}, {102, "}"},
        {10, " 1.5 "}, {20, "2"}, {10, "7"}, {11, "4"}, {21, "-3e0"},
    };
    const auto corners = ole_frame_corners(tags);
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ(corners->x1, (extents::OleCoordinate{1.5, 3}));
    EXPECT_EQ(corners->y1, (extents::OleCoordinate{2.0, 4}));
    EXPECT_EQ(corners->x2, (extents::OleCoordinate{4.0, 6}));
    EXPECT_EQ(corners->y2, (extents::OleCoordinate{-3.0, 7}));

    struct Case { std::string what; std::vector<RawTag> tags; };
    const std::vector<Case> none = {
        {"missing 21", {{10, "1"}, {20, "2"}, {11, "3"}}},
        {"bad first 20", {{10, "1"}, {20, "abc"}, {20, "2"}, {11, "3"}, {21, "4"}}},
        {"infinite", {{10, "inf"}, {20, "2"}, {11, "3"}, {21, "4"}}},
        {"only inside a block", {{102, "{X"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}},
    };
    for (const Case& c : none) EXPECT_FALSE(ole_frame_corners(c.tags).has_value()) << c.what;

    // Measuring stops once all four are taken.
    const std::vector<RawTag> then_bad = {{10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {10, "junk"}};
    EXPECT_TRUE(ole_frame_corners(then_bad).has_value());

    EXPECT_TRUE(near_box(measure(Unknown{"ole2frame", {{11, "4"}, {21, "-3"}, {10, "1"}, {20, "2"}}}),
                         box(1, -3, 4, 2)));
    EXPECT_TRUE(measure(Unknown{"OLE2FRAME", {{10, "1"}}}).is_empty());
}

// ---------------------------------------------------------------------------
// A whole space

TEST(SpaceExtents, UnitesWhatCountsInTheSpace) {
    Document doc;
    doc.layers.push_back(layer("Off", false, false));
    doc.layers.push_back(layer("Frozen", true, true));
    EXPECT_TRUE(doc.extents(Space::model()).is_empty());

    auto add = [&doc](EntityKind kind, std::string layer = "0", bool visible = true) {
        Common c;
        c.layer = std::move(layer);
        c.visible = visible;
        return doc.add_entity(Space::model(), c, std::move(kind)).value();
    };
    add(Ray{{{0, 0, 0}, {1, 0, 0}}});
    add(XLine{{{5, 5, 0}, {0, 1, 0}}});
    EXPECT_TRUE(doc.extents(Space::model()).is_empty());

    add(line(0, 0, 10, 5));
    add(line(0, 0, 90, 90), "Frozen");
    add(line(0, 0, -90, -90), "0", false);
    const Handle hidden = add(line(0, 0, 80, -80));
    doc.hidden.insert(hidden);
    add(line(0, 0, 12, 1), "Off");  // a top-level entity on an off layer counts
    EXPECT_TRUE(near_box(doc.extents(Space::model()), box(0, 0, 12, 5)));
    EXPECT_TRUE(doc.extents(Space::paper("Layout1")).is_empty());
    EXPECT_TRUE(doc.extents(Space::paper("No such layout")).is_empty());

    // Inside blocks, off layers count for a whole space.
    add_block(doc, "B", {entity(line(0, 0, 1, 1), "Off")});
    ASSERT_TRUE(doc.add_entity(Space::paper("Layout1"), Common{}, reference("B", {20, 20, 0})).has_value());
    EXPECT_TRUE(near_box(doc.extents(Space::paper("Layout1")), box(20, 20, 21, 21)));
}

}  // namespace
}  // namespace plandrix::doc
