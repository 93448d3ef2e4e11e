#include "render/dim/measurement_text.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

// Decimal units, 2 decimals, no zero suppression, "." and tolScale 1.
doc::DimStyle base_style() {
    doc::DimStyle s;
    s.decimals = 2;
    s.tol_decimals = 2;
    s.alt_decimals = 2;
    return s;
}

TEST(MeasurementText, StyleAndOverrideToText) {
    struct Case {
        const char* name;
        double value;
        std::function<void(doc::DimStyle&, doc::Dimension&)> set;
        std::string prefix;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", 12.5, [](auto&, auto&) {}, "", "12.50"},
        {"prefix", 5.0, [](auto&, auto&) {}, "R", "R5.00"},
        {"post with marker", 12.5, [](auto& s, auto&) { s.post = "<> mm"; }, "", "12.50 mm"},
        {"post without marker follows", 12.5, [](auto& s, auto&) { s.post = "mm"; }, "", "12.50mm"},
        {"linear factor", 12.5, [](auto& s, auto&) { s.linear_factor = 2.0; }, "", "25.00"},
        {"limits stack, no prefix", 10.0,
         [](auto& s, auto&) {
             s.limits = true;
             s.tol_plus = 0.1;
             s.tol_minus = 0.2;
         },
         "R", "{\\H1.4286x;\\S10.10^9.80;}"},
        {"tolerance ignored under limits", 10.0,
         [](auto& s, auto&) {
             s.limits = true;
             s.tolerance = true;
             s.tol_plus = 0.1;
             s.tol_minus = 0.2;
         },
         "", "{\\H1.4286x;\\S10.10^9.80;}"},
        {"symmetric tolerance repeats the suffix", 12.5,
         [](auto& s, auto&) {
             s.post = "<> mm";
             s.tolerance = true;
             s.tol_plus = 0.05;
             s.tol_minus = 0.05;
         },
         "", "12.50 mm%%p0.05 mm"},
        {"deviation with alignment", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = 0.05;
             s.tol_minus = 0.02;
             s.tol_just = 0;
         },
         "", "12.50{\\H1.4286x;\\A0;\\S+0.05^-0.02;}"},
        {"deviation, tolJust 1 has no alignment", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = 0.05;
             s.tol_minus = 0.02;
         },
         "", "12.50{\\H1.4286x;\\S+0.05^-0.02;}"},
        {"deviation, tolJust above 2 aligns as 2", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = 0.05;
             s.tol_minus = 0.02;
             s.tol_just = 7;
         },
         "", "12.50{\\H1.4286x;\\A2;\\S+0.05^-0.02;}"},
        {"negative lower value reads plus", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = 0.05;
             s.tol_minus = -0.02;
         },
         "", "12.50{\\H1.4286x;\\S+0.05^+0.02;}"},
        {"zero upper value has no sign", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = 0.0;
             s.tol_minus = 0.02;
         },
         "", "12.50{\\H1.4286x;\\S0.00^-0.02;}"},
        {"negative upper value keeps its own sign", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = -0.05;
             s.tol_minus = 0.1;
         },
         "", "12.50{\\H1.4286x;\\S-0.05^-0.10;}"},
        {"tolScale 0.7 is height 1", 12.5,
         [](auto& s, auto&) {
             s.tolerance = true;
             s.tol_plus = 0.05;
             s.tol_minus = 0.02;
             s.tol_scale = 0.7;
         },
         "", "12.50{\\H1x;\\S+0.05^-0.02;}"},
        {"alternate units", 1.0,
         [](auto& s, auto&) {
             s.alt = true;
             s.alt_factor = 25.4;
         },
         "", "1.00 [25.40]"},
        {"alternate with post and linear factor", 1.0,
         [](auto& s, auto&) {
             s.alt = true;
             s.alt_factor = 25.4;
             s.alt_post = "<>mm";
             s.linear_factor = 2.0;
         },
         "", "2.00 [50.80mm]"},
        {"alternate architectural is not stacked", 1.5,
         [](auto& s, auto&) {
             s.alt = true;
             s.alt_factor = 1.0;
             s.alt_unit = 7;
             s.alt_decimals = 2;
         },
         "", "1.50 [1 1/2]"},
        {"override keeps words after the value", 12.5, [](auto&, auto& d) { d.text = "<> TYP"; }, "",
         "12.50 TYP"},
        {"override with two markers", 12.5, [](auto&, auto& d) { d.text = "<>/<>"; }, "", "12.50/12.50"},
        {"blank override suppresses", 12.5, [](auto&, auto& d) { d.text = " "; }, "", ""},
        {"override without marker replaces", 12.5, [](auto&, auto& d) { d.text = "FIT"; }, "", "FIT"},
        {"inspection label and rate", 12.5,
         [](auto&, auto& d) { d.marks.inspect = doc::Inspection{0, "A", "100%"}; }, "", "A  12.50  100%"},
        {"inspection without label", 12.5,
         [](auto&, auto& d) { d.marks.inspect = doc::Inspection{0, "", "100%"}; }, "", "12.50  100%"},
    };
    for (const Case& c : cases) {
        doc::DimStyle s = base_style();
        doc::Dimension d;
        c.set(s, d);
        EXPECT_EQ(measurement_text(c.value, d, s, c.prefix), c.expected) << c.name;
    }
}

TEST(MeasurementText, TextsAreCutAtACharacterBoundary) {
    // 65,535 bytes then a two-byte character: it does not fit whole.
    const std::string long_post = "<>" + std::string(65'534, 'a') + "\xC3\xA9";
    const std::string out = apply_post(long_post, "1");
    EXPECT_EQ(out.size(), 65'535u);
    EXPECT_EQ(out.back(), 'a');
    // Without a marker the value comes first, then as much post as fits.
    const std::string tail = apply_post(std::string(70'000, 'b'), "12.50");
    EXPECT_EQ(tail.size(), kMaxDimensionTextBytes);
    EXPECT_TRUE(tail.starts_with("12.50b"));
    // Markers that overlap runs of "<" are found from the left.
    EXPECT_EQ(replace_measurement_marker(std::string(40'000, '<') + "><>", "x").size(),
              39'999u + 1u + 1u);
}

TEST(MeasurementText, SignedDeviation) {
    EXPECT_EQ(signed_deviation("0.05", '+'), "+0.05");
    EXPECT_EQ(signed_deviation("0,00", '+'), "0,00");
    EXPECT_EQ(signed_deviation("", '-'), "");
    EXPECT_EQ(signed_deviation("-0.05", '+'), "-0.05");
}

}  // namespace
}  // namespace plandrix::render
