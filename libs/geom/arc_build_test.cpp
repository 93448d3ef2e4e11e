#include "geom/arc_build.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace plandrix::geom {
namespace {

constexpr double kPi = std::numbers::pi;

struct Expected {
    Vec2 center;
    double radius;
    double start;
    double end;
};

struct Case {
    std::string name;
    std::function<std::optional<CircularArc>()> build;
    std::optional<Expected> want;
};

TEST(ArcBuild, Builders) {
    const double r3 = std::sqrt(3.0);
    const std::vector<Case> cases = {
        // start, centre, included angle
        {"sca quarter ccw", [] { return arc_start_center_angle({1, 0}, {0, 0}, kPi / 2); }, Expected{{0, 0}, 1, 0, kPi / 2}},
        {"sca quarter cw ends at start", [] { return arc_start_center_angle({1, 0}, {0, 0}, -kPi / 2); },
         Expected{{0, 0}, 1, 1.5 * kPi, 0}},
        {"sca ten pi is a whole turn", [] { return arc_start_center_angle({1, 0}, {0, 0}, 10 * kPi); },
         Expected{{0, 0}, 1, 0, 0}},
        {"sca zero angle", [] { return arc_start_center_angle({1, 0}, {0, 0}, 1e-13); }, std::nullopt},
        {"sca nan angle", [] { return arc_start_center_angle({1, 0}, {0, 0}, NAN); }, std::nullopt},
        {"sca start on centre", [] { return arc_start_center_angle({0, 0}, {0, 0}, 1.0); }, std::nullopt},
        // start, centre, chord length
        {"scl chord = diameter", [] { return arc_start_center_length({1, 0}, {0, 0}, 2.0); }, Expected{{0, 0}, 1, 0, kPi}},
        {"scl chord a hair long", [] { return arc_start_center_length({1, 0}, {0, 0}, 2.0000000005); },
         Expected{{0, 0}, 1, 0, kPi}},
        {"scl chord too long", [] { return arc_start_center_length({1, 0}, {0, 0}, 2.01); }, std::nullopt},
        {"scl negative chord is the major arc", [] { return arc_start_center_length({1, 0}, {0, 0}, -1.0); },
         Expected{{0, 0}, 1, 0, 2 * kPi - kPi / 3}},
        {"scl zero chord", [] { return arc_start_center_length({1, 0}, {0, 0}, 0.0); }, std::nullopt},
        // start, end, included angle
        {"sea upper half", [] { return arc_start_end_angle({1, 0}, {-1, 0}, kPi); }, Expected{{0, 0}, 1, 0, kPi}},
        {"sea clockwise is the lower half", [] { return arc_start_end_angle({1, 0}, {-1, 0}, -kPi); },
         Expected{{0, 0}, 1, kPi, 0}},
        {"sea quarter", [] { return arc_start_end_angle({1, 0}, {0, 1}, kPi / 2); }, Expected{{0, 0}, 1, 0, kPi / 2}},
        {"sea three quarters: centre right of the chord",
         [] { return arc_start_end_angle({0, -1}, {1, 0}, 1.5 * kPi); }, Expected{{1, -1}, 1, kPi, kPi / 2}},
        {"sea almost a whole turn", [] { return arc_start_end_angle({1, 0}, {-1, 0}, 2 * kPi - 1e-10); }, std::nullopt},
        {"sea coincident ends", [] { return arc_start_end_angle({1, 0}, {1, 0}, kPi); }, std::nullopt},
        // start, end, start direction
        {"sed upper half, clockwise from start", [] { return arc_start_end_direction({0, 0}, {2, 0}, {0, 1}); },
         Expected{{1, 0}, 1, 0, kPi}},
        {"sed lower half", [] { return arc_start_end_direction({0, 0}, {2, 0}, {0, -1}); }, Expected{{1, 0}, 1, kPi, 0}},
        {"sed length of direction does not matter", [] { return arc_start_end_direction({0, 0}, {2, 0}, {0, -7}); },
         Expected{{1, 0}, 1, kPi, 0}},
        {"sed along the chord", [] { return arc_start_end_direction({0, 0}, {2, 0}, {1, 0}); }, std::nullopt},
        {"sed zero direction", [] { return arc_start_end_direction({0, 0}, {2, 0}, {0, 0}); }, std::nullopt},
        {"sed coincident ends", [] { return arc_start_end_direction({1, 1}, {1, 1}, {0, 1}); }, std::nullopt},
        // start, end, radius
        {"ser r=1", [] { return arc_start_end_radius({1, 0}, {-1, 0}, 1.0); }, Expected{{0, 0}, 1, 0, kPi}},
        {"ser r=-1 same sweep", [] { return arc_start_end_radius({1, 0}, {-1, 0}, -1.0); }, Expected{{0, 0}, 1, 0, kPi}},
        {"ser r=2 minor", [] { return arc_start_end_radius({1, 0}, {-1, 0}, 2.0); },
         Expected{{0, -r3}, 2, kPi / 3, 2 * kPi / 3}},
        {"ser r=-2 major", [] { return arc_start_end_radius({1, 0}, {-1, 0}, -2.0); },
         Expected{{0, r3}, 2, 5 * kPi / 3, 4 * kPi / 3}},
        {"ser r a hair short of half the chord", [] { return arc_start_end_radius({1, 0}, {-1, 0}, 1.0 - 5e-10); },
         Expected{{0, 0}, 1.0 - 5e-10, 0, kPi}},
        {"ser r too short", [] { return arc_start_end_radius({1, 0}, {-1, 0}, 0.9); }, std::nullopt},
        {"ser coincident ends", [] { return arc_start_end_radius({1, 0}, {1, 0}, 1.0); }, std::nullopt},
        {"ser infinite radius", [] { return arc_start_end_radius({1, 0}, {-1, 0}, INFINITY); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CircularArc> got = c.build();
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->centre.x, c.want->center.x, 1e-9);
        EXPECT_NEAR(got->centre.y, c.want->center.y, 1e-9);
        EXPECT_NEAR(got->radius, c.want->radius, 1e-12);
        EXPECT_NEAR(got->start_angle, c.want->start, 1e-9);
        EXPECT_NEAR(got->end_angle, c.want->end, 1e-9);
        EXPECT_GE(got->start_angle, 0.0);
        EXPECT_LT(got->start_angle, 2 * kPi);
        EXPECT_GE(got->end_angle, 0.0);
        EXPECT_LT(got->end_angle, 2 * kPi);
    }
}

}  // namespace
}  // namespace plandrix::geom
