#include "dxf/codepage.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

namespace plandrix::dxf::codepage {
namespace {

TEST(CodepageLookup, NamesNormalised) {
  const struct {
    const char* name;
    std::optional<CodepageChoice> choice;
  } cases[] = {
      {" iso-8859-1 ", Whatwg::Windows1252}, {"utf-8", Utf8{}},          {"ansi-932", Whatwg::ShiftJis},
      {" dos852 ", IbmTable::Cp852},          {"ISO8859-15", std::nullopt}, {"", std::nullopt},
      {"CP1252", std::nullopt},              {"ANSI_1252X", std::nullopt}, {"iso_8859_5", Whatwg::Iso8859_5},
      {"KSC5601", Whatwg::EucKr},            {"big5", Whatwg::Big5},       {"mac-roman", Whatwg::Macintosh},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup(c.name), c.choice) << c.name;
}

// Captures what the code-page logger writes.
struct LogCapture {
  std::ostringstream out;
  std::shared_ptr<spdlog::logger> logger;
  LogCapture() {
    spdlog::drop("plandrix_dxf::codepage");
    logger = std::make_shared<spdlog::logger>("plandrix_dxf::codepage",
                                              std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    logger->set_pattern("%v");
    spdlog::register_logger(logger);
  }
  ~LogCapture() { spdlog::drop("plandrix_dxf::codepage"); }
};

TEST(DecodeAscii, ChoosesByContentAndHeader) {
  LogCapture log;
  // Valid UTF-8 wins over the header.
  const std::string utf8 = "9\n$DWGCODEPAGE\n3\nANSI_1251\n1\n\xD0\x90\n";
  EXPECT_EQ(decode_ascii(utf8), utf8);
  // No code page: windows-1252, no warning.
  EXPECT_EQ(decode_ascii("1\nd\xE9j\xE0\n"), "1\nd\xC3\xA9j\xC3\xA0\n");
  EXPECT_EQ(log.out.str(), "");
  // A double-byte page decodes the whole file, even lines that are valid UTF-8.
  EXPECT_EQ(decode_ascii("9\n$dwgcodepage\n3\nANSI_932\n1\n\x82\xA0\n1\n\xC3\xA9\n"),
            "9\n$dwgcodepage\n3\nANSI_932\n1\n\xE3\x81\x82\n1\n" + *decode_whatwg(Whatwg::ShiftJis, "\xC3\xA9", true) +
                "\n");
  // IBM 850: 0x82 is é; a name after the first ENDSEC is not seen.
  EXPECT_EQ(decode_ascii("9\n$DWGCODEPAGE\n3\nDOS850\n1\n\x82\n"), "9\n$DWGCODEPAGE\n3\nDOS850\n1\n\xC3\xA9\n");
  EXPECT_EQ(decode_ascii("0\nENDSEC\n9\n$DWGCODEPAGE\n3\nDOS850\n1\n\x82\n"),
            "0\nENDSEC\n9\n$DWGCODEPAGE\n3\nDOS850\n1\n\xE2\x80\x9A\n");
  // An unknown name logs once and reads as windows-1252.
  EXPECT_EQ(decode_ascii("9\n$DWGCODEPAGE\n3\nFOO\n1\n\xE9\n"), "9\n$DWGCODEPAGE\n3\nFOO\n1\n\xC3\xA9\n");
  EXPECT_EQ(log.out.str(), "DXF: unknown code page `FOO`; reading the text as ANSI_1252\n");
}

TEST(WhatwgDecoders, MultiByteRulesAndReplacement) {
  const struct {
    Whatwg e;
    std::string in, out;
  } cases[] = {
      {Whatwg::ShiftJis, "\x82\xA0" "a\xB1", "\xE3\x81\x82" "a\xEF\xBD\xB1"},
      {Whatwg::ShiftJis, "\x82 a", "\xEF\xBF\xBD a"},  // an ASCII trail byte is read again
      {Whatwg::Gbk, "\xC4\xE3\x80", "\xE4\xBD\xA0\xE2\x82\xAC"},
      {Whatwg::Gbk, "\x81\x30\x81\x30", "\xC2\x80"},  // four-byte form
      {Whatwg::Gbk, "\x81\x30" "a", "\xEF\xBF\xBD" "0a"},
      {Whatwg::Big5, "\xA4\x40\x88\x62", "\xE4\xB8\x80\xC3\x8A\xCC\x84"},
      {Whatwg::EucKr, "\xB0\xA1\xFF", "\xEA\xB0\x80\xEF\xBF\xBD"},
      {Whatwg::Windows1251, "\xC0\x98", "\xD0\x90\xC2\x98"},
      {Whatwg::Windows874, "\xDB", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_whatwg(c.e, c.in, true), c.out);
  EXPECT_EQ(decode_whatwg(Whatwg::ShiftJis, "\x82", false), std::nullopt);
}

TEST(EncodeChar, ByteRulesOfTheWriters) {
  std::string out;
  EXPECT_TRUE(encode_char(0xE9, Whatwg::Windows1252, out));
  EXPECT_EQ(out, "\xE9");
  out.clear();
  EXPECT_FALSE(encode_char(0xA5, Whatwg::ShiftJis, out));  // its byte 0x5C is ASCII
  EXPECT_FALSE(encode_char(0x20AC, IbmTable::Cp850, out));
  EXPECT_TRUE(encode_char(0x8868, Whatwg::ShiftJis, out));
  EXPECT_EQ(out, "\x95\x5C");
  out.clear();
  EXPECT_TRUE(encode_char(0x4F60, Whatwg::Gbk, out));
  EXPECT_EQ(out, "\xC4\xE3");
  out.clear();
  EXPECT_TRUE(encode_char(0x2550, Whatwg::Big5, out));
  EXPECT_EQ(out, "\xF9\xF9");  // the last pointer for this character
  out.clear();
  EXPECT_TRUE(encode_char(0xAC00, Whatwg::EucKr, out));
  EXPECT_EQ(out, "\xB0\xA1");
}

TEST(ForName, WriterChoice) {
  EXPECT_EQ(for_name("ASCII"), WriterEncoding(AsciiEscaped{}));
  EXPECT_EQ(for_name(" ascii "), WriterEncoding(AsciiEscaped{}));
  EXPECT_EQ(for_name("UTF8"), WriterEncoding(AsciiEscaped{}));
  EXPECT_EQ(for_name("nonsense"), WriterEncoding(AsciiEscaped{}));
  EXPECT_EQ(for_name("ANSI_1252"), WriterEncoding(Whatwg::Windows1252));
  EXPECT_EQ(for_name("DOS437"), WriterEncoding(IbmTable::Cp437));
}

}  // namespace
}  // namespace plandrix::dxf::codepage
