#include "doc/curves.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/mline.hpp"

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Curve line(Vec2 p, Vec2 q) { return Curve{Curve::Segment{geom::Segment{geom::Segment::Line{p, q}}}}; }
Curve point(Vec2 p) { return Curve{Curve::Point{p}}; }

// The line segments of a curve list as (start, end) pairs; other curves fail.
std::vector<std::pair<Vec2, Vec2>> lines_of(const std::vector<Curve>& curves) {
    std::vector<std::pair<Vec2, Vec2>> out;
    for (const Curve& c : curves) {
        const auto* seg = std::get_if<Curve::Segment>(&c.value);
        const auto* l = seg ? std::get_if<geom::Segment::Line>(&seg->segment.shape) : nullptr;
        EXPECT_NE(l, nullptr);
        if (l) out.emplace_back(l->start, l->end);
    }
    return out;
}

std::pair<Vec2, Vec2> span(Vec2 p, Vec2 q) { return {p, q}; }

// A default record of a kind placed at `at`.
template <class K>
K at(Vec3 at) {
    K k;
    k.insert = at;
    return k;
}

TEST(Curves, SingleCurveKinds) {
    Text text;
    text.insert = {1, 2, 3};
    text.align_pt = Vec3{9, 9, 0};
    text.halign = TextHAlign::Right;
    AttDef attdef;
    attdef.text.insert = {4, 5, 6};
    Insert insert;
    insert.insert = {7, 8, 1};
    insert.attribs.push_back(Attrib{});
    Dimension dim;
    dim.defpt = {3, 1, 0};
    dim.text_mid = {50, 50, 0};

    struct Case {
        const char* name;
        EntityKind kind;
        std::vector<Curve> expected;
    };
    const std::vector<Case> cases = {
        {"line", Line{{1, 2, 3}, {4, 5, 6}}, {line({1, 2}, {4, 5})}},
        {"degenerate line", Line{{1, 1, 0}, {1, 1, 9}}, {line({1, 1}, {1, 1})}},
        {"point", Point{{2, 3, 4}, 1.0}, {point({2, 3})}},
        {"circle", Circle{{1, 1, 5}, -2.0}, {Curve{Curve::Circle{{1, 1}, 2.0}}}},
        {"arc",
         Arc{{0, 0, 0}, -3.0, -kPi / 2, 7 * kPi / 2},
         {Curve{Curve::Segment{geom::Segment{geom::Segment::Arc{true, {0, 0}, 3.0, 3 * kPi / 2, 3 * kPi / 2}}}}}},
        {"arc with angles that are not finite",
         Arc{{0, 0, 0}, 1.0, kNaN, std::numeric_limits<double>::infinity()},
         {Curve{Curve::Segment{geom::Segment{geom::Segment::Arc{true, {0, 0}, 1.0, 0.0, 0.0}}}}}},
        {"ellipse as stored",
         Ellipse{{1, 2, 3}, {4, 0, 1}, 0.5, -1.0, 9.0},
         {Curve{Curve::Ellipse{{1, 2}, {4, 0}, 0.5, -1.0, 9.0}}}},
        {"ray along z only", Ray{{{1, 2, 3}, {0, 0, 5}}}, {Curve{Curve::Infinite{{1, 2}, {0, 0}, true}}}},
        {"xline", XLine{{{1, 2, 0}, {3, 4, 7}}}, {Curve{Curve::Infinite{{1, 2}, {0.6, 0.8}, false}}}},
        {"ray with huge direction", Ray{{{0, 0, 0}, {1e308, 1e308, 0}}},
         {Curve{Curve::Infinite{{0, 0}, {std::sqrt(0.5), std::sqrt(0.5)}, true}}}},
        {"text gives its first alignment point", text, {point({1, 2})}},
        {"mtext", at<MText>({5, 6, 7}), {point({5, 6})}},
        {"attdef", attdef, {point({4, 5})}},
        {"insert", insert, {point({7, 8})}},
        {"dimension", dim, {point({3, 1})}},
        {"image", at<Image>({2, 2, 2}), {point({2, 2})}},
        {"table", at<Table>({3, 3, 0}), {point({3, 3})}},
        {"tolerance", at<Tolerance>({4, 4, 0}), {point({4, 4})}},
        {"unknown", Unknown{"PROXY", {{1, "x"}}}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Curve> got = curves(c.kind);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (const auto* inf = std::get_if<Curve::Infinite>(&got[i].value)) {
                const auto& want = std::get<Curve::Infinite>(c.expected[i].value);
                EXPECT_EQ(inf->base, want.base) << c.name;
                EXPECT_NEAR(inf->dir.x, want.dir.x, 1e-15) << c.name;
                EXPECT_NEAR(inf->dir.y, want.dir.y, 1e-15) << c.name;
                EXPECT_EQ(inf->ray, want.ray) << c.name;
            } else {
                EXPECT_EQ(got[i], c.expected[i]) << c.name;
            }
        }
    }
}

TEST(Curves, SplineIsCopiedWhateverItsValidity) {
    Spline broken;
    broken.degree = 3;
    broken.control = {{0, 0}, {1, 1}};
    broken.knots = {0, 1};
    EXPECT_THAT(curves(broken), ElementsAre(Curve{Curve::Spline{broken}}));
}

TEST(Curves, Polyline3dSegments) {
    struct Case {
        const char* name;
        Polyline3d poly;
        std::vector<std::pair<Vec2, Vec2>> expected;
    };
    const std::vector<Case> cases = {
        {"open", {{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}}, false}, {span({0, 0}, {1, 0}), span({1, 0}, {1, 1})}},
        {"closed", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true},
         {span({0, 0}, {1, 0}), span({1, 0}, {1, 1}), span({1, 1}, {0, 0})}},
        {"closed single point", {{{2, 3, 0}}, true}, {span({2, 3}, {2, 3})}},
        {"open single point", {{{2, 3, 0}}, false}, {}},
        {"empty closed", {{}, true}, {}},
        {"closed ending on its start still closes",
         {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, true},
         {span({0, 0}, {1, 0}), span({1, 0}, {0, 0}), span({0, 0}, {0, 0})}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(curves(c.poly)), c.expected) << c.name;
}

TEST(Curves, LightPolylineSpansInVertexOrder) {
    LwPolyline poly;
    poly.closed = true;
    poly.elevation = 5;
    poly.vertices = {{{0, 0}, 0, 1, 1}, {{2, 0}, 1.0, 0, 0}, {{2, 2}, 0, 0, 0}};
    const std::vector<Curve> got = curves(poly);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], line({0, 0}, {2, 0}));
    const auto& arc = std::get<geom::Segment::Arc>(std::get<Curve::Segment>(got[1].value).segment.shape);
    EXPECT_TRUE(arc.ccw);
    EXPECT_NEAR(arc.centre.x, 2.0, 1e-12);
    EXPECT_NEAR(arc.centre.y, 1.0, 1e-12);
    EXPECT_NEAR(arc.radius, 1.0, 1e-12);
    EXPECT_NEAR(arc.start_angle, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(arc.end_angle, kPi / 2, 1e-12);
    EXPECT_EQ(got[2], line({2, 2}, {0, 0}));

    LwPolyline repeated;
    repeated.vertices = {{{0, 0}, 1e-13, 0, 0}, {{0, 1e-10}, 0, 0, 0}, {{1, 0}, 0, 0, 0}};
    EXPECT_EQ(lines_of(curves(repeated)), (std::vector{span({0, 1e-10}, {1, 0})}));
}

TEST(Curves, SolidAndTraceOutlineRunsThroughCornersOneTwoFourThree) {
    Solid solid;
    solid.corners = {Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{0, 1, 1}, Vec3{1, 1, 1}};
    const Curve square{Curve::Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}};
    EXPECT_THAT(curves(solid), ElementsAre(square));
    Trace trace;
    trace.corners = solid.corners;
    EXPECT_THAT(curves(trace), ElementsAre(square));
}

TEST(Curves, FaceEdgesSkipHiddenAndDegenerateOnes) {
    Face3d face;
    face.corners = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 1, 0}};
    face.hidden_edges = 0b0101;
    EXPECT_EQ(lines_of(curves(face)), (std::vector{span({1, 0}, {1, 1}), span({0, 1}, {0, 0})}));

    face.hidden_edges = 0b1111;
    EXPECT_THAT(curves(face), IsEmpty());

    // A triangle repeats its third corner: that edge is left out; an edge
    // that rises in z only stays as a zero-length line in the plane.
    Face3d tri;
    tri.corners = {Vec3{0, 0, 0}, Vec3{0, 0, 4}, Vec3{2, 0, 0}, Vec3{2, 0, 0}};
    EXPECT_THAT(visible_edges(tri), ElementsAre(std::pair{Vec3{0, 0, 0}, Vec3{0, 0, 4}},
                                                std::pair{Vec3{0, 0, 4}, Vec3{2, 0, 0}},
                                                std::pair{Vec3{2, 0, 0}, Vec3{0, 0, 0}}));
    EXPECT_EQ(lines_of(curves(tri)), (std::vector{span({0, 0}, {0, 0}), span({0, 0}, {2, 0}), span({2, 0}, {0, 0})}));

    // A corner that is not a number never equals its neighbour.
    Face3d odd;
    odd.corners = {Vec3{kNaN, 0, 0}, Vec3{kNaN, 0, 0}, Vec3{1, 1, 0}, Vec3{1, 1, 0}};
    odd.hidden_edges = 0b1100;
    EXPECT_EQ(visible_edges(odd).size(), 2u);
}

TEST(Curves, PolyfaceFaces) {
    PolyfaceMesh mesh;
    mesh.vertices = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{0, 1, 0}};

    struct Case {
        std::array<std::int32_t, 4> face;
        std::optional<std::uint8_t> hidden;  // none: no face
        Vec3 fourth;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 0}, 0b0000, Vec3{1, 1, 0}},
        {{-1, 2, -3, 0}, 0b1101, Vec3{1, 1, 0}},
        {{1, 2, 3, -4}, 0b1000, Vec3{0, 1, 0}},
        {{1, 2, 0, 4}, std::nullopt, {}},
        {{0, 2, 3, 4}, std::nullopt, {}},
        {{1, 2, 3, 5}, std::nullopt, {}},
        {{1, 2, 3, -5}, std::nullopt, {}},
        {{1, 5, 3, 4}, std::nullopt, {}},
        {{std::numeric_limits<std::int32_t>::min(), 2, 3, 4}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<Face3d> got = face3d(mesh, c.face);
        ASSERT_EQ(got.has_value(), c.hidden.has_value()) << c.face[0] << " " << c.face[2] << " " << c.face[3];
        if (!got) continue;
        EXPECT_EQ(got->hidden_edges, *c.hidden);
        EXPECT_EQ(got->corners[3], c.fourth);
        EXPECT_EQ(got->corners[0], mesh.vertices[0]);
    }

    // Faces in order; a face that cannot be made gives nothing.
    mesh.faces = {{1, 2, 3, 0}, {1, 2, 0, 4}, {1, -3, 4, 0}};
    EXPECT_EQ(lines_of(curves(mesh)),
              (std::vector{span({0, 0}, {1, 0}), span({1, 0}, {1, 1}), span({1, 1}, {0, 0}),  // triangle 1 2 3
                           span({0, 0}, {1, 1}), span({0, 1}, {0, 0})}));                     // 2nd edge hidden
}

TEST(Curves, WipeoutBoundaryIsClosedOnce) {
    struct Case {
        const char* name;
        std::vector<Vec2> boundary;
        std::size_t lines;
        bool repeats;
    };
    const std::vector<Case> cases = {
        {"already closed", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 3, false},
        {"open", {{0, 0}, {1, 0}, {1, 1}}, 3, true},
        {"two points: there and back", {{0, 0}, {1, 0}}, 2, true},
        {"one point", {{0, 0}}, 0, false},
        {"empty", {}, 0, false},
        {"not a number never closes", {{kNaN, 0}, {1, 0}, {kNaN, 0}}, 3, true},
    };
    for (const Case& c : cases) {
        const Wipeout w{c.boundary};
        const ClosedBoundary closed = closed_boundary(w);
        EXPECT_EQ(closed.repeats_first, c.repeats) << c.name;
        EXPECT_EQ(closed.stored.data(), w.boundary.data()) << c.name;  // no copy
        EXPECT_EQ(curves(w).size(), c.lines) << c.name;
    }
    EXPECT_EQ(lines_of(curves(Wipeout{{{0, 0}, {1, 0}}})), (std::vector{span({0, 0}, {1, 0}), span({1, 0}, {0, 0})}));
    EXPECT_EQ(closed_boundary(Wipeout{{{0, 0}, {1, 0}, {1, 1}}}).to_vector(),
              (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
}

TEST(Curves, HelixIsSampledEightTimesATurn) {
    struct Case {
        double turns;
        std::size_t points;
    };
    for (const Case& c : {Case{0.5, 5}, Case{0.625, 6}, Case{3, 25}, Case{0.0001, 5}, Case{1000, 4001},
                          Case{kNaN, 9}}) {
        Helix h;
        h.base_radius = 1;
        h.top_radius = 1;
        h.turns = c.turns;
        const std::vector<Curve> got = curves(h);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(std::get<Curve::Spline>(got[0].value).spline.fit.size(), c.points) << c.turns;
    }

    // Radius grows from base to top; a clockwise helix turns the other way.
    Helix h;
    h.center = {10, 20, 5};
    h.base_radius = 1;
    h.top_radius = 3;
    h.turns = 1;
    h.start_angle = kPi / 2;
    h.ccw = false;
    const geom::Spline s = to_spline(h);
    ASSERT_EQ(s.fit.size(), 9u);
    EXPECT_NEAR(s.fit[0].x, 10, 1e-12);
    EXPECT_NEAR(s.fit[0].y, 21, 1e-12);
    EXPECT_NEAR(s.fit[2].x, 10 + 1.5, 1e-12);  // a quarter turn clockwise, radius 1.5
    EXPECT_NEAR(s.fit[2].y, 20, 1e-12);
    EXPECT_NEAR(s.fit[8].y, 23, 1e-12);
    EXPECT_FALSE(s.closed);
    EXPECT_EQ(s.fit_opts.knots, geom::KnotParam::Uniform);
}

TEST(Curves, LeaderLinesInOrder) {
    Leader leader;
    leader.vertices = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}};
    EXPECT_EQ(lines_of(curves(leader)), (std::vector{span({0, 0}, {1, 1}), span({1, 1}, {2, 1})}));
    EXPECT_THAT(curves(Leader{{{5, 5, 0}}, false, false, ""}), IsEmpty());

    MLeader ml;
    ml.leaders = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{9, 9, 0}}, {{5, 0, 0}, {5, 1, 0}}};
    ml.landing = {7, 7, 0};
    ml.text = MText{};
    EXPECT_EQ(lines_of(curves(ml)), (std::vector{span({0, 0}, {1, 0}), span({1, 0}, {1, 1}), span({5, 0}, {5, 1})}));
    ml.block = at<Insert>({3, 4, 0});
    const std::vector<Curve> with_block = curves(ml);
    ASSERT_EQ(with_block.size(), 4u);
    EXPECT_EQ(with_block.back(), point({3, 4}));
}

TEST(Curves, HatchAndRegionLoopsInOrder) {
    const HatchLoop square{{{{0, 0}}, {{1, 0}}, {{1, 1}}, {{0, 1}}}, true, {}};
    const HatchLoop lens{{{{5, 0}, 1.0}, {{7, 0}, 1.0}}, false, {}};
    Hatch hatch;
    hatch.loops = {square, lens};
    const std::vector<Curve> got = curves(hatch);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[3], line({0, 1}, {0, 0}));  // the first loop is closed
    for (std::size_t i = 4; i < 6; ++i) {
        const auto& arc = std::get<geom::Segment::Arc>(std::get<Curve::Segment>(got[i].value).segment.shape);
        EXPECT_NEAR(arc.radius, 1.0, 1e-12);
        EXPECT_NEAR(arc.centre.x, 6.0, 1e-12);
    }

    const Region region{{square, lens}};
    std::vector<Curve> from_segments;
    for (const geom::Segment& s : segments(region)) from_segments.push_back(Curve{Curve::Segment{s}});
    EXPECT_EQ(from_segments, got);
    EXPECT_EQ(curves(region), got);
}

TEST(Curves, ViewportRectangle) {
    Viewport vp;
    vp.center = {10, 5, 0};
    vp.width = -4;  // the sides still run from the lower left corner
    vp.height = 2;
    EXPECT_EQ(lines_of(curves(vp)), (std::vector{span({8, 4}, {12, 4}), span({12, 4}, {12, 6}),
                                                 span({12, 6}, {8, 6}), span({8, 6}, {8, 4})}));
}

TEST(Curves, MultilineGivesItsSpansThenItsSegments) {
    MLineStyle style = MLineStyle::standard();
    style.start_caps.line = true;
    style.end_caps.outer_arc = true;
    const std::vector<Vec2> points{{0, 0}, {4, 0}, {4, 3}};
    const MLine ml = make_mline(style, points, false, MLineJustification::Zero, 1.0);
    const MLineGeometry g = mline_geometry(ml);
    ASSERT_EQ(g.spans.size(), 4u);
    ASSERT_EQ(g.segments.size(), 2u);
    const std::vector<Curve> got = curves(ml);
    ASSERT_EQ(got.size(), 6u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(got[i], line(g.spans[i].from, g.spans[i].to));
    EXPECT_EQ(std::get<Curve::Segment>(got[4].value).segment, g.segments[0]);
    EXPECT_EQ(std::get<Curve::Segment>(got[5].value).segment, g.segments[1]);
}

}  // namespace
}  // namespace plandrix::doc
