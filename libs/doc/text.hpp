#pragma once

// Small text helpers shared by every reader of names and numbers: trimming of
// Unicode white space, ASCII case folding, strict number reading and the
// shortest round-trip text of a real.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plandrix::doc::text {

// Removes leading and trailing characters of the Unicode White_Space set
// from UTF-8 text.
std::string_view trim(std::string_view s);

// Decodes the UTF-8 character that starts at byte `i` (< s.size()) into
// `out`; returns its length in bytes, or 0 for a malformed or cut sequence.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& out);

// The bytes as UTF-8 text: every sequence that is not valid UTF-8 (a
// stray byte, a cut, overlong or surrogate sequence) becomes one U+FFFD per
// maximal ill-formed part, as the Unicode standard recommends. Valid text
// comes back unchanged.
std::string to_valid_utf8(std::string_view bytes);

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
// The shortest text that reads back to exactly the same double, in plain
// decimal notation without exponent ("2", "-0.5", "100000000000000000000");
// infinities and not-a-number as format_f64 writes them.
std::string format_f64_fixed(double v);

// The number of characters (Unicode scalar values) of UTF-8 text; a
// malformed byte counts as one character.
std::size_t char_count(std::string_view s);
// The first `n` characters of UTF-8 text, all of it when it is shorter.
std::string_view first_chars(std::string_view s, std::size_t n);
// Full Unicode lower-casing, independent of any language ("Ä" → "ä",
// "İ" → "i̇"), for comparing names without regard to case.
std::string unicode_lower(std::string_view s);

}  // namespace plandrix::doc::text
