#include <numbers>

#include "engine/cmd/modify/break_join.hpp"
#include "engine/cmd/modify/modify_test_support.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_edit.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

class JoinSplineTest : public ModifyTest {
protected:
    doc::Handle joined(const json& r) { return doc::Handle{*doc::Handle::parse_hex(r["handle"].get<std::string>())}; }
    doc::Handle ellipse_arc(double start, double end) {
        return add(doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, start, end});
    }
};

TEST_F(JoinSplineTest, SplineAndLineBecomeOneSplineOnTheFirstHandle) {
    const doc::Handle s = add(geom::line_to_nurbs({0, 0}, {3, 0}, 3));
    const doc::Handle l = line(6, 1, 3, 0);  // taken reversed
    auto r = run("join", {{"handles", {hex(s), hex(l), hex(s)}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(joined(*r), s);
    EXPECT_FALSE(exists(l));
    const geom::Spline& out = kind<doc::Spline>(s);
    const auto [lo, hi] = geom::nurbs::domain(out);
    const doc::Vec2 end = geom::nurbs::point_at(out, hi, lo, hi);
    EXPECT_NEAR(end.x, 6.0, 1e-9);
    EXPECT_NEAR(end.y, 1.0, 1e-9);
    EXPECT_FALSE(out.closed);
    EXPECT_TRUE(session.current_document()->selection.empty());
}

TEST_F(JoinSplineTest, ArcsOfOneEllipseMerge) {
    // Two halves give the full ellipse.
    const doc::Handle a = ellipse_arc(0, kPi);
    const doc::Handle b = ellipse_arc(kPi, 2 * kPi);
    ASSERT_TRUE(run("join", {{"handles", {hex(a), hex(b)}}}));
    EXPECT_FALSE(exists(b));
    EXPECT_EQ(kind<doc::Ellipse>(a).start, 0.0);
    EXPECT_EQ(kind<doc::Ellipse>(a).end, doc::kFullTurn);
    // 0–90° and 180–270°: two equal gaps; the later stays open.
    session.new_document(false);
    const doc::Handle c = ellipse_arc(0, kPi / 2);
    const doc::Handle d = ellipse_arc(kPi, 1.5 * kPi);
    ASSERT_TRUE(run("join", {{"handles", {hex(c), hex(d)}}}));
    EXPECT_NEAR(kind<doc::Ellipse>(c).start, 0.0, 1e-12);
    EXPECT_NEAR(kind<doc::Ellipse>(c).end, 1.5 * kPi, 1e-12);
}

TEST_F(JoinSplineTest, Refusals) {
    const doc::Handle s = add(geom::line_to_nurbs({0, 0}, {3, 0}, 3));
    EXPECT_EQ(run("join", {{"handles", {hex(s)}}}).error().message(), "Objects are not connected end to end.");
    const doc::Handle far = line(10, 10, 20, 10);
    EXPECT_EQ(run("join", {{"handles", {hex(s), hex(far)}}}).error().message(),
              "Objects are not connected end to end.");
    writable().entity_for_edit(far, [](doc::Entity& e) { e.common.layer = "L"; });
    writable().ensure_layer("L");
    lock_layer("L");
    EXPECT_EQ(run("join", {{"handles", {hex(s), hex(far)}}}).error().message(), "An object is on a locked layer.");
    EXPECT_TRUE(exists(far));
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
