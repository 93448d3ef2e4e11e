#pragma once

// The digits a dimension shows for a measured length or angle: linear units
// (scientific, decimal, engineering, architectural, fractional) with
// rounding, zero suppression, separators and fraction forms; angles in
// decimal degrees, degrees-minutes-seconds, grads or radians. Pure text
// work without state.

#include <cstdint>
#include <string>
#include <string_view>

namespace plandrix::render::dim {

struct NumberFormat {
    // Empty or "." keeps the point.
    std::string separator;
    // Rounding increment; only a finite value above 0 rounds.
    double round = 0.0;
    // 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional;
    // any other value decimal.
    std::uint8_t unit = 2;
    // Decimal places, or the fraction precision (denominator 2^decimals);
    // above 8 counts as 8.
    std::uint8_t decimals = 4;
    // Low two bits: the feet-and-inches rule; 4 drops the leading zero, 8
    // trailing zeros.
    std::uint8_t zero_suppression = 0;
    // 0 horizontal stack, 1 diagonal stack, 2 not stacked.
    std::uint8_t fraction = 0;
};

// The plain text and the multiline-text form with fractions as stacks.
struct FormattedNumber {
    std::string plain;
    std::string coded;
    friend bool operator==(const FormattedNumber&, const FormattedNumber&) = default;
};

struct Fraction {
    std::string plain;
    std::string coded;
    std::int64_t whole = 0;
    // No remainder and a whole part of 0.
    bool is_zero = false;
};

FormattedNumber format_linear(double value, const NumberFormat& format);
// Only bits 4 and 8 of `zero_suppression` act here.
std::string format_decimal(double value, std::uint8_t decimals, std::uint8_t zero_suppression,
                           std::string_view separator);
// unit: 0 decimal degrees, 1 degrees-minutes-seconds, 2 grads, 3 radians.
std::string format_angle(double radians, std::uint8_t unit, std::uint8_t decimals, std::uint8_t zero_suppression,
                         std::string_view separator);
Fraction format_fraction(double value, std::uint8_t precision, std::uint8_t fraction);
FormattedNumber format_feet_inches(bool negative, std::int64_t feet, std::string_view inches_plain,
                                   std::string_view inches_coded, bool inches_zero, std::uint8_t zero_suppression);

}  // namespace plandrix::render::dim
