#include "engine/point_text.hpp"

#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

constexpr double kPi = std::numbers::pi;
using doc::Vec2;

const units::AngleSettings kDegrees{0, 0.0, false};

TEST(PointText, AbsoluteRelativeAndPolarForms) {
    struct Case { std::string text; Vec2 base; units::AngleSettings angles; std::optional<Vec2> point; };
    const units::AngleSettings north_cw{0, kPi / 2, true};
    const Case cases[] = {
        {"3,4", {1, 1}, kDegrees, Vec2{3, 4}},
        {"#3,4", {1, 1}, kDegrees, Vec2{3, 4}},
        {"  # 3 , 4  ", {1, 1}, kDegrees, Vec2{3, 4}},
        {"@3,4", {1, 1}, kDegrees, Vec2{4, 5}},
        {"@", {1, 2}, kDegrees, Vec2{1, 2}},
        {"@ *", {1, 2}, kDegrees, Vec2{1, 2}},
        {"*@*1,1", {1, 2}, kDegrees, Vec2{2, 3}},
        {"* 5,6", {1, 2}, kDegrees, Vec2{5, 6}},
        {"3,4,5", {0, 0}, kDegrees, Vec2{3, 4}},            // z is read and dropped
        {"-1.5,2e1", {0, 0}, kDegrees, Vec2{-1.5, 20}},
        {"1'6,0", {0, 0}, kDegrees, Vec2{18, 0}},           // feet and inches
        {"1 1/2,-3/4", {0, 0}, kDegrees, Vec2{1.5, -0.75}},
        {"10<90", {5, 5}, kDegrees, Vec2{0, 10}},           // polar is absolute
        {"@10<90", {5, 5}, kDegrees, Vec2{5, 15}},
        {"@2'<0", {1, 0}, kDegrees, Vec2{25, 0}},
        {"10<n", {0, 0}, north_cw, Vec2{0, 10}},            // compass letters are absolute
        {"10<90", {0, 0}, north_cw, Vec2{10, 0}},           // 90 clockwise from north is east
        {"@10<<90", {1, 1}, north_cw, Vec2{1, 11}},         // "<<" ignores ANGBASE and ANGDIR
        {"10<<<1", {0, 0}, units::AngleSettings{3, kPi / 2, false}, Vec2{10 * std::cos(1.0), 10 * std::sin(1.0)}},
        {"", {0, 0}, kDegrees, std::nullopt},
        {"   ", {0, 0}, kDegrees, std::nullopt},
        {"*", {0, 0}, kDegrees, std::nullopt},
        {"#", {0, 0}, kDegrees, std::nullopt},
        {"5", {0, 0}, kDegrees, std::nullopt},
        {"1,2,3,4", {0, 0}, kDegrees, std::nullopt},
        {"1,2,x", {0, 0}, kDegrees, std::nullopt},          // a bad third part spoils the point
        {"1,", {0, 0}, kDegrees, std::nullopt},
        {"a,b", {0, 0}, kDegrees, std::nullopt},
        {"@@1,1", {0, 0}, kDegrees, std::nullopt},
        {"<45", {0, 0}, kDegrees, std::nullopt},
        {"10<", {0, 0}, kDegrees, std::nullopt},
        {"10<abc", {0, 0}, kDegrees, std::nullopt},
        {"1e308,0", {0, 0}, kDegrees, Vec2{1e308, 0}},
        {"@1e308,0", {1e308, 0}, kDegrees, std::nullopt},   // overflows to infinity
        {"1e400,0", {0, 0}, kDegrees, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parse_point_text(c.text, c.base, c.angles);
        ASSERT_EQ(got.has_value(), c.point.has_value()) << c.text;
        if (!got) continue;
        EXPECT_NEAR(got->x, c.point->x, 1e-9) << c.text;
        EXPECT_NEAR(got->y, c.point->y, 1e-9) << c.text;
    }
}

TEST(PointText, RelativePolarNumbers) {
    struct Case { const char* text; std::int64_t aunits; std::optional<RelativePolar> polar; };
    const Case cases[] = {
        {"@10<90", 0, RelativePolar{10, kPi / 2}},
        {" @ 2.5 < 100 ", 2, RelativePolar{2.5, kPi / 2}},   // grads drawing
        {"@-3<n", 0, RelativePolar{-3, kPi / 2}},
        {"@1'<45", 0, std::nullopt},                          // plain decimal distances only
        {"@10", 0, std::nullopt},
        {"10<90", 0, std::nullopt},
        {"@10<<45", 0, std::nullopt},
        {"@<45", 0, std::nullopt},
        {"@inf<45", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parse_relative_polar(c.text, c.aunits);
        ASSERT_EQ(got.has_value(), c.polar.has_value()) << c.text;
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->distance, c.polar->distance) << c.text;
        EXPECT_NEAR(got->angle, c.polar->angle, 1e-12) << c.text;
    }
    // The point itself still reads where the polar numbers do not.
    EXPECT_TRUE(parse_point_text("@1'<45", Vec2{}, kDegrees).has_value());
}

}  // namespace
}  // namespace plandrix::engine
