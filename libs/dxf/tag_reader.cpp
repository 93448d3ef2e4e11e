#include "dxf/tag_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dxf/codepage.hpp"

namespace plandrix::dxf {

namespace {

constexpr std::uint64_t kDefaultMaxTags = 100000000;

constexpr std::uint8_t kSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                        'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0x00};


// Splits text into lines at CR LF, lone CR and lone LF; a terminator at the
// very end opens no further line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view s) : s_(s) {}
  bool next(std::size_t& start, std::size_t& len) {
    if (pos_ >= s_.size()) return false;
    const char* base = s_.data();
    const std::size_t n = s_.size();
    std::size_t i = pos_;
    while (i < n) {
      const char c = base[i];
      if (static_cast<unsigned char>(c) <= '\r' && (c == '\n' || c == '\r')) break;
      ++i;
    }
    start = pos_;
    len = i - pos_;
    if (i < n) {
      if (base[i] == '\r' && i + 1 < n && base[i + 1] == '\n') i += 2;
      else i += 1;
    }
    pos_ = i;
    ++line_;
    return true;
  }
  std::uint64_t line() const { return line_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 0;
};

bool parse_code(std::string_view s, std::int32_t& out) {
  std::int64_t v = 0;
  if (s.size() > 12 || !parse_int_text(s, v)) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// The first n characters (code points) of UTF-8 text.
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return std::string(s.substr(0, i));
}

constexpr auto is_hex = is_hex_digit;

std::int64_t clamp_int(ValueType t, std::int64_t v) {
  if (t == ValueType::Int16) return std::clamp<std::int64_t>(v, -32768, 65535);
  if (t == ValueType::Int32) return std::clamp<std::int64_t>(v, -2147483648LL, 4294967295LL);
  return v;
}

bool is_eof_text(std::string_view text) { return trim_end(text) == "EOF"; }

// Pairs of lines counted on the raw bytes, stopping after 0/EOF.
std::uint64_t precount(std::string_view bytes) {
  LineCursor lines(bytes);
  std::uint64_t count = 0;
  std::size_t start = 0, len = 0;
  while (lines.next(start, len)) {
    const std::string_view code = ascii_trim(bytes.substr(start, len));
    if (code.empty()) continue;
    std::size_t vs = 0, vl = 0;
    if (!lines.next(vs, vl)) break;
    ++count;
    if (code == "0" && ascii_trim(bytes.substr(vs, vl)) == "EOF") break;
  }
  return count;
}

ParseResult parse_text(std::string_view bytes, std::uint64_t limit) {
  const std::uint64_t counted = precount(bytes);
  if (counted > limit) return std::unexpected(DxfError{DxfError::TooLarge{counted, limit}});

  auto list = std::make_shared<GroupList>();
  try {
    std::string text = codepage::decode_ascii(bytes);
    list->set_source(std::move(text));
    list->reserve(static_cast<std::size_t>(counted));
  } catch (const std::bad_alloc&) {
    return std::unexpected(DxfError{DxfError::OutOfMemory{counted}});
  } catch (const std::length_error&) {
    return std::unexpected(DxfError{DxfError::OutOfMemory{counted}});
  }
  std::string_view text = list->source();
  std::size_t base = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") base = 3;  // U+FEFF
  LineCursor lines(text.substr(base));
  std::uint64_t groups = 0;
  std::size_t start = 0, len = 0;
  try {
    while (lines.next(start, len)) {
      const std::string_view code_text = trim(text.substr(base + start, len));
      if (code_text.empty()) continue;
      std::int32_t code = 0;
      if (!parse_code(code_text, code))
        return std::unexpected(DxfError{DxfError::BadCode{first_chars(code_text, 40), lines.line()}});
      if (!lines.next(start, len)) return std::unexpected(DxfError{DxfError::UnexpectedEof{}});
      const std::size_t off = base + start;
      const std::string_view line = text.substr(off, len);
      const ValueType t = value_type(code);
      bool eof = false;
      switch (t) {
        case ValueType::Text:
          if (has_escapes(line)) list->push_text(code, decode_escapes(line));
          else list->push_source_text(code, off, len);
          eof = code == 0 && is_eof_text(line);
          break;
        case ValueType::Real: {
          double d = 0;
          if (!parse_real_text(trim(line), d) || !std::isfinite(d)) d = 0.0;
          list->push_real(code, d);
          break;
        }
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64: {
          const std::string_view tl = trim(line);
          std::int64_t v = 0;
          if (!parse_int_text(tl, v)) {
            double d = 0;
            v = (parse_real_text(tl, d) && std::isfinite(d)) ? clamp_int(t, real_to_int(d)) : 0;
          }
          list->push_int(code, v);
          break;
        }
        case ValueType::Bool: {
          std::int64_t v = 0;
          list->push_bool(code, parse_int_text(trim(line), v) && v != 0);
          break;
        }
        case ValueType::Binary: {
          const std::string_view tl = trim(line);
          const bool clean = tl.size() % 2 == 0 && std::all_of(tl.begin(), tl.end(), is_hex);
          if (clean) {
            list->push_source_text(code, static_cast<std::size_t>(tl.data() - text.data()), tl.size());
          } else {
            std::string hex;
            for (char c : tl)
              if (is_hex(c)) hex.push_back(c);
            if (hex.size() % 2) hex.push_back('0');
            list->push_text(code, hex);
          }
          break;
        }
      }
      ++groups;
      if (groups > limit) return std::unexpected(DxfError{DxfError::TooLarge{groups, limit}});
      if (eof) break;
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(DxfError{DxfError::OutOfMemory{counted}});
  }
  if (groups == 0) return std::unexpected(DxfError{DxfError::NotDxf{}});
  list->shrink_side();
  return std::shared_ptr<const GroupList>(std::move(list));
}

template <class T>
bool read_le(std::span<const std::uint8_t> in, std::size_t& pos, T& out) {
  if (in.size() - pos < sizeof(T)) return false;
  std::memcpy(&out, in.data() + pos, sizeof(T));  // the machine is little-endian
  pos += sizeof(T);
  return true;
}

}  // namespace

std::string DxfError::message() const {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, NotDxf>) return "not a DXF file";
        else if constexpr (std::is_same_v<T, BadCode>) return fmt::format("line {}: bad group code `{}`", e.line, e.text);
        else if constexpr (std::is_same_v<T, UnexpectedEof>) return "unexpected end of file";
        else if constexpr (std::is_same_v<T, TooLarge>)
          return fmt::format(
              "drawing too large: {} DXF group codes, more than the {} Plandrix reads (set "
              "PLANDRIX_MAX_DXF_TAGS to read more)",
              e.count, e.max);
        else return fmt::format("not enough memory to read this drawing's {} DXF group codes", e.count);
      },
      kind);
}

std::span<const std::uint8_t, 22> binary_sentinel() { return std::span<const std::uint8_t, 22>(kSentinel); }

std::uint64_t max_tags() {
  const char* env = std::getenv("PLANDRIX_MAX_DXF_TAGS");
  if (env == nullptr) return kDefaultMaxTags;
  const std::string_view raw(env);
  if (!codepage::valid_utf8(raw)) return kDefaultMaxTags;
  std::string s;
  for (char c : trim(raw))
    if (c != '_') s.push_back(c);
  std::string_view d(s);
  if (!d.empty() && d[0] == '+') d.remove_prefix(1);
  if (d.empty()) return kDefaultMaxTags;
  std::uint64_t v = 0;
  for (char c : d) {
    if (c < '0' || c > '9') return kDefaultMaxTags;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10) return kDefaultMaxTags;
    v = v * 10 + digit;
  }
  return v == 0 ? kDefaultMaxTags : v;
}

bool has_escapes(std::string_view text) {
  for (std::size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i + 1)) {
    if (i + 2 < text.size() && (text[i + 1] == 'U' || text[i + 1] == 'M') && text[i + 2] == '+') return true;
  }
  return false;
}

namespace {
bool hex4(std::string_view s, std::size_t at, std::uint32_t& out) {
  if (at + 4 > s.size()) return false;
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const char c = s[at + k];
    if (!is_hex(c)) return false;
    v = v * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  out = v;
  return true;
}
}  // namespace

std::string decode_escapes(std::string_view text) {
  if (!has_escapes(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 2 < text.size() && text[i + 2] == '+') {
      std::uint32_t v = 0;
      if (text[i + 1] == 'M' && i + 3 < text.size() && hex4(text, i + 4, v)) {
        const char n = text[i + 3];
        std::optional<Whatwg> enc;
        if (n == '1') enc = Whatwg::ShiftJis;
        else if (n == '2') enc = Whatwg::Big5;
        else if (n == '3') enc = Whatwg::EucKr;
        else if (n == '5') enc = Whatwg::Gbk;
        if (enc) {
          const char two[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
          const auto dec = codepage::decode_whatwg(*enc, std::string_view(two, 2), false);
          if (dec && !dec->empty()) {
            // Exactly one character?
            const auto lead = static_cast<unsigned char>((*dec)[0]);
            const std::size_t clen = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (clen == dec->size()) {
              out += *dec;
              i += 8;
              continue;
            }
          }
        }
      } else if (text[i + 1] == 'U' && hex4(text, i + 3, v)) {
        if (v < 0xD800 || v > 0xDFFF) {
          codepage::append_utf8(out, v);
          i += 7;
          continue;
        }
        std::uint32_t lo = 0;
        if (v <= 0xDBFF && i + 13 < text.size() + 0 && text.compare(i + 7, 3, "\\U+") == 0 &&
            hex4(text, i + 10, lo) && lo >= 0xDC00 && lo <= 0xDFFF) {
          codepage::append_utf8(out, 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00));
          i += 14;
          continue;
        }
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

ParseResult parse_binary(std::span<const std::uint8_t> in, std::uint64_t limit, CodepageState& state) {
  auto list = std::make_shared<GroupList>();
  std::size_t pos = 0;
  std::uint64_t groups = 0;
  const auto eof = [] { return std::unexpected(DxfError{DxfError::UnexpectedEof{}}); };
  try {
    while (pos < in.size()) {
      std::int16_t code16 = 0;
      if (!read_le(in, pos, code16)) return eof();
      if (static_cast<std::uint16_t>(code16) == 255 && !read_le(in, pos, code16)) return eof();
      const std::int32_t code = code16;
      const ValueType t = value_type(code);
      bool is_eof = false;
      switch (t) {
        case ValueType::Text: {
          const auto* start = in.data() + pos;
          const auto* end = static_cast<const std::uint8_t*>(std::memchr(start, 0, in.size() - pos));
          if (end == nullptr) return eof();
          const std::string_view raw(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start));
          pos += raw.size() + 1;
          const std::string text = decode_escapes(codepage::decode_binary(state, code, raw));
          is_eof = code == 0 && is_eof_text(text);
          list->push_text(code, text);
          break;
        }
        case ValueType::Real: {
          double d = 0;
          if (!read_le(in, pos, d)) return eof();
          list->push_real(code, std::isfinite(d) ? d : 0.0);
          break;
        }
        case ValueType::Int16: {
          std::int16_t v = 0;
          if (!read_le(in, pos, v)) return eof();
          list->push_int(code, v);
          break;
        }
        case ValueType::Int32: {
          std::int32_t v = 0;
          if (!read_le(in, pos, v)) return eof();
          list->push_int(code, v);
          break;
        }
        case ValueType::Int64: {
          std::int64_t v = 0;
          if (!read_le(in, pos, v)) return eof();
          list->push_int(code, v);
          break;
        }
        case ValueType::Bool: {
          std::uint8_t v = 0;
          if (!read_le(in, pos, v)) return eof();
          list->push_bool(code, v != 0);
          break;
        }
        case ValueType::Binary: {
          std::uint8_t n = 0;
          if (!read_le(in, pos, n)) return eof();
          if (in.size() - pos < n) return eof();
          static constexpr char kHex[] = "0123456789ABCDEF";
          std::string hex;
          hex.reserve(2u * n);
          for (std::size_t k = 0; k < n; ++k) {
            hex.push_back(kHex[in[pos + k] >> 4]);
            hex.push_back(kHex[in[pos + k] & 15]);
          }
          pos += n;
          list->push_text(code, hex);
          break;
        }
      }
      ++groups;
      if (groups > limit) return std::unexpected(DxfError{DxfError::TooLarge{groups, limit}});
      if (is_eof) break;
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(DxfError{DxfError::OutOfMemory{groups}});
  }
  if (groups == 0) return std::unexpected(DxfError{DxfError::NotDxf{}});
  list->shrink_side();
  return std::shared_ptr<const GroupList>(std::move(list));
}

ParseResult parse(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  if (bytes.size() >= 22 && std::memcmp(bytes.data(), kSentinel, 22) == 0) {
    const auto body = bytes.subspan(22);
    CodepageState state;
    auto first = parse_binary(body, limit, state);
    if (first && state.saw_utf8 && state.saw_other) {
      CodepageState forced;
      forced.force = true;
      return parse_binary(body, limit, forced);
    }
    return first;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return parse_text(text, limit);
}

std::vector<Section> split_sections(const std::shared_ptr<const GroupList>& groups) {
  std::vector<Section> out;
  const GroupList& g = *groups;
  const std::size_t n = g.size();
  std::size_t i = 0;
  while (i < n) {
    if (g.code(i) != 0 || trim_end(g.text(i)) != "SECTION") {
      ++i;
      continue;
    }
    ++i;
    Section s;
    if (i < n && g.code(i) == 2) {
      s.name = std::string(trim_end(g.text(i)));
      ++i;
    }
    const std::size_t begin = i;
    while (i < n && !(g.code(i) == 0 && trim_end(g.text(i)) == "ENDSEC")) ++i;
    s.groups = GroupSpan(groups, begin, i);
    out.push_back(std::move(s));
    if (i < n) ++i;  // past ENDSEC
  }
  return out;
}

}  // namespace plandrix::dxf
