#include "dxf/tag_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include <tbb/parallel_for.h>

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
  explicit LineCursor(std::string_view s, std::size_t pos = 0, std::uint64_t line = 0)
      : s_(s), pos_(pos), line_(line) {}
  std::size_t pos() const { return pos_; }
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

// Where the parallel text parse may start a run: a code line found by the
// pre-count, with its line number (lines before it) and pair index.
struct Checkpoint {
  std::size_t offset;
  std::uint64_t line;
  std::uint64_t pair;
};

// The pre-count runs over pieces of about this size at once; each piece whose
// first pair starts inside it becomes one run of the parallel parse.
constexpr std::size_t kPieceBytes = 2u << 20;

// What one piece gives when its first line is read as a code line (state 0)
// or as the value line of a pair begun in the piece before (state 1).
struct PieceCount {
  std::uint64_t pairs = 0;     // pairs completed in the piece (up to 0/EOF)
  std::uint64_t lines = 0;     // lines of the piece
  int exit_state = 0;          // 1 when a code line waits for its value
  bool eof = false;            // the piece holds the 0/EOF pair
  std::optional<std::size_t> first_code;  // offset of the first code line started here
  std::uint64_t lines_before_first_code = 0;
  std::size_t last_code = 0;  // the code line still waiting when exit_state is 1
};

// Both readings of one piece (first line a code line, or a value line) in one
// walk over its lines.
std::array<PieceCount, 2> count_piece(std::string_view bytes, std::size_t begin, std::size_t end) {
  std::array<PieceCount, 2> pc;
  std::array<int, 2> state{0, 1};
  std::array<std::string_view, 2> code;
  std::array<bool, 2> done{false, false};
  LineCursor lines(bytes.substr(0, end), begin, 0);
  std::size_t start = 0, len = 0;
  while ((!done[0] || !done[1]) && lines.next(start, len)) {
    const std::string_view line = bytes.substr(start, len);
    const std::string_view trimmed = ascii_trim(line);
    for (std::size_t k = 0; k < 2; ++k) {
      if (done[k]) continue;
      PieceCount& p = pc[k];
      if (state[k] == 0) {
        if (trimmed.empty()) continue;
        if (!p.first_code) {
          p.first_code = start;
          p.lines_before_first_code = lines.line() - 1;
        }
        p.last_code = start;
        code[k] = trimmed;
        state[k] = 1;
      } else {
        ++p.pairs;
        state[k] = 0;
        if (code[k] == "0" && trimmed == "EOF") {
          p.eof = true;
          p.lines = lines.line();
          done[k] = true;
        }
      }
    }
  }
  for (std::size_t k = 0; k < 2; ++k) {
    if (!done[k]) pc[k].lines = lines.line();
    pc[k].exit_state = state[k];
  }
  return pc;
}

// Pairs of lines counted on the raw bytes, stopping after 0/EOF, and the
// checkpoints where the parallel parse may start its runs.
std::uint64_t precount(std::string_view bytes, std::vector<Checkpoint>* checkpoints) {
  // Pieces start at line starts.
  std::vector<std::size_t> starts{0};
  for (std::size_t b = kPieceBytes; b < bytes.size(); b += kPieceBytes) {
    std::size_t p = std::max(b, starts.back() + 1);
    while (p < bytes.size() && !(bytes[p - 1] == '\n' || (bytes[p - 1] == '\r' && bytes[p] != '\n'))) ++p;
    if (p >= bytes.size()) break;
    starts.push_back(p);
  }
  const std::size_t n = starts.size();
  std::vector<std::array<PieceCount, 2>> pieces(n);
  // A piece entered in state 1 has not seen the code line of its first pair,
  // so whether that pair is 0/EOF is settled below.
  tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
    const std::size_t end = i + 1 < n ? starts[i + 1] : bytes.size();
    pieces[i] = count_piece(bytes, starts[i], end);
  });
  std::uint64_t count = 0, lines = 0;
  int state = 0;
  std::optional<std::size_t> pending_code;  // offset of the code line waiting for its value
  for (std::size_t i = 0; i < n; ++i) {
    const PieceCount& pc = pieces[i][static_cast<std::size_t>(state)];
    if (state == 1 && pending_code) {
      // The pair that straddles the pieces: 0/EOF ends the count here.
      LineCursor cur(bytes, *pending_code, 0);
      std::size_t cs = 0, cl = 0, vs = 0, vl = 0;
      cur.next(cs, cl);
      if (cur.next(vs, vl) && ascii_trim(bytes.substr(cs, cl)) == "0" && ascii_trim(bytes.substr(vs, vl)) == "EOF")
        return count + 1;
    }
    if (checkpoints && pc.first_code)
      checkpoints->push_back(Checkpoint{*pc.first_code, lines + pc.lines_before_first_code, count + (state == 1 ? 1 : 0)});
    count += pc.pairs;
    if (pc.eof) return count;
    lines += pc.lines;
    if (pc.exit_state == 1) pending_code = pc.last_code;
    state = pc.exit_state;
  }
  return count;
}

// How one run of the text grammar ended.
struct RunEnd {
  std::optional<DxfError> error;
  bool eof = false;          // a 0/EOF group ended the input
  bool blank_mismatch = false;  // a code line blank only by Unicode white space
  std::size_t end_pos = 0;   // where the cursor stopped
  std::uint64_t groups = 0;
};

// The text grammar from `begin` (a code line, or any line for a whole-file
// run) until the next code line would start at or past `stop`, the input ends
// or 0/EOF is read. `limit` bounds the group count of a whole-file run.
template <class Sink>
RunEnd parse_run(std::string_view text, std::size_t begin, std::size_t stop, std::uint64_t first_line,
                 std::uint64_t limit, Sink& sink) {
  RunEnd end;
  LineCursor lines(text, begin, first_line);
  std::size_t start = 0, len = 0;
  while (lines.pos() < stop && lines.next(start, len)) {
    const std::string_view raw_code = text.substr(start, len);
    const std::string_view code_text = trim(raw_code);
    if (code_text.empty()) {
      if (!ascii_trim(raw_code).empty()) end.blank_mismatch = true;
      continue;
    }
    std::int32_t code = 0;
    if (!parse_code(code_text, code)) {
      end.error = DxfError{DxfError::BadCode{first_chars(code_text, 40), lines.line()}};
      break;
    }
    if (!lines.next(start, len)) {
      end.error = DxfError{DxfError::UnexpectedEof{}};
      break;
    }
    const std::string_view line = text.substr(start, len);
    const ValueType t = value_type(code);
    switch (t) {
      case ValueType::Text:
        if (has_escapes(line)) sink.push_text(code, decode_escapes(line));
        else sink.push_source_text(code, start, len);
        end.eof = code == 0 && is_eof_text(line);
        break;
      case ValueType::Real: {
        double d = 0;
        if (!parse_real_text(trim(line), d) || !std::isfinite(d)) d = 0.0;
        sink.push_real(code, d);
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
        sink.push_int(code, v);
        break;
      }
      case ValueType::Bool: {
        std::int64_t v = 0;
        sink.push_bool(code, parse_int_text(trim(line), v) && v != 0);
        break;
      }
      case ValueType::Binary: {
        const std::string_view tl = trim(line);
        const bool clean = tl.size() % 2 == 0 && std::all_of(tl.begin(), tl.end(), is_hex);
        if (clean) {
          sink.push_source_text(code, static_cast<std::size_t>(tl.data() - text.data()), tl.size());
        } else {
          std::string hex;
          for (char c : tl)
            if (is_hex(c)) hex.push_back(c);
          if (hex.size() % 2) hex.push_back('0');
          sink.push_text(code, hex);
        }
        break;
      }
    }
    ++end.groups;
    if (end.groups > limit) {
      end.error = DxfError{DxfError::TooLarge{end.groups, limit}};
      break;
    }
    if (end.eof) break;
  }
  end.end_pos = lines.pos();
  return end;
}

// The runs between checkpoints parsed at once, each into its own run of the
// sized list. Answers false when the grammar and the pre-count disagree on
// where pairs start (a code line blank only by Unicode white space, or a
// 0/EOF the pre-count did not see): the caller then parses the whole text in
// one run.
bool parse_runs(GroupList& list, const std::vector<Checkpoint>& cps, std::uint64_t total, std::uint64_t limit,
                std::optional<DxfError>& error) {
  const std::string_view text = list.source();
  const std::size_t runs = cps.size();
  list.resize(static_cast<std::size_t>(total));
  std::vector<GroupList::Writer> writers;
  writers.reserve(runs);
  for (std::size_t r = 0; r < runs; ++r)
    writers.push_back(list.writer(cps[r].pair, r + 1 < runs ? cps[r + 1].pair : total));
  std::vector<RunEnd> ends(runs);
  tbb::parallel_for(std::size_t{0}, runs, [&](std::size_t r) {
    const std::size_t stop = r + 1 < runs ? cps[r + 1].offset : text.size();
    ends[r] = parse_run(text, cps[r].offset, stop, cps[r].line, limit, writers[r]);
  });
  std::size_t kept = 0;
  for (std::size_t r = 0; r < runs; ++r) {
    const RunEnd& e = ends[r];
    const bool last = r + 1 == runs;
    if (e.blank_mismatch || writers[r].overflowed()) return false;
    if (e.error) {
      error = e.error;
      return true;
    }
    kept = cps[r].pair + writers[r].size();
    if (e.eof) break;
    // A run that ends anywhere but at the next checkpoint read its pairs
    // differently from the pre-count.
    if (!last && (e.end_pos != cps[r + 1].offset || kept != cps[r + 1].pair)) return false;
    if (last && kept != total) return false;
  }
  list.resize(kept);
  list.adopt(writers);
  return true;
}

ParseResult parse_text(std::string_view bytes, std::uint64_t limit) {
  std::vector<Checkpoint> checkpoints;
  const std::uint64_t counted = precount(bytes, &checkpoints);
  if (counted > limit) return std::unexpected(DxfError{DxfError::TooLarge{counted, limit}});

  auto list = std::make_shared<GroupList>();
  try {
    std::string text = codepage::decode_ascii(bytes);
    const bool same_bytes = text.size() == bytes.size();  // valid UTF-8 is taken as it is
    list->set_source(std::move(text));
    std::string_view decoded = list->source();
    if (same_bytes && checkpoints.size() > 1 && decoded.substr(0, 3) != "\xEF\xBB\xBF") {
      std::optional<DxfError> error;
      if (parse_runs(*list, checkpoints, counted, limit, error)) {
        if (error) return std::unexpected(*error);
        if (list->empty()) return std::unexpected(DxfError{DxfError::NotDxf{}});
        list->shrink_side();
        return std::shared_ptr<const GroupList>(std::move(list));
      }
      list->resize(0);
    }
    list->reserve(static_cast<std::size_t>(counted));
    const std::size_t base = decoded.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // U+FEFF
    const RunEnd end = parse_run(decoded, base, decoded.size(), 0, limit, *list);
    if (end.error) return std::unexpected(*end.error);
  } catch (const std::bad_alloc&) {
    return std::unexpected(DxfError{DxfError::OutOfMemory{counted}});
  } catch (const std::length_error&) {
    return std::unexpected(DxfError{DxfError::OutOfMemory{counted}});
  }
  if (list->empty()) return std::unexpected(DxfError{DxfError::NotDxf{}});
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
  const GroupList& g = *groups;
  const std::size_t n = g.size();
  // Only code-0 groups reading SECTION or ENDSEC can open or close a section;
  // find them at once, then walk just those.
  constexpr std::size_t kPiece = 1u << 16;
  const std::size_t pieces = (n + kPiece - 1) / kPiece;
  std::vector<std::vector<std::size_t>> found(pieces);
  tbb::parallel_for(std::size_t{0}, pieces, [&](std::size_t p) {
    for (std::size_t i = p * kPiece, end = std::min(n, (p + 1) * kPiece); i < end; ++i) {
      if (g.code(i) != 0) continue;
      const std::string_view t = trim_end(g.text(i));
      if (t == "SECTION" || t == "ENDSEC") found[p].push_back(i);
    }
  });
  std::vector<std::size_t> marks;
  for (auto& f : found) marks.insert(marks.end(), f.begin(), f.end());
  auto is_section = [&](std::size_t i) { return trim_end(g.text(i)) == "SECTION"; };

  std::vector<Section> out;
  std::size_t m = 0;
  while (m < marks.size()) {
    if (!is_section(marks[m])) {
      ++m;
      continue;
    }
    std::size_t i = marks[m] + 1;
    Section s;
    s.owner = groups;
    if (i < n && g.code(i) == 2) {
      s.name = std::string(trim_end(g.text(i)));
      ++i;
    }
    const std::size_t begin = i;
    std::size_t end = n;
    while (m < marks.size() && (marks[m] < begin || is_section(marks[m]))) ++m;
    if (m < marks.size()) end = marks[m];
    s.groups = GroupSpan(groups.get(), begin, end);
    out.push_back(std::move(s));
    if (m < marks.size()) ++m;  // past ENDSEC
  }
  return out;
}

}  // namespace plandrix::dxf
