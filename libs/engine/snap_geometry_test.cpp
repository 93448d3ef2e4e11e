#include "engine/snap_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/cow.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;
constexpr double kPi = std::numbers::pi;

struct Fixture {
    doc::Document document;

    doc::Handle add(doc::EntityKind kind, std::string layer = "0") {
        doc::Common common;
        common.layer = std::move(layer);
        return *document.add_entity(doc::Space::model(), common, std::move(kind));
    }

    void block(const std::string& name, std::vector<doc::EntityKind> kinds, doc::Vec3 base = {},
               std::vector<std::string> layers = {}) {
        doc::Block b = doc::Block::named(name);
        b.base = base;
        std::uint64_t h = 0x9000;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            doc::Entity e;
            e.handle = doc::Handle{h++};
            if (i < layers.size()) e.common.layer = layers[i];
            e.kind = kinds[i];
            b.entities.insert(std::move(e));
        }
        document.insert_block(doc::make_shared_record<doc::Block>(std::move(b)));
    }

    SnapGeometry gather(Vec2 cursor, double aperture, OsnapMode modes) {
        return *gather_snap_geometry(document, doc::Space::model(), {}, cursor, aperture, modes, {});
    }
};

std::vector<Vec2> points_of(const SnapGeometry& g, std::uint32_t kind) {
    std::vector<Vec2> out;
    for (const SnapPoint& p : g.points) {
        if (p.kind == kind) out.push_back(p.point);
    }
    return out;
}

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

TEST(SnapGeometry, PointsPerEntityKind) {
    struct Case {
        const char* name;
        doc::EntityKind kind;
        Vec2 cursor;
        OsnapMode modes;
        std::uint32_t kind_wanted;
        std::vector<Vec2> want;
    };
    geom::Spline bad;  // knot vector does not fit the control points
    bad.degree = 2;
    bad.control = {{0, 0}, {1, 1}, {2, 0}};
    bad.knots = {0, 0, 1};
    const double r2 = std::sqrt(0.5);
    const Case cases[] = {
        {"line ends", doc::Line{{0, 0, 0}, {4, 0, 0}}, {0, 0}, 1, 1, {{0, 0}, {4, 0}}},
        {"line middle", doc::Line{{0, 0, 0}, {4, 2, 0}}, {2, 1}, 2, 2, {{2, 1}}},
        {"point node", doc::Point{{1, 1, 0}}, {1, 1}, 8, 8, {{1, 1}}},
        {"ray base", doc::Ray{{{5, 5, 0}, {1, 0, 0}}}, {5, 5}, 1, 1, {{5, 5}}},
        {"xline no end", doc::XLine{{{5, 5, 0}, {1, 0, 0}}}, {5, 5}, 1, 1, {}},
        {"quarter arc quadrants", doc::Arc{{0, 0, 0}, 1, 0, kPi / 2}, {r2, r2}, 16, 16, {{1, 0}, {0, 1}}},
        {"arc ends end first", doc::Arc{{0, 0, 0}, 1, 0, kPi / 2}, {r2, r2}, 1, 1, {{0, 1}, {1, 0}}},
        {"closed arc quadrants", doc::Arc{{0, 0, 0}, 1, 1, 1}, {0, 1}, 16, 16, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
        {"closed arc middle", doc::Arc{{0, 0, 0}, 1, 0, 0}, {-1, 0}, 2, 2, {{-1, 0}}},
        {"circle centre", doc::Circle{{3, 3, 0}, 1}, {3, 4}, 4, 4, {{3, 3}}},
        {"ellipse arc quadrants", doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, kPi}, {0, 1}, 16, 16,
         {{2, 0}, {0, 1}, {-2, 0}}},
        {"full ellipse no ends", doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * kPi}, {2, 0}, 1, 1, {}},
        {"bad spline ends", bad, {1, 0.5}, 1, 1, {{0, 0}, {2, 0}}},
        {"bad spline no middle", bad, {1, 0.5}, 2, 2, {}},
        {"solid corners", doc::Solid{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}, {0.5, 0.5}, 1, 1,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.add(c.kind);
        expect_points(points_of(f.gather(c.cursor, 1.0, c.modes), c.kind_wanted), c.want);
        if (HasFailure()) {
            ADD_FAILURE() << c.name;
            return;
        }
    }
}

TEST(SnapGeometry, DimensionWithoutItsBlockSnapsToItsComputedLines) {
    Fixture f;
    doc::Dimension d;
    d.kind.value = doc::DimKind::Linear{0.0};
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.defpt = {10, 1, 0};
    d.text_mid = {5, 1, 0};
    d.block = "*D9";  // named but missing
    f.add(d);
    // The end of the first extension line, 0.18 beyond the dimension line.
    const auto ends = points_of(f.gather({0, 1.2}, 0.1, kOsnapEndpoint), kOsnapEndpoint);
    ASSERT_FALSE(ends.empty());
    EXPECT_TRUE(std::any_of(ends.begin(), ends.end(),
                            [](Vec2 p) { return std::abs(p.x) < 1e-9 && std::abs(p.y - 1.18) < 1e-9; }));
}

TEST(SnapGeometry, PointCurveOfAnotherKindGivesNoNode) {
    Fixture f;
    doc::Text t;
    t.insert = {1, 1, 0};
    t.height = 0.2;
    t.value = "x";
    f.add(t);
    const SnapGeometry g = f.gather({1, 1}, 1.0, 8 | 64);
    EXPECT_TRUE(points_of(g, 8).empty());
    expect_points(points_of(g, 64), {{1, 1}});
}

TEST(SnapGeometry, TextInsertionFollowsAlignment) {
    struct Case {
        doc::TextHAlign h;
        doc::TextVAlign v;
        Vec2 want;
    };
    const Case cases[] = {
        {doc::TextHAlign::Left, doc::TextVAlign::Baseline, {0, 0}},
        {doc::TextHAlign::Aligned, doc::TextVAlign::Baseline, {0, 0}},
        {doc::TextHAlign::Fit, doc::TextVAlign::Middle, {0, 0}},
        {doc::TextHAlign::Left, doc::TextVAlign::Top, {1, 0}},
        {doc::TextHAlign::Center, doc::TextVAlign::Baseline, {1, 0}},
        {doc::TextHAlign::Right, doc::TextVAlign::Bottom, {1, 0}},
    };
    for (const Case& c : cases) {
        Fixture f;
        doc::Text t;
        t.insert = {0, 0, 0};
        t.align_pt = doc::Vec3{1, 0, 0};
        t.halign = c.h;
        t.valign = c.v;
        t.height = 0.2;
        t.value = "x";
        f.add(t);
        expect_points(points_of(f.gather({0.5, 0}, 2.0, 64), 64), {c.want});
    }
}

TEST(SnapGeometry, HatchNeedsTheHatchBit) {
    Fixture f;
    doc::Hatch h;
    h.solid = true;
    h.loops.push_back({{{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}}, true, {}});
    f.add(h);
    const SnapGeometry off = f.gather({0, 0}, 0.5, 1 | 32);
    EXPECT_TRUE(off.points.empty());
    EXPECT_TRUE(off.curves.empty());
    const SnapGeometry on = f.gather({0, 0}, 0.5, 1 | 32 | kOsnapHatch);
    EXPECT_FALSE(on.curves.empty());
}

TEST(SnapGeometry, UnboundedLinesAreFoundFarFromTheirBase) {
    Fixture f;
    f.add(doc::Ray{{{0, 0, 0}, {1, 0, 0}}});
    f.add(doc::XLine{{{0, 5, 0}, {1, 0, 0}}});
    const SnapGeometry g = f.gather({1000, 2}, 4.0, 512);
    EXPECT_EQ(g.curves.size(), 2u);
}

TEST(SnapGeometry, FarEntitiesAndHiddenLayersAreLeftOut) {
    Fixture f;
    f.add(doc::Line{{0, 0, 0}, {1, 0, 0}});
    f.add(doc::Line{{50, 50, 0}, {51, 50, 0}});
    doc::Layer off = doc::Layer::named("Off");
    off.on = false;
    f.document.layers.push_back(off);
    f.add(doc::Line{{0, 0, 0}, {0, 1, 0}}, "Off");
    f.add(doc::Line{{0, 0, 0}, {-1, 0, 0}}, "Frosty");
    const SnapGeometry g = f.gather({0, 0}, 0.5, 1);
    EXPECT_EQ(g.curves.size(), 2u);  // the near line and the one on "Frosty"
    const auto frozen = gather_snap_geometry(f.document, doc::Space::model(), {}, {0, 0}, 0.5, 1, {"FROSTY"});
    EXPECT_EQ(frozen->curves.size(), 1u);
}

TEST(SnapGeometry, MissingLayoutCannotBeSearched) {
    Fixture f;
    EXPECT_FALSE(gather_snap_geometry(f.document, doc::Space::paper("Nope"), {}, {0, 0}, 1, 1, {}));
}

TEST(SnapGeometry, AtMostTwoThousandEntities) {
    Fixture f;
    for (int i = 0; i < 2001; ++i) f.add(doc::Point{{0, 0, 0}});
    EXPECT_EQ(points_of(f.gather({0, 0}, 1, 8), 8).size(), 2000u);
}

TEST(SnapGeometry, NonUniformBlockTurnsCirclesIntoEllipses) {
    Fixture f;
    f.block("B", {doc::Circle{{1, 0, 0}, 1}});
    doc::Insert ref;
    ref.block = "B";
    ref.insert = {10, 0, 0};
    ref.scale = {2, 1, 1};
    f.add(ref);
    const SnapGeometry g = f.gather({12, 0}, 3.0, 16 | 4);
    // The reference's own insertion point, then the mapped circle.
    ASSERT_EQ(g.curves.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Curve::Ellipse>(g.curves[1].value));
    expect_points(points_of(g, 4), {{12, 0}});
    expect_points(points_of(g, 16), {{14, 0}, {12, 1}, {10, 0}, {12, -1}});
}

TEST(SnapGeometry, MirroredBlockKeepsArcsWithEndsExchanged) {
    Fixture f;
    f.block("B", {doc::Arc{{0, 0, 0}, 1, 0, kPi / 2}});
    doc::Insert ref;
    ref.block = "B";
    ref.scale = {-1, 1, 1};
    f.add(ref);
    const SnapGeometry g = f.gather({-0.7, 0.7}, 1.0, 1);
    ASSERT_EQ(g.curves.size(), 2u);
    const auto& seg = std::get<Curve::Segment>(g.curves[1].value).segment;
    const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
    EXPECT_NEAR(arc.start_angle, kPi / 2, 1e-9);
    EXPECT_NEAR(arc.end_angle, kPi, 1e-9);
    EXPECT_FALSE(arc.ccw);
    expect_points(points_of(g, 1), {{0, 1}, {-1, 0}});
}

TEST(SnapGeometry, BlockMembersAttributesAndLayerZero) {
    Fixture f;
    doc::Layer zero_off = f.document.layers[0];
    f.document.layers[0].on = false;  // layer "0" off
    doc::Layer hidden = doc::Layer::named("H");
    hidden.on = false;
    f.document.layers.push_back(hidden);
    doc::AttDef def;
    def.text.insert = {0, 0, 0};
    f.block("B", {doc::Point{{0, 0, 0}}, def, doc::Point{{1, 0, 0}}}, {}, {"0", "0", "H"});
    doc::Insert ref;
    ref.block = "B";
    f.add(ref, "Visible");
    const SnapGeometry g = f.gather({0, 0}, 2.0, 8 | 64);
    expect_points(points_of(g, 8), {{0, 0}});
    expect_points(points_of(g, 64), {{0, 0}});  // the reference's own insertion point only
}

TEST(SnapGeometry, MultipleInsertWithZeroRowsIsOneRow) {
    Fixture f;
    f.block("B", {doc::Point{{0, 0, 0}}});
    doc::Insert ref;
    ref.block = "B";
    ref.cols = 3;
    ref.rows = 0;
    ref.col_spacing = 1;
    ref.row_spacing = 1;
    f.add(ref);
    expect_points(points_of(f.gather({1, 0}, 3.0, 8), 8), {{0, 0}, {1, 0}, {2, 0}});
}

TEST(SnapGeometry, GeometricCentreOfClosedPolyline) {
    Fixture f;
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{4, 0}}, {{4, 2}}, {{0, 2}}};
    pl.closed = true;
    f.add(pl);
    expect_points(points_of(f.gather({2, 0}, 1.0, 1024), 1024), {{2, 1}});
    pl.closed = false;
    Fixture open;
    open.add(pl);
    EXPECT_TRUE(points_of(open.gather({2, 0}, 1.0, 1024), 1024).empty());
}

TEST(SnapGeometry, CurvePiecesOfARayStartAtItsBase) {
    const auto pieces = curve_pieces(Curve{Curve::Infinite{{1, 1}, {1, 0}, true}});
    ASSERT_EQ(pieces.size(), 1u);
    const auto& line = std::get<geom::Segment::Line>(pieces[0].shape);
    EXPECT_EQ(line.start, (Vec2{1, 1}));
    EXPECT_EQ(line.end, (Vec2{1e7 + 1, 1}));
    const auto both = curve_pieces(Curve{Curve::Infinite{{1, 1}, {1, 0}, false}});
    EXPECT_EQ(std::get<geom::Segment::Line>(both[0].shape).start, (Vec2{1 - 1e7, 1}));
}

TEST(SnapGeometry, ArcLengthMidpointOfEllipseArc) {
    // A quarter of a circle-like ellipse: the middle lies at 45°.
    const auto mid = ellipse_midpoint(Curve::Ellipse{{0, 0}, {1, 0}, 1.0, 0, kPi / 2});
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(mid->y, std::sqrt(0.5), 1e-6);
    EXPECT_FALSE(ellipse_midpoint(Curve::Ellipse{{0, 0}, {1, 0}, 1.0, 0, 2 * kPi}));
}

}  // namespace
}  // namespace plandrix::engine
