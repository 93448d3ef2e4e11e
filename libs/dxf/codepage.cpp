#include "dxf/codepage.hpp"

#include <spdlog/spdlog.h>
#include <tbb/parallel_for.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "dxf/group.hpp"

namespace plandrix::dxf::tables {
extern const std::uint16_t kSingleByte[];
extern const std::uint16_t kJis0208[];
extern const std::size_t kJis0208Size;
extern const std::uint16_t kEucKr[];
extern const std::size_t kEucKrSize;
extern const std::uint32_t kBig5[];
extern const std::size_t kBig5Size;
extern const std::uint16_t kGb18030[];
extern const std::size_t kGb18030Size;
extern const std::uint32_t kGb18030Ranges[];
extern const std::size_t kGb18030RangesSize;
}  // namespace plandrix::dxf::tables

namespace plandrix::dxf::codepage {

namespace {

// Bytes 0x80-0xFF of IBM code pages 437, 850 and 852 as published.
constexpr std::uint16_t kIbm[3][128] = {
    {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
     0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
     0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
     0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
     0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
     0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
     0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
     0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
     0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
     0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
     0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0},
    {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
     0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
     0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
     0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
     0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
     0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
     0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
     0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
     0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
     0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
     0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0},
    {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151,
     0x00EE, 0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
     0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
     0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
     0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557,
     0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
     0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
     0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
     0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170,
     0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
     0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0},
};

constexpr char32_t kReplacement = 0xFFFD;

const std::uint16_t* single_table(Whatwg e) {
  return tables::kSingleByte + static_cast<std::size_t>(e) * 128;
}

bool is_single(Whatwg e) { return e <= Whatwg::Ibm866; }

std::uint32_t index_at(const std::uint16_t* t, std::size_t size, std::size_t p) {
  return p < size ? t[p] : 0;
}
std::uint32_t index_at(const std::uint32_t* t, std::size_t size, std::size_t p) {
  return p < size ? t[p] : 0;
}

// The gb18030 ranges index: the code point for a four-byte pointer, or 0.
std::uint32_t gb_ranges_code_point(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  std::uint32_t offset = 0, cp = 0;
  for (std::size_t i = 0; i + 1 < tables::kGb18030RangesSize; i += 2) {
    if (tables::kGb18030Ranges[i] > pointer) break;
    offset = tables::kGb18030Ranges[i];
    cp = tables::kGb18030Ranges[i + 1];
  }
  return cp + pointer - offset;
}

bool ascii(std::uint8_t b) { return b < 0x80; }

// One WHATWG multi-byte decoder run. Emits code points; `error` is called for
// each malformed sequence (it returns false to stop decoding).
template <class Emit, class Error>
void run_decoder(Whatwg e, std::string_view in, Emit&& emit, Error&& error) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  if (is_single(e)) {
    const std::uint16_t* t = single_table(e);
    for (; i < n; ++i) {
      if (ascii(p[i])) emit(p[i]);
      else if (t[p[i] - 0x80] != 0) emit(t[p[i] - 0x80]);
      else if (!error()) return;
    }
    return;
  }
  while (i < n) {
    const std::uint8_t b = p[i++];
    if (ascii(b)) {
      emit(b);
      continue;
    }
    switch (e) {
      case Whatwg::ShiftJis: {
        if (b == 0x80) { emit(0x80); continue; }
        if (b >= 0xA1 && b <= 0xDF) { emit(0xFF61 - 0xA1 + b); continue; }
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) { if (!error()) return; continue; }
        if (i >= n) { if (!error()) return; continue; }
        const std::uint8_t t = p[i++];
        const unsigned off = t < 0x7F ? 0x40 : 0x41;
        const unsigned lead_off = b < 0xA0 ? 0x81 : 0xC1;
        if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
          const std::uint32_t ptr = (b - lead_off) * 188 + t - off;
          if (ptr >= 8836 && ptr <= 10715) { emit(0xE000 - 8836 + ptr); continue; }
          const std::uint32_t cp = index_at(tables::kJis0208, tables::kJis0208Size, ptr);
          if (cp != 0) { emit(cp); continue; }
        }
        if (ascii(t)) --i;
        if (!error()) return;
        continue;
      }
      case Whatwg::EucKr: {
        if (!(b >= 0x81 && b <= 0xFE)) { if (!error()) return; continue; }
        if (i >= n) { if (!error()) return; continue; }
        const std::uint8_t t = p[i++];
        if (t >= 0x41 && t <= 0xFE) {
          const std::uint32_t cp = index_at(tables::kEucKr, tables::kEucKrSize, (b - 0x81) * 190 + (t - 0x41));
          if (cp != 0) { emit(cp); continue; }
        }
        if (ascii(t)) --i;
        if (!error()) return;
        continue;
      }
      case Whatwg::Big5: {
        if (!(b >= 0x81 && b <= 0xFE)) { if (!error()) return; continue; }
        if (i >= n) { if (!error()) return; continue; }
        const std::uint8_t t = p[i++];
        const unsigned off = t < 0x7F ? 0x40 : 0x62;
        if ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE)) {
          const std::uint32_t ptr = (b - 0x81) * 157 + (t - off);
          switch (ptr) {
            case 1133: emit(0x00CA); emit(0x0304); continue;
            case 1135: emit(0x00CA); emit(0x030C); continue;
            case 1164: emit(0x00EA); emit(0x0304); continue;
            case 1166: emit(0x00EA); emit(0x030C); continue;
            default: break;
          }
          const std::uint32_t cp = index_at(tables::kBig5, tables::kBig5Size, ptr);
          if (cp != 0) { emit(cp); continue; }
        }
        if (ascii(t)) --i;
        if (!error()) return;
        continue;
      }
      case Whatwg::Gbk:
      default: {
        if (b == 0x80) { emit(0x20AC); continue; }
        if (!(b >= 0x81 && b <= 0xFE)) { if (!error()) return; continue; }
        if (i >= n) { if (!error()) return; continue; }
        const std::uint8_t s = p[i++];
        if (s >= 0x30 && s <= 0x39) {
          // Four-byte form: first, second (digit), third (lead), fourth (digit).
          if (i >= n) { if (!error()) return; continue; }
          const std::uint8_t t = p[i++];
          if (!(t >= 0x81 && t <= 0xFE)) { i -= 2; if (!error()) return; continue; }
          if (i >= n) { if (!error()) return; continue; }
          const std::uint8_t f = p[i++];
          if (!(f >= 0x30 && f <= 0x39)) { i -= 3; if (!error()) return; continue; }
          const std::uint32_t ptr = (b - 0x81) * (10 * 126 * 10) + (s - 0x30) * (10 * 126) +
                                    (t - 0x81) * 10 + (f - 0x30);
          const std::uint32_t cp = gb_ranges_code_point(ptr);
          if (cp != 0) emit(cp);
          else if (!error()) return;
          continue;
        }
        const unsigned off = s < 0x7F ? 0x40 : 0x41;
        if ((s >= 0x40 && s <= 0x7E) || (s >= 0x80 && s <= 0xFE)) {
          const std::uint32_t cp =
              index_at(tables::kGb18030, tables::kGb18030Size, (b - 0x81) * 190 + (s - off));
          if (cp != 0) { emit(cp); continue; }
        }
        if (ascii(s)) --i;
        if (!error()) return;
        continue;
      }
    }
  }
}

using ReverseMap = std::unordered_map<char32_t, std::uint32_t>;

// Code point -> pointer maps for the multi-byte encoders, built once.
const ReverseMap& reverse_map(Whatwg e) {
  auto build = [](Whatwg enc) {
    ReverseMap m;
    switch (enc) {
      case Whatwg::ShiftJis:
        // The Shift_JIS index excludes pointers 8272 to 8835; first pointer wins.
        for (std::size_t p = 0; p < tables::kJis0208Size; ++p)
          if (tables::kJis0208[p] != 0 && !(p >= 8272 && p <= 8835))
            m.emplace(tables::kJis0208[p], static_cast<std::uint32_t>(p));
        break;
      case Whatwg::EucKr:
        for (std::size_t p = 0; p < tables::kEucKrSize; ++p)
          if (tables::kEucKr[p] != 0) m.emplace(tables::kEucKr[p], static_cast<std::uint32_t>(p));
        break;
      case Whatwg::Big5: {
        // Pointers below (0xA1 - 0x81) * 157 are excluded; some code points take the last pointer.
        for (std::size_t p = (0xA1 - 0x81) * 157; p < tables::kBig5Size; ++p) {
          const char32_t c = tables::kBig5[p];
          if (c == 0) continue;
          const bool last = c == 0x2550 || c == 0x255E || c == 0x2561 || c == 0x256A || c == 0x5341 ||
                            c == 0x5345;
          if (last) m[c] = static_cast<std::uint32_t>(p);
          else m.emplace(c, static_cast<std::uint32_t>(p));
        }
        break;
      }
      default:
        for (std::size_t p = 0; p < tables::kGb18030Size; ++p)
          if (tables::kGb18030[p] != 0) m.emplace(tables::kGb18030[p], static_cast<std::uint32_t>(p));
        break;
    }
    return m;
  };
  static const ReverseMap sjis = build(Whatwg::ShiftJis);
  static const ReverseMap euckr = build(Whatwg::EucKr);
  static const ReverseMap big5 = build(Whatwg::Big5);
  static const ReverseMap gbk = build(Whatwg::Gbk);
  switch (e) {
    case Whatwg::ShiftJis: return sjis;
    case Whatwg::EucKr: return euckr;
    case Whatwg::Big5: return big5;
    default: return gbk;
  }
}

std::string normalise_name(std::string_view name) {
  std::string s(trim(name));
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c == ' ' || c == '-') c = '_';
  }
  return s;
}

void warn_unknown(std::string_view name) {
  auto logger = spdlog::get("plandrix_dxf::codepage");
  if (!logger) {
    try {
      logger = spdlog::default_logger()->clone("plandrix_dxf::codepage");
      spdlog::register_logger(logger);
    } catch (const std::exception&) {
      logger = spdlog::get("plandrix_dxf::codepage");
    }
  }
  if (logger) logger->warn("DXF: unknown code page `{}`; reading the text as ANSI_1252", name);
}

// UTF-8 decode of one character; returns bytes consumed or 0 when invalid.
std::size_t utf8_char(std::string_view s, std::size_t i, char32_t& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const std::size_t n = s.size();
  const std::uint8_t b = p[i];
  if (b < 0x80) { out = b; return 1; }
  std::size_t len;
  char32_t cp;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
  else if (b >= 0xE0 && b <= 0xEF) {
    len = 3; cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4; cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else return 0;
  if (i + len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const std::uint8_t c = p[i + k];
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  out = cp;
  return len;
}

// Lines cut after every CR and LF, each keeping its terminator byte.
template <class F>
void for_each_line_with_terminator(std::string_view s, F&& f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      f(s.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < s.size()) f(s.substr(start));
}


bool all_ascii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    const std::size_t len = utf8_char(s, i, c);
    if (len == 0) {
      append_utf8(out, kReplacement);
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {
bool valid_utf8_serial(std::string_view s);
constexpr std::size_t kParallelBytes = 4u << 20;

// Pieces of large inputs start at bytes that begin a character.
std::vector<std::size_t> piece_starts(std::string_view s) {
  std::vector<std::size_t> starts{0};
  for (std::size_t b = kParallelBytes; b < s.size(); b += kParallelBytes) {
    std::size_t p = b;
    for (int k = 0; k < 4 && p < s.size() && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80; ++k) ++p;
    starts.push_back(p);
  }
  return starts;
}

// A copy of large text made by several threads at once.
std::string parallel_copy(std::string_view s) {
  std::string out;
  if (s.size() < kParallelBytes) return std::string(s);
  out.resize_and_overwrite(s.size(), [&](char* buf, std::size_t n) {
    tbb::parallel_for(std::size_t{0}, (n + kParallelBytes - 1) / kParallelBytes, [&](std::size_t i) {
      const std::size_t at = i * kParallelBytes;
      std::memcpy(buf + at, s.data() + at, std::min(kParallelBytes, n - at));
    });
    return n;
  });
  return out;
}
}  // namespace

bool valid_utf8(std::string_view s) {
  if (s.size() < kParallelBytes) return valid_utf8_serial(s);
  const auto starts = piece_starts(s);
  std::atomic<bool> ok{true};
  tbb::parallel_for(std::size_t{0}, starts.size(), [&](std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : s.size();
    if (ok.load(std::memory_order_relaxed) && !valid_utf8_serial(s.substr(starts[i], end - starts[i])))
      ok.store(false, std::memory_order_relaxed);
  });
  return ok.load();
}

namespace {
bool valid_utf8_serial(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    // Skip ASCII eight bytes at a time.
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    char32_t c;
    const std::size_t len = utf8_char(s, i, c);
    if (len == 0) return false;
    i += len;
  }
  return true;
}
}  // namespace

bool is_double_byte(Whatwg e) {
  return e == Whatwg::ShiftJis || e == Whatwg::Gbk || e == Whatwg::Big5 || e == Whatwg::EucKr;
}

std::optional<std::string> decode_whatwg(Whatwg e, std::string_view bytes, bool replace) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  bool failed = false;
  run_decoder(
      e, bytes, [&](char32_t c) { append_utf8(out, c); },
      [&]() {
        if (!replace) {
          failed = true;
          return false;
        }
        append_utf8(out, kReplacement);
        return true;
      });
  if (failed) return std::nullopt;
  return out;
}

std::optional<std::string> encode_whatwg(Whatwg e, char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return out;
  }
  if (is_single(e)) {
    const std::uint16_t* t = single_table(e);
    for (int i = 0; i < 128; ++i)
      if (t[i] == c) {
        out.push_back(static_cast<char>(0x80 + i));
        return out;
      }
    return std::nullopt;
  }
  auto two = [&](unsigned lead, unsigned trail) {
    out.push_back(static_cast<char>(lead));
    out.push_back(static_cast<char>(trail));
    return std::optional<std::string>(out);
  };
  switch (e) {
    case Whatwg::ShiftJis: {
      if (c == 0x80) return std::string(1, '\x80');
      if (c == 0xA5) return std::string(1, '\x5C');
      if (c == 0x203E) return std::string(1, '\x7E');
      if (c >= 0xFF61 && c <= 0xFF9F) return std::string(1, static_cast<char>(c - 0xFF61 + 0xA1));
      if (c == 0x2212) c = 0xFF0D;
      const auto& m = reverse_map(e);
      const auto it = m.find(c);
      if (it == m.end()) return std::nullopt;
      const unsigned lead = it->second / 188, trail = it->second % 188;
      return two(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
    }
    case Whatwg::EucKr: {
      const auto& m = reverse_map(e);
      const auto it = m.find(c);
      if (it == m.end()) return std::nullopt;
      return two(it->second / 190 + 0x81, it->second % 190 + 0x41);
    }
    case Whatwg::Big5: {
      const auto& m = reverse_map(e);
      const auto it = m.find(c);
      if (it == m.end()) return std::nullopt;
      const unsigned trail = it->second % 157;
      return two(it->second / 157 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x62));
    }
    default: {  // GBK: the gb18030 encoder with its GBK flag (no four-byte forms)
      if (c == 0xE5E5) return std::nullopt;
      if (c == 0x20AC) return std::string(1, '\x80');
      const auto& m = reverse_map(e);
      const auto it = m.find(c);
      if (it == m.end()) return std::nullopt;
      const unsigned trail = it->second % 190;
      return two(it->second / 190 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x41));
    }
  }
}

std::optional<CodepageChoice> lookup(std::string_view name) {
  const std::string n = normalise_name(name);
  struct Entry {
    const char* name;
    CodepageChoice choice;
  };
  static const Entry table[] = {
      {"UTF8", Utf8{}}, {"UTF_8", Utf8{}}, {"UNICODE", Utf8{}},
      {"ASCII", Whatwg::Windows1252}, {"ANSI_1252", Whatwg::Windows1252},
      {"ISO8859_1", Whatwg::Windows1252}, {"ISO_8859_1", Whatwg::Windows1252},
      {"ANSI_874", Whatwg::Windows874}, {"ANSI_1250", Whatwg::Windows1250},
      {"ANSI_1251", Whatwg::Windows1251}, {"ANSI_1253", Whatwg::Windows1253},
      {"ANSI_1254", Whatwg::Windows1254}, {"ISO8859_9", Whatwg::Windows1254},
      {"ISO_8859_9", Whatwg::Windows1254}, {"ANSI_1255", Whatwg::Windows1255},
      {"ANSI_1256", Whatwg::Windows1256}, {"ANSI_1257", Whatwg::Windows1257},
      {"ANSI_1258", Whatwg::Windows1258},
      {"ANSI_932", Whatwg::ShiftJis}, {"DOS932", Whatwg::ShiftJis}, {"SHIFT_JIS", Whatwg::ShiftJis},
      {"ANSI_936", Whatwg::Gbk}, {"GB2312", Whatwg::Gbk}, {"GBK", Whatwg::Gbk},
      {"ANSI_949", Whatwg::EucKr}, {"KOREAN", Whatwg::EucKr}, {"KSC5601", Whatwg::EucKr},
      {"ANSI_950", Whatwg::Big5}, {"BIG5", Whatwg::Big5},
      {"ISO8859_2", Whatwg::Iso8859_2}, {"ISO_8859_2", Whatwg::Iso8859_2},
      {"ISO8859_3", Whatwg::Iso8859_3}, {"ISO_8859_3", Whatwg::Iso8859_3},
      {"ISO8859_4", Whatwg::Iso8859_4}, {"ISO_8859_4", Whatwg::Iso8859_4},
      {"ISO8859_5", Whatwg::Iso8859_5}, {"ISO_8859_5", Whatwg::Iso8859_5},
      {"ISO8859_6", Whatwg::Iso8859_6}, {"ISO_8859_6", Whatwg::Iso8859_6},
      {"ISO8859_7", Whatwg::Iso8859_7}, {"ISO_8859_7", Whatwg::Iso8859_7},
      {"ISO8859_8", Whatwg::Iso8859_8}, {"ISO_8859_8", Whatwg::Iso8859_8},
      {"MACINTOSH", Whatwg::Macintosh}, {"MAC_ROMAN", Whatwg::Macintosh},
      {"DOS866", Whatwg::Ibm866},
      {"DOS437", IbmTable::Cp437}, {"DOS850", IbmTable::Cp850}, {"DOS852", IbmTable::Cp852},
  };
  for (const Entry& e : table)
    if (n == e.name) return e.choice;
  return std::nullopt;
}

std::string decode_bytes(std::string_view bytes, const std::optional<CodepageChoice>& choice) {
  if (!choice || std::holds_alternative<Utf8>(*choice)) {
    if (valid_utf8(bytes)) return std::string(bytes);
    return *decode_whatwg(Whatwg::Windows1252, bytes, true);
  }
  if (const auto* w = std::get_if<Whatwg>(&*choice)) return *decode_whatwg(*w, bytes, true);
  const auto& t = kIbm[static_cast<int>(std::get<IbmTable>(*choice))];
  if (all_ascii(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) append_utf8(out, b < 0x80 ? b : t[b - 0x80]);
  return out;
}

std::string decode_ascii(std::string_view bytes) {
  if (valid_utf8(bytes)) return parallel_copy(bytes);
  // Find $DWGCODEPAGE before the first ENDSEC line.
  std::optional<CodepageChoice> cp;
  {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    int state = 0;  // 0 searching, 1 want "3", 2 want name
    bool done = false;
    for (std::size_t i = 0; i <= bytes.size() && !done; ++i) {
      if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
      const std::string_view line = ascii_trim(bytes.substr(start, i - start));
      start = i + 1;
      if (line.empty()) continue;
      if (state == 0) {
        if (line == "ENDSEC") break;
        if (line.size() == 12) {
          std::string up(line);
          for (char& c : up)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
          if (up == "$DWGCODEPAGE") state = 1;
        }
      } else if (state == 1) {
        if (line != "3") break;
        state = 2;
      } else {
        const std::string name = lossy_utf8(line);
        cp = lookup(name);
        if (!cp) warn_unknown(name);
        done = true;
      }
    }
  }
  if (cp) {
    if (const auto* w = std::get_if<Whatwg>(&*cp); w && is_double_byte(*w))
      return *decode_whatwg(*w, bytes, true);
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for_each_line_with_terminator(bytes, [&](std::string_view line) {
    if (valid_utf8(line)) out.append(line);
    else out += decode_bytes(line, cp);
  });
  return out;
}

std::string decode_binary(CodepageState& state, std::int32_t code, std::string_view bytes) {
  std::string text;
  const auto* w = state.codepage ? std::get_if<Whatwg>(&*state.codepage) : nullptr;
  if (state.later_release || !state.codepage) {
    text = decode_bytes(bytes, std::nullopt);
  } else if (w && is_double_byte(*w) && !state.force) {
    if (all_ascii(bytes)) {
      text = std::string(bytes);
    } else if (valid_utf8(bytes)) {
      text = std::string(bytes);
      state.saw_utf8 = true;
    } else {
      text = *decode_whatwg(*w, bytes, true);
      state.saw_other = true;
    }
  } else {
    text = decode_bytes(bytes, state.codepage);
  }
  const PendingVar prev = state.pending;
  state.pending = PendingVar::Other;
  const std::string_view t = trim(text);
  if (code == 9) {
    if (t == "$DWGCODEPAGE") state.pending = PendingVar::Dwgcodepage;
    else if (t == "$ACADVER") state.pending = PendingVar::Acadver;
  } else if (code == 3 && prev == PendingVar::Dwgcodepage) {
    state.codepage = lookup(text);
    if (!state.codepage) warn_unknown(t);
  } else if (code == 1 && prev == PendingVar::Acadver) {
    bool later = false;
    if (t.size() > 2 && t[0] == 'A' && t[1] == 'C') {
      std::string_view digits = t.substr(2);
      if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
      std::uint64_t v = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        if (c < '0' || c > '9') { ok = false; break; }
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 0xFFFFFFFFull) { ok = false; break; }
      }
      later = ok && v >= 1021;
    }
    state.later_release = later;
  }
  return text;
}

WriterEncoding for_name(std::string_view name) {
  const std::string_view t = trim(name);
  if (t.size() == 5) {
    std::string up(t);
    for (char& c : up)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (up == "ASCII") return AsciiEscaped{};
  }
  const auto c = lookup(name);
  if (!c) return AsciiEscaped{};
  if (const auto* w = std::get_if<Whatwg>(&*c)) return *w;
  if (const auto* i = std::get_if<IbmTable>(&*c)) return *i;
  return AsciiEscaped{};
}

bool encode_char(char32_t c, const CodepageChoice& choice, std::string& out) {
  if (const auto* i = std::get_if<IbmTable>(&choice)) {
    const auto& t = kIbm[static_cast<int>(*i)];
    for (int k = 0; k < 128; ++k)
      if (t[k] == c) {
        out.push_back(static_cast<char>(0x80 + k));
        return true;
      }
    return false;
  }
  const auto* w = std::get_if<Whatwg>(&choice);
  if (!w) return false;
  const auto bytes = encode_whatwg(*w, c);
  if (!bytes || bytes->empty()) return false;
  if (static_cast<unsigned char>((*bytes)[0]) < 0x80) return false;
  for (char b : *bytes)
    if (b == '\0' || b == '\n' || b == '\r') return false;
  out += *bytes;
  return true;
}

}  // namespace plandrix::dxf::codepage
