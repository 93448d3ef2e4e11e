#include "engine/curve_query.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;
using doc::Vec3;

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

void expect_near(Vec2 actual, Vec2 expected, double tol = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

void expect_answer(const std::optional<PointAndDirection>& got, Vec2 point, Vec2 direction) {
    ASSERT_TRUE(got);
    expect_near(got->point, point);
    expect_near(got->direction, direction);
}

Piece line(Vec2 a, Vec2 b) { return Piece{Piece::Line{a, b}}; }
Piece arc(Vec2 c, double r, double start, double end, bool ccw = true) {
    return Piece{Piece::Arc{ccw, c, r, start, end}};
}
doc::LwPolyline polyline(std::vector<geom::PolyVertex> vertices, bool closed) {
    doc::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    return pl;
}

// --- The last curve's end -------------------------------------------------------

class LastCurveEnd : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    void add(doc::EntityKind kind) { ASSERT_TRUE(session.add_entity(std::move(kind))); }
    Session session;
};

TEST_F(LastCurveEnd, PassesOverWhatHasNoOpenEnd) {
    EXPECT_FALSE(last_curve_end_tangent(session));
    add(doc::Line{{0, 0, 0}, {5, 0, 0}});
    add(polyline({{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}}, true));
    add(doc::Line{{7, 7, 0}, {7, 7, 0}});
    add(doc::Circle{{0, 0, 0}, 3});
    expect_answer(last_curve_end_tangent(session), {5, 0}, {1, 0});
    EXPECT_FALSE(last_curve_end_tangent(Session{}));
}

TEST_F(LastCurveEnd, OpenPolylineEndsOnItsLastPiece) {
    // A half circle below the chord, travelled counter-clockwise: it leaves
    // (2, 0) going up; the mirror image above leaves going down.
    add(polyline({{{0, 0}, 1.0}, {{2, 0}}}, false));
    expect_answer(last_curve_end_tangent(session), {2, 0}, {0, 1});
    add(polyline({{{0, 0}, -1.0}, {{2, 0}}}, false));
    expect_answer(last_curve_end_tangent(session), {2, 0}, {0, -1});
    add(polyline({{{0, 0}}, {{0, 3}}}, false));
    expect_answer(last_curve_end_tangent(session), {0, 3}, {0, 1});
    // A polyline without pieces is passed over.
    add(polyline({{{9, 9}}}, false));
    expect_answer(last_curve_end_tangent(session), {0, 3}, {0, 1});
}

TEST_F(LastCurveEnd, ArcLeavesTheEndLastPointIsNotAt) {
    add(doc::Arc{{0, 0, 0}, 1.0, 0.0, kPi / 2});
    session.lastpoint = {1, 0};
    expect_answer(last_curve_end_tangent(session), {1, 0}, {0, -1});
    session.lastpoint = {5, 5};
    expect_answer(last_curve_end_tangent(session), {0, 1}, {-1, 0});
    // At both ends (a full arc), the end wins.
    add(doc::Arc{{0, 0, 0}, 1.0, 0.0, 2 * kPi});
    session.lastpoint = {1, 0};
    expect_answer(last_curve_end_tangent(session), {1, 0}, {0, 1});
}

TEST_F(LastCurveEnd, SearchesTheSpaceTheUserDrawsIn) {
    add(doc::Line{{0, 0, 0}, {5, 0, 0}});
    session.current_document()->current_space = doc::Space::paper("Layout1");
    EXPECT_FALSE(last_curve_end_tangent(session));
    add(doc::Line{{0, 0, 0}, {0, -2, 0}});
    expect_answer(last_curve_end_tangent(session), {0, -2}, {0, -1});
    session.current_document()->current_space = doc::Space::paper("No such layout");
    EXPECT_FALSE(last_curve_end_tangent(session));
}

// --- Distances and nearest points ----------------------------------------------------

TEST(EntityDistance, PerCurveKind) {
    doc::Solid solid;
    solid.corners = {Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{0, 4, 0}, Vec3{4, 4, 0}};
    doc::XLine xline;
    xline.base = {0, 0, 0};
    xline.dir = {1, 0, 0};
    doc::Ray ray;
    ray.base = {0, 0, 0};
    ray.dir = {1, 0, 0};
    const geom::Spline spline = geom::nurbs::uniform_knots({{0, 0}, {4, 0}}, 1);
    struct Case {
        const char* name;
        doc::EntityKind kind;
        Vec2 point;
        double distance;
    };
    const std::vector<Case> cases = {
        {"circle from its centre", doc::Circle{{0, 0, 0}, 2.0}, {0, 0}, 2.0},
        {"circle outside", doc::Circle{{0, 0, 0}, 2.0}, {0, 5}, 3.0},
        {"line past its end", doc::Line{{0, 0, 0}, {3, 0, 0}}, {7, 3}, 5.0},
        {"arc outside its sweep", doc::Arc{{0, 0, 0}, 1.0, 0.0, kPi / 2}, {0, -3}, std::hypot(1.0, 3.0)},
        {"arc inside its sweep", doc::Arc{{0, 0, 0}, 1.0, 0.0, kPi / 2}, {3, 3}, std::hypot(3.0, 3.0) - 1.0},
        {"point", doc::Point{{1, 1, 0}}, {4, 5}, 5.0},
        {"construction line unbounded", xline, {-100, 2}, 2.0},
        {"ray to its supporting line", ray, {-100, 2}, 2.0},
        {"spline chords", spline, {5, 0}, 1.0},
        {"solid's closing edge", solid, {-1, 2}, 1.0},
        {"polyline", polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}, false), {12, 5}, 2.0},
        {"no curves", polyline({}, false), {0, 0}, kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double d = entity_distance(c.kind, c.point);
        if (std::isinf(c.distance)) {
            EXPECT_EQ(d, c.distance);
        } else {
            EXPECT_NEAR(d, c.distance, 1e-6);
        }
    }
}

TEST(SplineNearestParam, FindsTheParameterAndSurvivesBrokenSplines) {
    geom::Spline s;
    s.degree = 1;
    s.knots = {0, 0, 1, 1};
    s.control = {{0, 0}, {4, 0}};
    EXPECT_NEAR(spline_nearest_param(s, {1, 0.5}), 0.25, 1e-7);
    EXPECT_NEAR(spline_nearest_param(s, {-3, 0}), 0.0, 1e-7);
    EXPECT_NEAR(spline_nearest_param(s, {9, 1}), 1.0, 1e-7);

    const geom::Spline curved = geom::nurbs::uniform_knots({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3);
    const double t = spline_nearest_param(curved, {2, 3});
    const double lo = curved.knots[3];
    const double hi = curved.knots[4];
    expect_near(geom::nurbs::point_at(curved, t, lo, hi), {2, 1.5}, 1e-6);

    // Degree 0 cannot be evaluated: every parameter is the first control
    // point, and the answer stays within the first sample step.
    geom::Spline broken = s;
    broken.degree = 0;
    const double b = spline_nearest_param(broken, {3, 0});
    EXPECT_GE(b, 0.0);
    EXPECT_LE(b, 0.0 + 1.0 / 400);
    // Too few knots: the range falls back to [0, 1].
    geom::Spline bare;
    bare.control = {{1, 1}};
    const double c = spline_nearest_param(bare, {0, 0});
    EXPECT_GE(c, 0.0);
    EXPECT_LE(c, 1.0);
}

TEST(NearestPointOnEntity, WithinReachOnly) {
    const doc::Entity l{doc::Handle{1}, {}, doc::Line{{0, 0, 0}, {10, 0, 0}}};
    auto near = nearest_point_on_entity({5, 1}, 2.0, l);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->entity, &l);
    EXPECT_EQ(near->point, (Vec2{5, 0}));
    EXPECT_FALSE(nearest_point_on_entity({5, 1}, 0.5, l));
    // Reach 0 finds only points on the entity itself.
    EXPECT_FALSE(nearest_point_on_entity({5, 1e-12}, 0.0, l));
    EXPECT_TRUE(nearest_point_on_entity({5, 0}, 0.0, l));

    // A circle is one whole-circle piece; the second, nearer piece of a
    // polyline replaces the first.
    const doc::Entity circle{doc::Handle{2}, {}, doc::Circle{{0, 0, 0}, 1.0}};
    near = nearest_point_on_entity({0, -3}, 5.0, circle);
    ASSERT_TRUE(near);
    expect_near(near->point, {0, -1});
    const doc::Entity pl{doc::Handle{3}, {}, polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}, false)};
    near = nearest_point_on_entity({12, 6}, 5.0, pl);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->point, (Vec2{10, 6}));
    // No pieces, no point.
    EXPECT_FALSE(nearest_point_on_entity({0, 0}, 1.0, doc::Entity{doc::Handle{4}, {}, doc::Point{{0, 0, 0}}}));

    // Ellipses and splines are measured by the chords of their snap pieces,
    // close to the curve itself.
    const doc::Entity ellipse{doc::Handle{5}, {}, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0.0, 2 * kPi}};
    near = nearest_point_on_entity({0, 5}, 10.0, ellipse);
    ASSERT_TRUE(near);
    EXPECT_NEAR((near->point - Vec2{0, 5}).length(), 3.0, 0.004);
    EXPECT_NEAR(std::hypot(near->point.x / 4, near->point.y / 2), 1.0, 0.004);
    const doc::Entity spline{doc::Handle{6}, {},
                             geom::nurbs::uniform_knots({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3)};
    near = nearest_point_on_entity({2, 3}, 10.0, spline);
    ASSERT_TRUE(near);
    expect_near(near->point, {2, 1.5}, 1e-2);
}

TEST(NearestPointOnPieces, KeepsTheFirstOfEquallyNear) {
    const std::vector<Piece> pieces = {line({0, 1}, {2, 1}), line({0, -1}, {2, -1}),
                                       arc({10, 0}, 1.0, 0.5, 0.5 + 1e-16)};
    EXPECT_EQ(nearest_point_on_pieces(pieces, {100, 100}, {1, 0}), (Vec2{1, 1}));
    // The arc of almost no sweep is the whole circle.
    expect_near(nearest_point_on_pieces(pieces, {100, 100}, {12, 0}), {11, 0});
    // A candidate already nearest stays.
    EXPECT_EQ(nearest_point_on_pieces(pieces, {1, 0.5}, {1, 0}), (Vec2{1, 0.5}));
}

// --- Parameters and fractions ------------------------------------------------------

TEST(PolylineParamNearest, IndexPlusFraction) {
    const std::vector<BulgeSegment> skipped = {{{0, 0}, {0, 0}, 0.0}, {{0, 0}, {10, 0}, 0.0}};
    EXPECT_DOUBLE_EQ(polyline_param_nearest(skipped, {5, 1}), 1.5);
    EXPECT_EQ(polyline_param_nearest({}, {5, 1}), 0.0);
    // Half circles from (0, 0) to (2, 0): below (counter-clockwise) and above
    // (clockwise); both halfway at their middles, a quarter at 45 degrees.
    const std::vector<BulgeSegment> below = {{{0, 0}, {2, 0}, 1.0}};
    EXPECT_NEAR(polyline_param_nearest(below, {1, -5}), 0.5, 1e-12);
    EXPECT_NEAR(polyline_param_nearest(below, {1 - std::sqrt(0.5), -std::sqrt(0.5)}), 0.25, 1e-12);
    const std::vector<BulgeSegment> above = {{{0, 0}, {2, 0}, -1.0}};
    EXPECT_NEAR(polyline_param_nearest(above, {1 - std::sqrt(0.5), std::sqrt(0.5)}), 0.25, 1e-12);
    // The start of an arc reads 0, not 1, wherever rounding puts its angle.
    EXPECT_NEAR(polyline_param_nearest(below, {-1, 0.01}), 0.0, 1e-12);
    EXPECT_NEAR(polyline_param_nearest(above, {-1, -0.01}), 0.0, 1e-12);
    // The nearer of two edges decides.
    const std::vector<BulgeSegment> two = {{{0, 0}, {10, 0}, 0.0}, {{10, 0}, {10, 10}, 0.0}};
    EXPECT_DOUBLE_EQ(polyline_param_nearest(two, {11, 7}), 1.7);
}

TEST(PieceFractionAt, FollowsTheDirectionOfTravel) {
    struct Case {
        const char* name;
        Piece piece;
        Vec2 point;
        double fraction;
    };
    const double a = std::sqrt(0.5);
    const std::vector<Case> cases = {
        {"line middle", line({0, 0}, {4, 0}), {1, 3}, 0.25},
        {"line past its end", line({0, 0}, {4, 0}), {9, 0}, 1.0},
        {"line before its start", line({0, 0}, {4, 0}), {-9, 0}, 0.0},
        {"line without length", line({1, 1}, {1, 1}), {5, 5}, 0.0},
        {"ccw arc middle", arc({0, 0}, 1, 0, kPi / 2), {a, a}, 0.5},
        {"cw arc middle", arc({0, 0}, 1, 0, kPi / 2, false), {a, a}, 0.5},
        {"cw arc at its start angle", arc({0, 0}, 1, 0, kPi / 2, false), {1, 0}, 1.0},
        {"ccw arc just before its start", arc({0, 0}, 1, 0, kPi / 2), {1, -0.01}, 0.0},
        {"ccw arc just past its end", arc({0, 0}, 1, 0, kPi / 2), {-0.01, 1}, 1.0},
        {"cw arc just before its start angle", arc({0, 0}, 1, 0, kPi / 2, false), {1, -0.01}, 1.0},
        {"full circle", arc({0, 0}, 1, 0, 0), {-1, 0}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(piece_fraction_at(c.piece, c.point), c.fraction, 1e-12);
    }
}

// --- Chains ------------------------------------------------------------------------------

TEST(PointAlongPieces, WalksTheChainAndClampsAtItsEnds) {
    // A point piece, three units east, then a quarter turn up about (3, 1).
    const std::vector<Piece> chain = {line({0, 0}, {0, 0}), line({0, 0}, {3, 0}), arc({3, 1}, 1, 3 * kPi / 2, 0)};
    EXPECT_FALSE(point_along_pieces({}, 1.0));
    expect_answer(point_along_pieces(chain, -1.0), {0, 0}, {1, 0});
    expect_answer(point_along_pieces(chain, 2.0), {2, 0}, {1, 0});
    expect_answer(point_along_pieces(chain, 3.0), {3, 0}, {1, 0});
    const double a = std::sqrt(0.5);
    expect_answer(point_along_pieces(chain, 3.0 + kPi / 4), {3 + a, 1 - a}, {a, a});
    expect_answer(point_along_pieces(chain, 100.0), {4, 1}, {0, 1});
    // Clockwise the arc is travelled from its end angle back: leaving (4, 1)
    // downward.
    const std::vector<Piece> back = {arc({3, 1}, 1, 3 * kPi / 2, 0, false)};
    expect_answer(point_along_pieces(back, 0.0), {4, 1}, {0, -1});
    expect_answer(point_along_pieces(back, 50.0), {3, 0}, {-1, 0});
}

TEST(ProjectOnLine, Unclamped) {
    EXPECT_EQ(project_on_line({0, 0}, {2, 0}, {5, 3}), (Vec2{5, 0}));
    EXPECT_EQ(project_on_line({0, 0}, {2, 2}, {-2, 0}), (Vec2{-1, -1}));
    EXPECT_EQ(project_on_line({1, 1}, {1, 1}, {5, 3}), (Vec2{1, 1}));
}

TEST(FirstPieceOf, TheFirstLineOrArcCurve) {
    EXPECT_EQ(first_piece_of(doc::Line{{0, 0, 0}, {1, 2, 0}}), line({0, 0}, {1, 2}));
    EXPECT_FALSE(first_piece_of(doc::Circle{{0, 0, 0}, 1}));
    EXPECT_FALSE(first_piece_of(doc::Point{{0, 0, 0}}));
    const auto first = first_piece_of(polyline({{{0, 0}, 1.0}, {{2, 0}}, {{2, 5}}}, false));
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::holds_alternative<Piece::Arc>(first->shape));
    expect_near(first->point_at(0), {0, 0});
}

TEST(IntersectionsAhead, InPieceOrderSkippingWhatIsBehind) {
    const Piece ruler = line({-5, 0}, {10, 0});
    const std::vector<Piece> pieces = {
        line({-2, -1}, {-2, 1}),   // behind the origin
        line({7, -1}, {7, 1}),     // ahead
        line({0, -1}, {0, 1}),     // at the origin: not ahead
        arc({5, 0}, 1, 0, 0),      // a circle crossed twice
        line({20, -1}, {20, 1}),   // beyond the ruler
        line({3, -1}, {3, 1}),     // ahead
    };
    IntersectionsAhead ahead = intersections_ahead(ruler, pieces, {0, 0}, {1, 0});
    std::vector<Vec2> found;
    while (auto p = ahead.next()) found.push_back(*p);
    ASSERT_EQ(found.size(), 4u);
    expect_near(found[0], {7, 0});
    EXPECT_THAT((std::vector<double>{found[1].x, found[2].x}),
                ::testing::UnorderedElementsAre(::testing::DoubleNear(4, 1e-9), ::testing::DoubleNear(6, 1e-9)));
    expect_near(found[3], {3, 0});
    EXPECT_FALSE(ahead.next());
    // Looking the other way.
    IntersectionsAhead behind = intersections_ahead(ruler, pieces, {0, 0}, {-1, 0});
    auto first = behind.next();
    ASSERT_TRUE(first);
    expect_near(*first, {-2, 0});
    EXPECT_FALSE(behind.next());
}

}  // namespace
}  // namespace plandrix::engine
