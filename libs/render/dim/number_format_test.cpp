#include "render/dim/number_format.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::render::dim {
namespace {

NumberFormat fmt(std::uint8_t unit, std::uint8_t decimals, std::uint8_t zs = 0, std::string sep = "",
                 double round = 0.0, std::uint8_t fraction = 0) {
    NumberFormat f;
    f.unit = unit;
    f.decimals = decimals;
    f.zero_suppression = zs;
    f.separator = std::move(sep);
    f.round = round;
    f.fraction = fraction;
    return f;
}

TEST(NumberFormat, ValueAndFormatToText) {
    struct Case {
        double value;
        NumberFormat format;
        std::string plain;
        std::string coded;  // empty: same as plain
    };
    const Case cases[] = {
        // Decimal: exact binary value rounded with ties to even, no negative zero.
        {-0.0001, fmt(2, 2), "0.00", ""},
        {0.0, fmt(2, 2, 12), "0", ""},
        {0.5, fmt(2, 3, 4), ".500", ""},
        {-0.5, fmt(2, 1, 4), "-.5", ""},
        {2.0, fmt(2, 3, 8), "2", ""},
        {1.25, fmt(2, 2, 0, ","), "1,25", ""},
        {1.5, fmt(2, 1, 0, "dec"), "1dec5", ""},
        {1.0 / 3.0, fmt(2, 12), "0.33333333", ""},
        {0.125, fmt(2, 2), "0.12", ""},   // a tie goes to even
        {2.675, fmt(2, 2), "2.67", ""},   // 2.67499999... in binary
        {1.0, fmt(9, 2), "1.00", ""},     // unknown unit: decimal
        {std::nan(""), fmt(2, 1), "0.0", ""},
        // Rounding increment first.
        {1.26, fmt(2, 2, 0, "", 0.25), "1.25", ""},
        {1.26, fmt(2, 2, 0, "", -1.0), "1.26", ""},
        // Scientific.
        {12345.0, fmt(1, 2), "1.23E+04", ""},
        {9.999, fmt(1, 2), "1.00E+01", ""},
        {0.00012, fmt(1, 1), "1.2E-04", ""},
        {0.0, fmt(1, 4), "0.0000E+00", ""},
        {1e123, fmt(1, 0), "1E+123", ""},
        // Fractional.
        {0.5, fmt(5, 4), "1/2", "\\S1/2;"},
        {1.0625, fmt(5, 4), "1 1/16", "1\\S1/16;"},
        {1.0625, fmt(5, 4, 0, "", 0.0, 1), "1 1/16", "1\\S1#16;"},
        {1.0625, fmt(5, 4, 0, "", 0.0, 2), "1 1/16", "1 1/16"},
        {-0.5, fmt(5, 4), "-1/2", "-\\S1/2;"},
        {-0.001, fmt(5, 4), "0", ""},
        // Architectural.
        {0.0, fmt(4, 4), "0\"", ""},
        {12.0, fmt(4, 4), "1'", ""},
        {13.5, fmt(4, 4), "1'-1 1/2\"", "1'-1\\S1/2;\""},
        {14.5, fmt(4, 1), "1'-2 1/2\"", "1'-2\\S1/2;\""},
        {24.0, fmt(4, 1, 3), "2'-0\"", ""},
        {-12.0, fmt(4, 4), "-1'", ""},
        // Engineering.
        {30.0, fmt(3, 2), "2'-6.00\"", ""},
        {24.0, fmt(3, 2), "2'", ""},
        {24.0, fmt(3, 2, 1), "2'-0.00\"", ""},
        {6.0, fmt(3, 2), "6.00\"", ""},
        {6.0, fmt(3, 2, 2), "0'-6.00\"", ""},
    };
    for (const Case& c : cases) {
        const FormattedNumber got = format_linear(c.value, c.format);
        EXPECT_EQ(got.plain, c.plain) << c.value << " unit " << int(c.format.unit);
        EXPECT_EQ(got.coded, c.coded.empty() ? c.plain : c.coded) << c.value << " unit " << int(c.format.unit);
    }
}

TEST(NumberFormat, AnglesInEachUnit) {
    constexpr double kDeg = std::numbers::pi / 180.0;
    struct Case {
        double radians;
        std::uint8_t unit, decimals, zs;
        std::string text;
    };
    const Case cases[] = {
        {45.5 * kDeg, 1, 1, 0, "45\xC2\xB0" "30'"},
        {45.5 * kDeg, 1, 2, 0, "45\xC2\xB0" "30'"},
        {10.2525 * kDeg, 1, 3, 0, "10\xC2\xB0" "15'9\""},
        {45.5 * kDeg, 1, 0, 0, "46\xC2\xB0"},
        {-1.0, 1, 3, 0, "0\xC2\xB0" "0'0\""},
        {90.0 * kDeg, 2, 0, 0, "100g"},
        {1.5, 3, 2, 0, "1.50r"},
        {0.5 * kDeg, 0, 2, 4, ".50\xC2\xB0"},
        {30.0 * kDeg, 7, 2, 8, "30\xC2\xB0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_angle(c.radians, c.unit, c.decimals, c.zs, ""), c.text) << c.radians << " unit " << int(c.unit);
}

}  // namespace
}  // namespace plandrix::render::dim
