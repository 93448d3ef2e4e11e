#include "doc/text.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "doc/handle.hpp"

namespace plandrix::doc {
namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(text::trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(text::trim("\u00A0\u3000x\u2009"), "x");
    EXPECT_EQ(text::trim("\u200Bx"), "\u200Bx");  // zero-width space is not white space
    EXPECT_EQ(text::trim("   "), "");
    EXPECT_EQ(text::trim("\xff "), "\xff");  // malformed bytes stay
}

TEST(Text, ParseIntegerIsStrict) {
    struct Case { const char* in; std::optional<std::int64_t> out; };
    const Case cases[] = {
        {"+7", 7}, {"-12", -12}, {"0", 0}, {"007", 7},
        {"+", std::nullopt}, {"", std::nullopt}, {"12a", std::nullopt}, {"3.0", std::nullopt},
        {" 1", std::nullopt}, {"--1", std::nullopt},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775809", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(text::parse_i64(c.in), c.out) << c.in;
}

TEST(Text, ParseRealAcceptsDecimalSyntaxAndSpecialWords) {
    EXPECT_EQ(text::parse_f64("2.5"), 2.5);
    EXPECT_EQ(text::parse_f64("1e3"), 1000.0);
    EXPECT_EQ(text::parse_f64("-.5"), -0.5);
    EXPECT_EQ(text::parse_f64("+4."), 4.0);
    EXPECT_EQ(text::parse_f64("1E-2"), 0.01);
    EXPECT_TRUE(std::isinf(*text::parse_f64("Infinity")));
    EXPECT_TRUE(std::isinf(*text::parse_f64("-inf")));
    EXPECT_TRUE(std::isnan(*text::parse_f64("NaN")));
    EXPECT_TRUE(std::isinf(*text::parse_f64("1e999")));
    for (const char* bad : {"", " 1", "1 ", "abc", "1,5", "0x10", ".", "e5", "1e", "+-1"})
        EXPECT_FALSE(text::parse_f64(bad).has_value()) << bad;
}

TEST(Text, FormatRealIsShortestRoundTrip) {
    EXPECT_EQ(text::format_f64(1.0), "1");
    EXPECT_EQ(text::format_f64(0.1), "0.1");
    EXPECT_EQ(text::format_f64(-2.5), "-2.5");
    for (double v : {0.1 + 0.2, 1e-300, 123456789.123, 1.0 / 3.0})
        EXPECT_EQ(*text::parse_f64(text::format_f64(v)), v);
}

TEST(Text, FormatRealFixedHasNoExponent) {
    EXPECT_EQ(text::format_f64_fixed(2.0), "2");
    EXPECT_EQ(text::format_f64_fixed(-0.5), "-0.5");
    EXPECT_EQ(text::format_f64_fixed(1e21), "1000000000000000000000");
    EXPECT_EQ(text::format_f64_fixed(1.5e-7), "0.00000015");
    EXPECT_EQ(text::format_f64_fixed(std::numeric_limits<double>::infinity()), "inf");
    for (double v : {0.1 + 0.2, 1e-300, 1.7976931348623157e308, -4.9e-324, 123456789.123})
        EXPECT_EQ(*text::parse_f64(text::format_f64_fixed(v)), v);
}

TEST(Handle, ParseHex) {
    struct Case { const char* in; std::optional<std::uint64_t> out; };
    const Case cases[] = {
        {" 1F ", 31}, {"ff", 255}, {"", std::nullopt}, {"   ", std::nullopt},
        {"0x1F", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt}, {"1 2", std::nullopt},
        {"00000000000000001", 1}, {"10000000000000000", std::nullopt},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
    };
    for (const auto& c : cases) EXPECT_EQ(Handle::parse_hex(c.in), c.out) << c.in;
}

TEST(Handle, TextForms) {
    EXPECT_EQ(Handle{255}.to_hex(), "FF");
    EXPECT_EQ(Handle{0}.to_hex(), "0");
    EXPECT_EQ(Handle{255}.diagnostic(), "Handle(255)");
}

}  // namespace
}  // namespace plandrix::doc
