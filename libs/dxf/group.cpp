#include "dxf/group.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace plandrix::dxf {

ValueType value_type(std::int32_t code) {
  const auto c = static_cast<std::uint32_t>(code);
  if (c <= 9) return ValueType::Text;
  if (c <= 59) return ValueType::Real;
  if (c <= 79) return c >= 60 ? ValueType::Int16 : ValueType::Text;
  if (c >= 90 && c <= 99) return ValueType::Int32;
  if (c >= 100 && c <= 109) return ValueType::Text;
  if (c >= 110 && c <= 149) return ValueType::Real;
  if (c >= 160 && c <= 169) return ValueType::Int64;
  if (c >= 170 && c <= 179) return ValueType::Int16;
  if (c >= 210 && c <= 239) return ValueType::Real;
  if (c >= 270 && c <= 289) return ValueType::Int16;
  if (c >= 290 && c <= 299) return ValueType::Bool;
  if (c >= 300 && c <= 309) return ValueType::Text;
  if (c >= 310 && c <= 319) return ValueType::Binary;
  if (c >= 320 && c <= 369) return ValueType::Text;
  if (c >= 370 && c <= 389) return ValueType::Int16;
  if (c >= 390 && c <= 399) return ValueType::Text;
  if (c >= 400 && c <= 409) return ValueType::Int16;
  if (c >= 410 && c <= 419) return ValueType::Text;
  if (c >= 420 && c <= 429) return ValueType::Int32;
  if (c >= 430 && c <= 439) return ValueType::Text;
  if (c >= 440 && c <= 459) return ValueType::Int32;
  if (c >= 460 && c <= 469) return ValueType::Real;
  if (c >= 470 && c <= 481) return ValueType::Text;
  if (c == 1004) return ValueType::Binary;
  if (c >= 1010 && c <= 1059) return ValueType::Real;
  if (c >= 1060 && c <= 1070) return ValueType::Int16;
  if (c == 1071) return ValueType::Int32;
  return ValueType::Text;
}

namespace {

// Length of the Unicode white-space character starting at s[i], or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if ((b >= 0x09 && b <= 0x0D) || b == 0x20) return 1;
  auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;
  if (b == 0xE2 && at(1) == 0x80) {
    const auto c = at(2);
    if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;
  }
  if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
  if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
  return 0;
}

// Length of the white-space character that ends s at `end`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    const std::size_t start = end - len;
    if (len > 1 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) continue;
    if (space_at(s, start) == len) return len;
    if (len == 1 && static_cast<unsigned char>(s[start]) < 0x80) return 0;
  }
  return 0;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view ascii_trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    const std::size_t n = space_before(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t n = space_at(s, i);
    if (n == 0) break;
    i += n;
  }
  return trim_end(s.substr(i));
}

bool parse_int_text(std::string_view s, std::int64_t& out) {
  if (s.empty()) return false;
  bool neg = false;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  std::uint64_t mag = 0;
  const std::uint64_t bound = neg ? (1ull << 63) : (1ull << 63) - 1;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    const std::uint64_t d = static_cast<std::uint64_t>(s[i] - '0');
    if (mag > (bound - d) / 10) return false;
    mag = mag * 10 + d;
  }
  out = neg ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
  return true;
}

bool parse_real_text(std::string_view s, double& out) {
  if (s.empty()) return false;
  bool neg = false;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  const std::string_view body = s.substr(i);
  if (equals_nocase(body, "inf") || equals_nocase(body, "infinity")) {
    out = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (equals_nocase(body, "nan")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Mantissa: digits [. digits] or . digits; then an optional exponent.
  std::size_t j = 0, digits = 0;
  while (j < body.size() && is_digit(body[j])) ++j, ++digits;
  if (j < body.size() && body[j] == '.') {
    ++j;
    while (j < body.size() && is_digit(body[j])) ++j, ++digits;
  }
  if (digits == 0) return false;
  if (j < body.size() && (body[j] == 'e' || body[j] == 'E')) {
    ++j;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    std::size_t ed = 0;
    while (j < body.size() && is_digit(body[j])) ++j, ++ed;
    if (ed == 0) return false;
  }
  if (j != body.size()) return false;
  double v = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow becomes infinity, underflow the nearest (zero); strtod knows which.
    const std::string copy(body);
    v = std::strtod(copy.c_str(), nullptr);
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return false;
  }
  out = neg ? -v : v;
  return true;
}

std::int64_t real_to_int(double d) {
  if (!std::isfinite(d)) return 0;
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

std::int64_t text_as_int(std::string_view s) {
  s = trim(s);
  std::int64_t i = 0;
  if (parse_int_text(s, i)) return i;
  double d = 0;
  if (parse_real_text(s, d) && std::isfinite(d)) return real_to_int(d);
  return 0;
}

double text_as_real(std::string_view s) {
  double d = 0;
  if (parse_real_text(trim(s), d) && std::isfinite(d)) return d;
  return 0.0;
}

std::string format_real(double x) {
  if (!std::isfinite(x)) return "0.0";
  // Shortest round-trip digits in scientific form, then laid out positionally.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const auto epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits.push_back(c);
  int exp = 0;
  std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
  // digits d1 d2 ... dn with value d1.d2...dn × 10^exp
  const int n = static_cast<int>(digits.size());
  if (exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  } else if (exp + 1 >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(exp + 1 - n), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(exp + 1));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(exp + 1));
  }
  return out;
}

std::string format_int(std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string_view Value::raw_text() const {
  if (const auto* s = std::get_if<0>(&v_)) return *s;
  if (const auto* b = std::get_if<4>(&v_)) return b->hex;
  return {};
}

std::string Value::to_text() const {
  switch (v_.index()) {
    case 0: return std::get<0>(v_);
    case 1: return format_real(std::get<1>(v_));
    case 2: return format_int(std::get<2>(v_));
    case 3: return std::get<3>(v_) ? "1" : "0";
    default: return std::get<4>(v_).hex;
  }
}

std::int64_t Value::as_int() const {
  switch (v_.index()) {
    case 0: return text_as_int(std::get<0>(v_));
    case 1: return real_to_int(std::get<1>(v_));
    case 2: return std::get<2>(v_);
    case 3: return std::get<3>(v_) ? 1 : 0;
    default: return 0;
  }
}

double Value::as_real() const {
  switch (v_.index()) {
    case 0: return text_as_real(std::get<0>(v_));
    case 1: {
      const double d = std::get<1>(v_);
      return std::isfinite(d) ? d : 0.0;
    }
    case 2: return static_cast<double>(std::get<2>(v_));
    case 3: return std::get<3>(v_) ? 1.0 : 0.0;
    default: return 0.0;
  }
}

std::vector<Record> split_records(std::span<const Group> groups) {
  std::vector<Record> out;
  for (const Group& g : groups) {
    if (g.code == 0) {
      out.push_back(Record{g.value.to_text(), {}});
    } else if (!out.empty()) {
      out.back().groups.push_back(g);
    }
  }
  return out;
}

}  // namespace plandrix::dxf
