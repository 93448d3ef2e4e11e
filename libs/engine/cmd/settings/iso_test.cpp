#include "engine/cmd/settings/iso.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.hpp"

namespace plandrix::engine::cmd::settings::iso {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;

class IsoCircleTest : public draw::DrawCommandTest {
protected:
    std::vector<doc::Ellipse> ellipses() { return all_of<doc::Ellipse>(); }
};

TEST_F(IsoCircleTest, TopPlanePointAlongTheFirstAxisGivesRadiusOne) {
    session.settings.isoplane = IsoPlane::Top;
    IsoCircle state;
    EXPECT_EQ(isocircle_prompt(state).line_text(), "Specify center of isocircle:");
    auto none = state.step(session, Input::Point{{0, 0}});
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    const Prompt p = isocircle_prompt(state);
    EXPECT_EQ(p.line_text(), "Specify radius of isocircle or [Diameter]:");
    EXPECT_EQ(p.base, (doc::Vec2{0, 0}));

    const doc::Vec2 on_axis{std::cos(kPi / 6), std::sin(kPi / 6)};
    auto done = state.step(session, Input::Point{on_axis});
    ASSERT_TRUE(done);
    ASSERT_TRUE(*done);
    const geom::Ellipse& e = **done;
    EXPECT_NEAR(e.major.x, -1.224744871391589, 1e-12);
    EXPECT_NEAR(e.major.y, 0.0, 1e-12);
    EXPECT_EQ(e.ratio, 0.5773502691896258);
    EXPECT_EQ(e.start, 0.0);
    EXPECT_EQ(e.end, kTwoPi);
    EXPECT_EQ(state.preview(session, on_axis), e);
}

TEST_F(IsoCircleTest, DiameterModeHalvesTheSize) {
    session.settings.isoplane = IsoPlane::Top;
    IsoCircle state;
    ASSERT_TRUE(state.step(session, Input::Point{{0, 0}}));
    ASSERT_TRUE(state.step(session, Input::Keyword{"Diameter"}));
    const Prompt p = isocircle_prompt(state);
    EXPECT_EQ(p.line_text(), "Specify diameter of isocircle:");
    EXPECT_TRUE(p.keywords.empty());
    auto done = state.step(session, Input::Point{{std::cos(kPi / 6), std::sin(kPi / 6)}});
    ASSERT_TRUE(done && *done);
    EXPECT_NEAR((*done)->major.length(), 0.5 * 1.224744871391589, 1e-12);
}

TEST_F(IsoCircleTest, SizesThatGiveNoEllipse) {
    IsoCircle state;
    // Inputs other than a point before the centre change nothing.
    ASSERT_TRUE(state.step(session, Input::Text{"3"}));
    EXPECT_FALSE(state.center);
    EXPECT_EQ(state.preview(session, {1, 1}), std::nullopt);
    ASSERT_TRUE(state.step(session, Input::Point{{2, 2}}));

    for (const char* text : {"0", "-2"}) {
        auto r = state.step(session, Input::Text{text});
        ASSERT_TRUE(r) << text;
        EXPECT_FALSE(*r) << text;
    }
    auto same = state.step(session, Input::Point{{2, 2}});
    ASSERT_TRUE(same);
    EXPECT_FALSE(*same);
    EXPECT_EQ(state.preview(session, {2, 2}), std::nullopt);

    auto bad = state.step(session, Input::Text{"abc"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "Requires a distance.");

    auto typed = state.step(session, Input::Text{"1.5"});
    ASSERT_TRUE(typed && *typed);
    EXPECT_EQ((*typed)->center, (doc::Vec2{2, 2}));
}

TEST(IsoCircleGeometry, MajorAxisDirectionPerPlane) {
    struct Case {
        IsoPlane plane;
        double degrees;
    };
    for (const Case& c : {Case{IsoPlane::Left, 120}, Case{IsoPlane::Top, 180}, Case{IsoPlane::Right, 240}}) {
        const auto e = isocircle_ellipse({1, 2}, 2.0, c.plane);
        ASSERT_TRUE(e);
        const double a = c.degrees * kPi / 180.0;
        EXPECT_NEAR(e->major.x, 2 * 1.224744871391589 * std::cos(a), 1e-12);
        EXPECT_NEAR(e->major.y, 2 * 1.224744871391589 * std::sin(a), 1e-12);
    }
    EXPECT_EQ(isocircle_ellipse({0, 0}, 1e-12, IsoPlane::Top), std::nullopt);
    EXPECT_EQ(isocircle_ellipse({0, 0}, std::numeric_limits<double>::infinity(), IsoPlane::Top), std::nullopt);
    EXPECT_EQ(isocircle_ellipse({std::nan(""), 0}, 1, IsoPlane::Top), std::nullopt);
}

TEST(IsoCircleGeometry, RadiusIsMeasuredAlongThePlaneAxes) {
    // Left plane: axes at 90° and 150°; one unit along each.
    const doc::Vec2 p = doc::Vec2{0, 1} + doc::Vec2{std::cos(5 * kPi / 6), std::sin(5 * kPi / 6)};
    const auto r = isometric_radius({0, 0}, p, IsoPlane::Left);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(isometric_radius({0, 0}, {0, 0}, IsoPlane::Left), std::nullopt);
}

// --- JSON -----------------------------------------------------------------------

TEST_F(IsoCircleTest, JsonDrawsInTheGivenOrCurrentPlane) {
    session.settings.isoplane = IsoPlane::Left;
    auto r = session.run_command_json("ellipse", json{{"isocircle", {{"center", {1, 1}}, {"diameter", 4}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->at("plane"), "Left");
    EXPECT_TRUE(r->contains("handle"));

    r = session.run_command_json("ellipse",
                                 json{{"isocircle", {{"center", {0, 0}}, {"radius", 1}, {"plane", "  TOP "}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->at("plane"), "Top");

    // A plane that is not text falls back to the current one.
    r = session.run_command_json("ellipse", json{{"isocircle", {{"center", {0, 0}}, {"radius", 1}, {"plane", 2}}}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->at("plane"), "Left");

    const auto all = ellipses();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].center, (doc::Vec3{1, 1, 0}));
    EXPECT_NEAR(all[0].major.length(), 2 * 1.224744871391589, 1e-12);
    EXPECT_NEAR(all[1].major.x, -1.224744871391589, 1e-12);
    EXPECT_EQ(all[1].ratio, 0.5773502691896258);
    EXPECT_EQ(all[1].end, kTwoPi);
}

TEST_F(IsoCircleTest, JsonErrors) {
    struct Case {
        json params;
        std::string message;
    };
    const std::vector<Case> cases = {
        {json{{"isocircle", {{"radius", 1}}}}, "`center` ([x, y]) is required"},
        {json{{"isocircle", {{"center", {0, 0}}}}}, "`radius` (number) is required"},
        {json{{"isocircle", {{"center", {0, 0}}, {"diameter", "4"}, {"radius", 1}}}},
         "`diameter` (number) is required"},
        {json{{"isocircle", {{"center", {0, 0}}, {"radius", 1}, {"plane", "orthographic"}}}},
         "an isocircle's `plane` is left, top or right"},
        {json{{"isocircle", {{"center", {0, 0}}, {"radius", 1}, {"plane", " "}}}},
         "an isocircle's `plane` is left, top or right"},
        {json{{"isocircle", {{"center", {0, 0}}, {"radius", 1}, {"plane", "front"}}}},
         "`plane` is left, top, right or orthographic"},
        {json{{"isocircle", {{"center", {0, 0}}, {"radius", 0}}}},
         "the isocircle needs a finite center and a positive radius"},
        {json{{"isocircle", {{"center", {0, 0}}, {"diameter", -2}}}},
         "the isocircle needs a finite center and a positive radius"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.dump());
        auto r = session.run_command_json("ellipse", c.params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "invalid parameters for `ellipse`: " + c.message);
    }
    // Called directly without the key.
    auto direct = isocircle(session, json{{"center", {0, 0}}});
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().message(), "invalid parameters for `ellipse`: `isocircle` is required");
    EXPECT_TRUE(ellipses().empty());
}

}  // namespace
}  // namespace plandrix::engine::cmd::settings::iso
