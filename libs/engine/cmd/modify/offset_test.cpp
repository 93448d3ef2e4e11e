#include "engine/cmd/modify/offset.hpp"

#include <numbers>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

std::vector<doc::Vec2> points_of(const doc::LwPolyline& pl) {
    std::vector<doc::Vec2> out;
    for (const auto& v : pl.vertices) out.push_back(v.p);
    return out;
}

TEST(OffsetGeometry, LinesMoveToTheSideAndDegenerateOnesStay) {
    const doc::EntityKind line = doc::Line{{0, 0, 3}, {10, 0, 3}};
    EXPECT_EQ(doc::get<doc::Line>(*offset_geometry(line, 2, {5, -7})), (doc::Line{{0, -2, 0}, {10, -2, 0}}));
    // On the line counts as left.
    EXPECT_EQ(doc::get<doc::Line>(*offset_geometry(line, 2, {5, 0})), (doc::Line{{0, 2, 0}, {10, 2, 0}}));
    const doc::EntityKind dot = doc::Line{{1, 1, 0}, {1, 1 + 1e-10, 0}};
    EXPECT_EQ(doc::get<doc::Line>(*offset_geometry(dot, 2, {5, 0})).a, (doc::Vec3{1, 1, 0}));
    const doc::EntityKind ray = doc::Ray{{{0, 0, 4}, {1, 0, 0}}};
    EXPECT_EQ(doc::get<doc::Ray>(*offset_geometry(ray, 1, {3, 3})).base, (doc::Vec3{0, 1, 0}));
}

TEST(OffsetGeometry, CirclesAndArcsChangeRadius) {
    const doc::EntityKind circle = doc::Circle{{0, 0, 0}, 1};
    EXPECT_FALSE(offset_geometry(circle, 1, {0.1, 0}));
    EXPECT_NEAR(doc::get<doc::Circle>(*offset_geometry(circle, 0.999, {0.1, 0})).radius, 0.001, 1e-12);
    EXPECT_EQ(doc::get<doc::Circle>(*offset_geometry(circle, 1, {1, 0})).radius, 2.0);  // on it: outward
    const doc::EntityKind arc = doc::Arc{{0, 0, 0}, 5, -kPi / 2, 0};
    const auto& out = doc::get<doc::Arc>(*offset_geometry(arc, 1, {0, 0}));
    EXPECT_EQ(out.radius, 4.0);
    EXPECT_NEAR(out.start, 3 * kPi / 2, 1e-12);
}

TEST(OffsetGeometry, SquareOutwardJoinsAtCorners) {
    doc::LwPolyline sq;
    sq.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
    sq.closed = true;
    sq.const_width = 0.5;
    sq.elevation = 2;
    const auto out = doc::get<doc::LwPolyline>(*offset_geometry(sq, 1, {5, -3}));
    EXPECT_EQ(points_of(out), (std::vector<doc::Vec2>{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(out.const_width, 0.5);
    EXPECT_EQ(out.elevation, 0.0);
}

TEST(OffsetGeometry, PolylineArcsKeepArcsAndCollapsedArcsAreBridged) {
    // A line, then a half circle of radius 5 turning left, then a line back.
    doc::LwPolyline u;
    u.vertices = {{{0, 0}}, {{10, 0}, 1.0}, {{10, 10}}, {{0, 10}}};
    const auto inner = doc::get<doc::LwPolyline>(*offset_geometry(u, 1, {5, 5}));
    ASSERT_EQ(inner.vertices.size(), 4u);
    EXPECT_NEAR(inner.vertices[1].bulge, 1.0, 1e-12);  // still a half circle, radius 4
    EXPECT_NEAR(inner.vertices[1].p.y, 1.0, 1e-12);
    // Offset inward by more than the radius: the arc goes, its neighbours meet.
    const auto far = offset_geometry(u, 6, {5, 5});
    ASSERT_TRUE(far);
    EXPECT_EQ(doc::get<doc::LwPolyline>(*far).vertices.size(), 3u);
}

TEST(OffsetGeometry, EllipsesAndSplines) {
    const doc::EntityKind full = doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0, 2 * kPi};
    const auto ring = doc::get<doc::LwPolyline>(*offset_geometry(full, 1, {0, 0}));
    EXPECT_TRUE(ring.closed);
    EXPECT_NEAR((ring.vertices.front().p - ring.vertices.back().p).length(), 0.0, 1e-12);
    EXPECT_NEAR(ring.vertices.front().p.x, 9.0, 1e-9);  // inward at the end of the major axis
    geom::Spline s;
    s.degree = 3;
    s.control = {{0, 0}, {3, 5}, {6, -5}, {10, 0}};
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const auto moved = offset_geometry(s, 1, {5, 10});
    ASSERT_TRUE(moved);
    EXPECT_LE(doc::get<geom::Spline>(*moved).fit.size(), 41u);
    EXPECT_FALSE(offset_geometry(doc::Point{{0, 0, 0}}, 1, {1, 1}));
}

TEST(OffsetPoints, EndsAndClosedLists) {
    EXPECT_EQ(offset_points(std::vector<doc::Vec2>{{1, 1}}, 2, false), (std::vector<doc::Vec2>{{1, 3}}));
    EXPECT_EQ(offset_points(std::vector<doc::Vec2>{{1, 1}}, 2, true), (std::vector<doc::Vec2>{{1, 1}}));
    const std::vector<doc::Vec2> line{{0, 0}, {5, 0}, {10, 0}};
    EXPECT_EQ(offset_points(line, -1, false), (std::vector<doc::Vec2>{{0, -1}, {5, -1}, {10, -1}}));
}

class OffsetRunTest : public ModifyTest {};

TEST_F(OffsetRunTest, CopyKeepsHeightAndSpaceAndCanEraseTheSource) {
    const doc::Space paper = doc::Space::paper("Layout1");
    const doc::Handle src = *writable().add_entity(paper, {}, doc::Line{{0, 0, 7}, {10, 0, 7}});
    auto r = run("offset", {{"handle", hex(src)}, {"distance", -2}, {"side", {5, 5}}, {"erase", true}});
    ASSERT_TRUE(r) << r.error().message();
    const doc::Handle made{*doc::Handle::parse_hex((*r)["handle"].get<std::string>())};
    EXPECT_EQ(model().space_of(made), paper);
    EXPECT_EQ(kind<doc::Line>(made), (doc::Line{{0, 2, 7}, {10, 2, 7}}));
    EXPECT_FALSE(exists(src));
}

TEST_F(OffsetRunTest, CurrentLayerAndRefusals) {
    writable().header.set("CLAYER", doc::HeaderValue::Text{"Notes"});
    const doc::Handle src = add(doc::Circle{{0, 0, 0}, 5});
    auto r = run("offset", {{"handle", hex(src)}, {"distance", 1}, {"side", {9, 0}}, {"layer", "Current"}});
    ASSERT_TRUE(r);
    const doc::Handle made{*doc::Handle::parse_hex((*r)["handle"].get<std::string>())};
    EXPECT_EQ(entity(made).common.layer, "Notes");
    EXPECT_TRUE(exists(src));
    struct Case {
        json params;
        std::string message;
    };
    const Case cases[] = {
        {{{"distance", 1}, {"side", {0, 0}}}, "`handle` is required"},
        {{{"handle", hex(src)}, {"distance", 0}, {"side", {0, 0}}}, "Requires a positive distance."},
        {{{"handle", hex(src)}, {"distance", 9}, {"side", {0, 0}}}, "cannot offset that object"},
        {{{"handle", hex(src)}, {"distance", 1}, {"side", {0, 0}}, {"layer", "other"}},
         "`layer` is \"source\" or \"current\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("offset", c.params).error().message(), "invalid parameters for `offset`: " + c.message);
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
