#include "engine/units.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

#include "doc/header.hpp"

namespace plandrix::engine {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double deg(double d) { return d * kPi / 180.0; }

TEST(UnitsFormatNumber, RoundsDecimallyHalfAwayFromZero) {
    struct Case { double value; int precision; const char* text; };
    const Case cases[] = {
        {2.675, 2, "2.68"},           // 2.67499999… in binary, 2.675 at 15 digits
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {0.00005, 4, "0.0001"},       // rounding up with no digit kept
        {0.00004999, 4, "0.0000"},
        {-0.00004, 4, "0.0000"},      // a negative zero result has no sign
        {-0.0, 2, "0.00"},
        {9.99995, 4, "10.0000"},      // carry through every digit
        {999.9996, 3, "1000.000"},
        {0.5, 0, "1"},
        {0.4, 0, "0"},
        {-1.5, 0, "-2"},
        {2.5, 0, "3"},
        {0.0, 0, "0"},
        {1234.5678, 2, "1234.57"},
        {1e20, 4, "100000000000000000000.0000"},  // digits past the 15th are zeros
        {5e-324, 8, "0.00000000"},
        {1.23456789, 8, "1.23456789"},
        {kNaN, 4, "NaN"},
        {kInf, 2, "inf"},
        {-kInf, 2, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(units::format_number(c.value, c.precision), c.text) << c.value;
}

TEST(UnitsFormatDistance, EachLinearUnitKind) {
    struct Case { double value; std::int64_t lunits, luprec; const char* text; };
    const Case cases[] = {
        // Scientific
        {1234.5, 1, 4, "1.2345E+03"},
        {0.0, 1, 4, "0.0000E+00"},
        {9.99996, 1, 4, "1.0000E+01"},     // mantissa rounded to ten
        {-9.99996, 1, 4, "-1.0000E+01"},
        {-0.00012, 1, 4, "-1.2000E-04"},
        {1e100, 1, 2, "1.00E+100"},
        {1e-100, 1, 0, "1E-100"},
        // Decimal
        {2.5, 2, 2, "2.50"},
        {-0.00004, 2, 4, "0.0000"},
        // Engineering
        {14.5, 3, 4, "1'-2.5000\""},
        {6.0, 3, 4, "0'-6.0000\""},
        {-0.00001, 3, 4, "-0'-0.0000\""},  // rounds to zero, keeps its sign
        {12.0, 3, 0, "1'-0\""},
        {11.99999, 3, 2, "1'-0.00\""},
        {-30.25, 3, 2, "-2'-6.25\""},
        {1e30, 3, 4, "1000000000000000019884624838656.0000"},
        // Architectural
        {14.5, 4, 3, "1'-2 1/2\""},
        {6.0, 4, 3, "0'-6\""},
        {0.5, 4, 8, "0'-0 1/2\""},         // 128/256 reduced
        {25.75, 4, 2, "2'-1 3/4\""},
        {-13.0, 4, 0, "-1'-1\""},
        {-0.001, 4, 4, "-0'-0\""},
        {11.999, 4, 4, "1'-0\""},
        {1e30, 4, 0, "1000000000000000019884624838656"},
        // Fractional
        {15.5, 5, 1, "15 1/2"},
        {0.25, 5, 2, "0 1/4"},
        {-2.375, 5, 3, "-2 3/8"},
        {3.0, 5, 8, "3"},
        {0.3, 5, 2, "0 1/4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(units::format_distance(c.value, c.lunits, c.luprec), c.text)
            << c.value << " lunits " << c.lunits << " luprec " << c.luprec;
}

TEST(UnitsFormatDistance, NotFiniteIsZeroInEveryKind) {
    for (std::int64_t lunits : {0, 1, 2, 3, 4, 5, 9})
        for (double v : {kNaN, kInf, -kInf}) EXPECT_EQ(units::format_distance(v, lunits, 4), "0") << lunits;
}

TEST(UnitsFormatDistance, OutOfRangeSettingsAreClampedOrDecimal) {
    EXPECT_EQ(units::format_distance(1.23456789, 2, -3), "1");
    EXPECT_EQ(units::format_distance(1.23456789, 2, 12), "1.23456789");
    EXPECT_EQ(units::format_distance(0.5, 4, 12), "0'-0 1/2\"");
    EXPECT_EQ(units::format_distance(0.7, 5, -1), "1");
    for (std::int64_t lunits : {0, 6, 9, -1}) EXPECT_EQ(units::format_distance(2.5, lunits, 2), "2.50") << lunits;
}

TEST(UnitsFormatAngle, EachAngularUnitKind) {
    struct Case { double radians; std::int64_t aunits, auprec; const char* text; };
    const Case cases[] = {
        {kPi / 4, 0, 4, "45.0000"},
        {-kPi / 2, 0, 0, "270"},
        {2 * kPi, 0, 4, "0.0000"},
        {2 * kPi - 1e-9, 0, 4, "0.0000"},  // would print as 360.0000
        {kNaN, 0, 2, "0.00"},
        {kPi / 4, 7, 2, "45.00"},          // unknown kinds are decimal degrees
        {kPi / 4, 0, -3, "45"},
        {kPi / 4, 0, 12, "45.00000000"},
        {deg(45.5), 1, 2, "45d30'"},
        {kPi / 4, 1, 4, "45d0'0\""},
        {kPi / 4, 2, 4, "50.0000g"},
        {2 * kPi - 1e-9, 2, 2, "0.00g"},
        {kPi / 4, 3, 4, "0.7854r"},
        {2 * kPi - 1e-7, 3, 4, "0.0000r"},  // within 0.000001 of a full turn
        {2 * kPi - 1e-5, 3, 4, "6.2832r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(units::format_angle(c.radians, c.aunits, c.auprec), c.text)
            << c.radians << " aunits " << c.aunits << " auprec " << c.auprec;
}

TEST(UnitsFormatAngle, SurveyorsBearings) {
    struct Case { double degrees; std::int64_t auprec; const char* text; };
    const Case cases[] = {
        {0, 4, "E"}, {90, 4, "N"}, {180, 4, "W"}, {270, 4, "S"},
        {0, 1, "E"}, {90, 1, "N"},
        // At precision 0 the three parts always stay.
        {0, 0, "N 90d E"}, {90, 0, "N 0d E"}, {180, 0, "N 90d W"}, {270, 0, "S 0d W"},
        {45, 4, "N 45d0'0\" E"},
        {135, 2, "N 45d0' W"},
        {200, 1, "S 70d0' W"},
        {300, 3, "S 30d0'0\" E"},
        {359.9999, 1, "E"},  // rounds onto the east axis
    };
    for (const auto& c : cases) EXPECT_EQ(units::format_angle(deg(c.degrees), 4, c.auprec), c.text) << c.degrees;
}

TEST(UnitsFormatDms, StepsByPrecision) {
    struct Case { double degrees; int precision; const char* text; };
    const Case cases[] = {
        {10.25, 0, "10d"},
        {10.5, 0, "11d"},
        {45.5, 2, "45d30'"},
        {45.0 + 30.4 / 60, 1, "45d30'"},                     // to the minute
        {45.0 + 30.0 / 60 + 30.0 / 3600, 4, "45d30'30\""},
        {12.345678, 6, "12d20'44.44\""},
        {0.5 / 3600, 5, "0d0'0.5\""},
        {359.0 + 59.0 / 60 + 59.7 / 3600, 3, "0d0'0\""},    // rounds up to a full turn
        {359.9999, 0, "0d"},
    };
    for (const auto& c : cases) EXPECT_EQ(units::format_dms(c.degrees, c.precision), c.text) << c.degrees;
}

TEST(UnitsSnapFullTurn, OnlyValuesThatPrintAsTheFullTurn) {
    EXPECT_EQ(units::snap_full_turn(359.99999, 360.0, 4), 0.0);
    EXPECT_EQ(units::snap_full_turn(359.9, 360.0, 4), 359.9);
    EXPECT_EQ(units::snap_full_turn(2 * kPi - 1e-7, 2 * kPi, 4), 0.0);
    // Prints as 6.2832 like the full turn, but lies too far below it.
    EXPECT_EQ(units::snap_full_turn(2 * kPi - 1e-5, 2 * kPi, 4), 2 * kPi - 1e-5);
}

TEST(UnitsParseNumberOrFraction, PlainNumbersAndFractions) {
    struct Case { const char* word; std::optional<double> value; };
    const Case cases[] = {
        {"3/4", 0.75}, {"1.5/2", 0.75}, {"2", 2.0}, {"3 / 4", 0.75}, {"-3/4", -0.75},
        {"3/0", std::nullopt}, {"a/2", std::nullopt}, {"1/2/3", std::nullopt}, {"", std::nullopt},
        {"/2", std::nullopt}, {"1/", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_number_or_fraction(c.word), c.value) << c.word;
}

TEST(UnitsParseDistance, PlainFeetInchAndFractionForms) {
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"12.5", 12.5}, {" 1e3 ", 1000.0}, {".5", 0.5},
        {"1'6", 18.0}, {"1'-6 1/2\"", 18.5}, {"1'-6 1/2", 18.5}, {"1'6 1/2", 18.5},
        {"-1'-6", -18.0}, {"2'", 24.0}, {"-2'", -24.0}, {"1.5'", 18.0}, {"1' 6\"", 18.0}, {"1'--6", 18.0},
        {"3/4", 0.75}, {"1 3/4", 1.75}, {"-3/4", -0.75}, {"- 5", -5.0}, {"5\"\"", 5.0}, {"1  3/4\"", 1.75},
        {"", std::nullopt}, {"   ", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"--5", std::nullopt}, {"-+5", std::nullopt}, {"3/0", std::nullopt}, {"1 2 3", std::nullopt},
        {"1-3/4", std::nullopt}, {"1 -3/4", std::nullopt}, {"1 3", std::nullopt}, {"\"", std::nullopt},
        {"1'x", std::nullopt}, {"x'6", std::nullopt}, {"'6", std::nullopt}, {"1e308'", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(units::parse_distance(c.text), c.value) << c.text;
}

TEST(UnitsParseDms, DegreesMinutesSeconds) {
    struct Case { const char* text; std::optional<double> degrees; };
    const Case cases[] = {
        {"45d30'", 45.5}, {"45d30'36\"", 45.51}, {"-10d30'", -10.5}, {"12.5", 12.5}, {"45d", 45.0},
        {"45d30'15", 45.0 + 30.0 / 60 + 15.0 / 3600}, {"-10d5'", -(10.0 + 5.0 / 60)},
        {" 45 d 30 ' 36 \" ", 45.51}, {"45d'36", 45.01}, {"45d60'", 46.0},
        {"10d61'", std::nullopt}, {"10d30'61", std::nullopt}, {"45d-5'", std::nullopt},
        {"", std::nullopt}, {"d30'", std::nullopt}, {"45x", std::nullopt}, {"45d30'x", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = units::parse_dms(c.text);
        ASSERT_EQ(got.has_value(), c.degrees.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.degrees, 1e-12) << c.text;
        }
    }
}

TEST(UnitsParseAngle, UnitsCompassAndBearings) {
    struct Case { const char* text; std::int64_t aunits; std::optional<double> radians; bool direction; };
    const Case cases[] = {
        {"45", 0, kPi / 4, false},
        {"45", 1, kPi / 4, false},
        {"45", 4, kPi / 4, false},
        {"100", 2, kPi / 2, false},        // grads in a grads drawing
        {"1", 3, 1.0, false},              // radians in a radians drawing
        {"50g", 3, kPi / 4, false},        // a unit suffix wins over the drawing's unit
        {"50 G", 0, kPi / 4, false},
        {"400g", 0, 2 * kPi, false},       // no reduction
        {"0.7854r", 0, 0.7854, false},
        {"45d30'", 2, deg(45.5), false},
        {"-10d", 0, deg(-10), false},
        {"45D", 0, kPi / 4, false},
        {"e", 0, 0.0, true},
        {"N", 3, kPi / 2, true},
        {"w", 0, kPi, true},
        {"s", 0, 3 * kPi / 2, true},
        {"N45d0'0\"E", 0, kPi / 4, true},
        {"n 45d e", 0, kPi / 4, true},
        {"n45w", 0, deg(135), true},
        {"s45e", 0, deg(315), true},
        {"s45w", 0, deg(225), true},
        {"s0w", 0, deg(270), true},
        {"n90e", 0, 0.0, true},
        {"n100e", 0, std::nullopt, false},  // bearing out of range, and no angle otherwise
        {"", 0, std::nullopt, false},
        {"abc", 0, std::nullopt, false},
        {"g", 0, std::nullopt, false},
        {"xg", 0, std::nullopt, false},
        {"1e400", 0, std::nullopt, false},
        {"nan", 0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto got = units::parse_angle(c.text, c.aunits);
        ASSERT_EQ(got.has_value(), c.radians.has_value()) << c.text;
        if (!got) continue;
        EXPECT_NEAR(got->radians, *c.radians, 1e-12) << c.text;
        EXPECT_EQ(got->is_direction, c.direction) << c.text;
    }
}

TEST(UnitsReadAngleText, AppliesAngleBaseAndDirectionUnlessOverridden) {
    const units::AngleSettings plain{0, 0.0, false};
    const units::AngleSettings clockwise{0, 0.0, true};
    const units::AngleSettings north_base{0, kPi / 2, false};
    const units::AngleSettings radians_cw{3, kPi / 2, true};
    struct Case { units::AngleSettings settings; const char* text; std::optional<double> radians; };
    const Case cases[] = {
        {plain, "90", kPi / 2},
        {plain, " 45 ", kPi / 4},
        {clockwise, "90", -kPi / 2},
        {north_base, "90", kPi},
        {radians_cw, "<<90", kPi / 2},   // decimal degrees, as typed
        {radians_cw, "<<<1", 1.0},       // the drawing's unit, as typed
        {radians_cw, "1", kPi / 2 - 1.0},
        {plain, "<<n", std::nullopt},    // no compass letters after "<<"
        {plain, "<<<n", kPi / 2},
        {north_base, "e", 0.0},          // a compass direction is absolute
        {north_base, "n45e", kPi / 4},
        {plain, "", std::nullopt},
        {plain, "<<", std::nullopt},
        {plain, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = units::read_angle_text(c.settings, c.text);
        ASSERT_EQ(got.has_value(), c.radians.has_value()) << c.text;
        if (got) {
            EXPECT_NEAR(*got, *c.radians, 1e-12) << c.text;
        }
    }
}

TEST(UnitsAngleSettings, FromDocumentHeader) {
    doc::Header header;
    EXPECT_EQ(units::AngleSettings::from_document(header), (units::AngleSettings{0, 0.0, false}));
    header.set("AUNITS", doc::HeaderValue::Int{3});
    header.set("ANGBASE", doc::HeaderValue::Text{" 0.5 "});
    header.set("ANGDIR", doc::HeaderValue::Int{1});
    EXPECT_EQ(units::AngleSettings::from_document(header), (units::AngleSettings{3, 0.5, true}));
    header.set("ANGBASE", doc::HeaderValue::Real{kInf});
    header.set("ANGDIR", doc::HeaderValue::Int{0});
    EXPECT_EQ(units::AngleSettings::from_document(header), (units::AngleSettings{3, 0.0, false}));
}

TEST(UnitsRoundTrip, FormattedDistancesReadBack) {
    const double values[] = {0.0, 1.0, 14.5, -18.5, 123.25, 0.015625, -1000.75, 7.0 / 256};
    for (std::int64_t lunits = 1; lunits <= 5; ++lunits)
        for (double v : values) {
            auto text = units::format_distance(v, lunits, 8);
            auto back = units::parse_distance(text);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_DOUBLE_EQ(*back, v) << text;
        }
}

TEST(UnitsRoundTrip, FormattedAnglesReadBack) {
    const double degrees[] = {0.0, 30.0, 45.5, 90.0, 123.25, 200.0, 300.0, 359.5};
    for (std::int64_t aunits = 0; aunits <= 4; ++aunits)
        for (double d : degrees) {
            auto text = units::format_angle(deg(d), aunits, 8);
            auto back = units::parse_angle(text, aunits);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_NEAR(back->radians, deg(d), 1e-8) << text;
            EXPECT_EQ(back->is_direction, aunits == 4) << text;
        }
}

}  // namespace
}  // namespace plandrix::engine
