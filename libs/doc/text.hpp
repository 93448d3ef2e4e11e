#pragma once

// Small text helpers shared by every reader of names and numbers: trimming of
// Unicode white space, ASCII case folding, strict number reading and the
// shortest round-trip text of a real.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plandrix::doc::text {

// Removes leading and trailing characters of the Unicode White_Space set
// from UTF-8 text.
std::string_view trim(std::string_view s);

// ASCII case folding: only the letters A to Z / a to z change.
std::string ascii_upper(std::string_view s);
std::string ascii_lower(std::string_view s);
bool iequals(std::string_view a, std::string_view b);

// An optional single sign followed by ASCII digits only; overflow is refused.
// The text is not trimmed: callers trim where their rule says so.
std::optional<std::int64_t> parse_i64(std::string_view s);
// ASCII digits only, no sign; overflow is refused.
std::optional<std::uint64_t> parse_u64(std::string_view s);

// The decimal floating-point syntax (optional sign, digits with an optional
// point, optional exponent) plus "inf", "infinity" and "nan" in any case.
// Anything else, including surrounding blanks, fails.
std::optional<double> parse_f64(std::string_view s);

// The shortest text that reads back to exactly the same double ("1", "0.1",
// "1e+300"); infinities and not-a-number as "inf", "-inf" and "nan".
std::string format_f64(double v);

}  // namespace plandrix::doc::text
