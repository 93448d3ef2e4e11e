#pragma once
// DXF groups and values: the vocabulary every DXF reader and writer works in.
// A file is a flat sequence of groups, an integer code followed by one value
// whose type the code decides.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plandrix::dxf {

// The value type a group code calls for. The three integer types differ only in
// how they are read and written; in memory they are all one `Int`.
enum class ValueType : std::uint8_t { Text, Real, Int16, Int32, Int64, Bool, Binary };

ValueType value_type(std::int32_t code);

// Hexadecimal digits, two per byte, high nibble first (chunk data of codes
// 310-319 and 1004), kept as digits rather than bytes.
struct BinaryHex {
  std::string hex;
  bool operator==(const BinaryHex&) const = default;
};

// One group value. Alternatives in order: Text, Real, Int, Bool, Binary.
class Value {
 public:
  using Variant = std::variant<std::string, double, std::int64_t, bool, BinaryHex>;

  Value() : v_(std::string{}) {}
  Value(Variant v) : v_(std::move(v)) {}

  static Value text(std::string s) { return Value(Variant(std::in_place_index<0>, std::move(s))); }
  static Value real(double d) { return Value(Variant(std::in_place_index<1>, d)); }
  static Value integer(std::int64_t i) { return Value(Variant(std::in_place_index<2>, i)); }
  static Value boolean(bool b) { return Value(Variant(std::in_place_index<3>, b)); }
  static Value binary(std::string hex) { return Value(Variant(std::in_place_index<4>, BinaryHex{std::move(hex)})); }

  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }

  bool is_text() const { return v_.index() == 0; }
  bool is_real() const { return v_.index() == 1; }
  bool is_int() const { return v_.index() == 2; }
  bool is_bool() const { return v_.index() == 3; }
  bool is_binary() const { return v_.index() == 4; }

  // The text of a Text value, or nullptr for any other alternative.
  const std::string* text_if() const { return std::get_if<0>(&v_); }
  // The text a Text or Binary value holds, empty for the numeric ones; no copy.
  std::string_view raw_text() const;

  // Conversions; each has a defined result for every value.
  std::string to_text() const;
  std::int64_t as_int() const;
  double as_real() const;

  bool operator==(const Value&) const = default;

 private:
  Variant v_;
};

struct Group {
  std::int32_t code = 0;
  Value value;

  Group() = default;
  Group(std::int32_t c, Value v) : code(c), value(std::move(v)) {}
  bool operator==(const Group&) const = default;
};

// A record: the text of a code-0 group (untrimmed, case kept) and the groups
// that follow it up to the next code-0 group.
struct Record {
  std::string record_type;
  std::vector<Group> groups;
  bool operator==(const Record&) const = default;
};

// Text forms of numbers.
std::string format_real(double x);
std::string format_int(std::int64_t v);

// Unicode white space trimmed from both ends of UTF-8 text.
std::string_view trim(std::string_view s);
// ASCII white space (tab, LF, FF, CR, space) trimmed from both ends.
std::string_view ascii_trim(std::string_view s);
bool is_hex_digit(char c);
// Only trailing white space removed.
std::string_view trim_end(std::string_view s);
// Strict number texts (no surrounding white space accepted).
bool parse_int_text(std::string_view s, std::int64_t& out);
bool parse_real_text(std::string_view s, double& out);
// A finite real truncated toward zero and saturated to 64 bits.
std::int64_t real_to_int(double d);
// Lenient readings of a text as used by the conversions: trimmed, then parsed.
std::int64_t text_as_int(std::string_view s);
double text_as_real(std::string_view s);

std::vector<Record> split_records(std::span<const Group> groups);

}  // namespace plandrix::dxf
