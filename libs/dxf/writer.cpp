#include "dxf/writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dxf/tag_reader.hpp"

namespace plandrix::dxf {

namespace {

constexpr auto is_hex = is_hex_digit;

// The hexadecimal digits of a value's text, others dropped, padded to even.
std::string hex_digits(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 1);
  for (char c : s)
    if (is_hex(c)) out.push_back(c);
  if (out.size() % 2) out.push_back('0');
  return out;
}

void append_code_line(std::string& out, std::int32_t code) {
  const std::string c = format_int(code);
  if (c.size() < 3) out.append(3 - c.size(), ' ');
  out += c;
  out += "\r\n";
}

void append_escape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto unit = [&](std::uint32_t u) {
    out += "\\U+";
    for (int s = 12; s >= 0; s -= 4) out.push_back(kHex[(u >> s) & 15]);
  };
  if (c > 0xFFFF) {
    const std::uint32_t v = c - 0x10000;
    unit(0xD800 + (v >> 10));
    unit(0xDC00 + (v & 0x3FF));
  } else {
    unit(c);
  }
}

// Next UTF-8 character of valid text; invalid bytes read as U+FFFD.
char32_t next_char(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (b >= 0x80 && b < 0xC0) len = 1;
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  if (len == 1 && b >= 0x80) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

bool escape_follows(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && (s[i] == 'U' || s[i] == 'M') && s[i + 1] == '+';
}

template <class T>
void put_le(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

}  // namespace

void encode_text(std::string_view text, const codepage::WriterEncoding& enc, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = next_char(text, i);
    if (c == '\n' || c == '\r') {
      out.push_back(' ');
    } else if (c == '\\' && escape_follows(text, i)) {
      out += "\\U+005C";
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (std::holds_alternative<codepage::Utf8>(enc)) {
      codepage::append_utf8(out, c);
    } else if (std::holds_alternative<codepage::AsciiEscaped>(enc)) {
      append_escape(out, c);
    } else {
      const codepage::CodepageChoice choice =
          std::holds_alternative<Whatwg>(enc) ? codepage::CodepageChoice(std::get<Whatwg>(enc))
                                              : codepage::CodepageChoice(std::get<IbmTable>(enc));
      const std::size_t mark = out.size();
      if (codepage::encode_char(c, choice, out)) {
        // A trailing 0x5C byte before "U+"/"M+" would read as an escape's backslash.
        if (out.size() - mark >= 2 && out.back() == '\\' && escape_follows(text, i)) {
          out.resize(mark);
          append_escape(out, c);
        }
      } else {
        append_escape(out, c);
      }
    }
  }
}

std::string write_text_into(std::span<const Group> groups, const codepage::WriterEncoding& enc) {
  std::string out;
  out.reserve(groups.size() * 16);
  for (const Group& g : groups) {
    append_code_line(out, g.code);
    const auto& v = g.value.variant();
    switch (v.index()) {
      case 0: encode_text(std::get<0>(v), enc, out); break;
      case 1: out += format_real(std::get<1>(v)); break;
      case 2: out += format_int(std::get<2>(v)); break;
      case 3: out += std::get<3>(v) ? "1" : "0"; break;
      default: {
        const std::string hex = hex_digits(std::get<4>(v).hex);
        for (std::size_t at = 0; at < hex.size() || at == 0; at += 254) {
          if (at > 0) {
            out += "\r\n";
            append_code_line(out, g.code);
          }
          out.append(hex, at, 254);
          if (hex.empty()) break;
        }
        break;
      }
    }
    out += "\r\n";
  }
  return out;
}

std::string write_text(std::span<const Group> groups, bool utf8) {
  return utf8 ? write_text_into(groups, codepage::Utf8{}) : write_text_into(groups, codepage::AsciiEscaped{});
}

std::string write_text_codepage(std::span<const Group> groups, std::string_view codepage_name) {
  std::string out = write_text_into(groups, codepage::for_name(codepage_name));
  const bool ascii = std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !codepage::valid_utf8(out)) return out;
  return write_text_into(groups, codepage::AsciiEscaped{});
}

std::string write_binary(std::span<const Group> groups, const codepage::WriterEncoding& enc) {
  std::string out;
  out.reserve(22 + 12 * groups.size());
  const auto s = binary_sentinel();
  out.append(reinterpret_cast<const char*>(s.data()), s.size());
  for (const Group& g : groups) {
    if (g.code < -32768 || g.code > 32767) continue;
    const auto code = static_cast<std::int16_t>(g.code);
    const ValueType t = value_type(g.code);
    if (t == ValueType::Binary) {
      const std::string hex = hex_digits(g.value.to_text());
      std::string bytes;
      for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        bytes.push_back(static_cast<char>(nib(hex[k]) * 16 + nib(hex[k + 1])));
      }
      std::size_t at = 0;
      do {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        put_le(out, code);
        out.push_back(static_cast<char>(n));
        out.append(bytes, at, n);
        at += n;
      } while (at < bytes.size());
      continue;
    }
    put_le(out, code);
    switch (t) {
      case ValueType::Text: {
        std::string enc_text;
        encode_text(g.value.to_text(), enc, enc_text);
        std::erase(enc_text, '\0');
        out += enc_text;
        out.push_back('\0');
        break;
      }
      case ValueType::Real: put_le(out, g.value.as_real()); break;
      case ValueType::Int16: {
        const std::int64_t v = g.value.as_int();
        const auto w = (v >= 0 && v <= 65535) ? static_cast<std::int16_t>(static_cast<std::uint16_t>(v))
                                              : static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
        put_le(out, w);
        break;
      }
      case ValueType::Int32: {
        const std::int64_t v = g.value.as_int();
        const auto w = (v >= 0 && v <= 4294967295LL)
                           ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
                           : static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        put_le(out, w);
        break;
      }
      case ValueType::Int64: put_le(out, g.value.as_int()); break;
      case ValueType::Bool: out.push_back(g.value.as_int() != 0 ? 1 : 0); break;
      default: break;
    }
  }
  return out;
}

}  // namespace plandrix::dxf
