#pragma once
// Code pages of DXF text: names to encodings, decoding of text and binary
// files, and the encoder choice of the group writers. Encodings behave as the
// WHATWG Encoding Standard's (tables generated at build time from its index
// data); three IBM tables are our own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace plandrix::dxf {

// The encodings of the WHATWG standard that DXF code pages map to.
enum class Whatwg : std::uint8_t {
  Windows874, Windows1250, Windows1251, Windows1252, Windows1253, Windows1254,
  Windows1255, Windows1256, Windows1257, Windows1258,
  Iso8859_2, Iso8859_3, Iso8859_4, Iso8859_5, Iso8859_6, Iso8859_7, Iso8859_8,
  Macintosh, Ibm866, ShiftJis, Gbk, Big5, EucKr,
};
enum class IbmTable : std::uint8_t { Cp437, Cp850, Cp852 };

namespace codepage {

struct Utf8 {
  bool operator==(const Utf8&) const = default;
};
using CodepageChoice = std::variant<Utf8, Whatwg, IbmTable>;

struct AsciiEscaped {
  bool operator==(const AsciiEscaped&) const = default;
};
using WriterEncoding = std::variant<Utf8, AsciiEscaped, Whatwg, IbmTable>;

std::optional<CodepageChoice> lookup(std::string_view name);
std::string decode_bytes(std::string_view bytes, const std::optional<CodepageChoice>& choice);
std::string decode_ascii(std::string_view bytes);
WriterEncoding for_name(std::string_view name);
bool encode_char(char32_t c, const CodepageChoice& choice, std::string& out);

bool is_double_byte(Whatwg e);
bool valid_utf8(std::string_view bytes);
// The WHATWG decoder of one encoding; `replace` false reports malformed input
// by returning nullopt instead of inserting U+FFFD.
std::optional<std::string> decode_whatwg(Whatwg e, std::string_view bytes, bool replace);
// The encoder of one encoding for one character: its bytes, or nullopt.
std::optional<std::string> encode_whatwg(Whatwg e, char32_t c);
void append_utf8(std::string& out, char32_t c);

}  // namespace codepage

enum class PendingVar : std::uint8_t { Acadver, Dwgcodepage, Other };

struct CodepageState {
  std::optional<codepage::CodepageChoice> codepage;
  bool later_release = false;
  bool force = false;
  bool saw_utf8 = false;
  bool saw_other = false;
  PendingVar pending = PendingVar::Other;
};

namespace codepage {
std::string decode_binary(CodepageState& state, std::int32_t code, std::string_view bytes);
}

}  // namespace plandrix::dxf
