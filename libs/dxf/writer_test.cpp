#include "dxf/writer.hpp"

#include <gtest/gtest.h>

#include "dxf/tag_reader.hpp"

namespace plandrix::dxf {
namespace {

using namespace std::string_literals;

TEST(TextWriter, CodeLinesAndValues) {
  const std::vector<Group> groups = {{0, Value::text("SECTION")}, {10, Value::real(1.0)}, {1000, Value::text("x")},
                                     {-1, Value::integer(5)},     {290, Value::boolean(true)},
                                     {1, Value::text("a\nb\rc")}};
  EXPECT_EQ(write_text(groups, true), "  0\r\nSECTION\r\n 10\r\n1.0\r\n1000\r\nx\r\n -1\r\n5\r\n290\r\n1\r\n  1\r\na b c\r\n");
}

TEST(TextWriter, BackslashesAndEscapesReadBack) {
  const std::vector<Group> groups = {{1, Value::text("C:\\temp")}, {1, Value::text("\\U+0041")},
                                     {1, Value::text("\xC3\xA9\xF0\x9F\x98\x80")}};
  const std::string out = write_text(groups, false);
  EXPECT_EQ(out, "  1\r\nC:\\temp\r\n  1\r\n\\U+005CU+0041\r\n  1\r\n\\U+00E9\\U+D83D\\U+DE00\r\n");
  const auto back = parse({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()}, 100);
  ASSERT_TRUE(back);
  for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ((*back)->group(i), groups[i]);
}

TEST(TextWriter, TrailingBackslashByteBeforeEscapeText) {
  std::string out;
  encode_text("\xE8\xA1\xA8U+1", Whatwg::ShiftJis, out);  // U+8868 is 95 5C
  EXPECT_EQ(out, "\\U+8868U+1");
  out.clear();
  encode_text("\xE8\xA1\xA8x", Whatwg::ShiftJis, out);
  EXPECT_EQ(out, "\x95\x5Cx");
}

TEST(TextWriter, CodePageFallsBackToEscapesWhenBytesLookLikeUtf8) {
  const std::vector<Group> e = {{1, Value::text("\xC3\xA9")}};
  EXPECT_EQ(write_text_codepage(e, "ANSI_1252"), "  1\r\n\xE9\r\n");
  const std::vector<Group> two = {{1, Value::text("\xC3\x83\xC2\xA9")}};  // U+00C3 U+00A9 -> C3 A9
  EXPECT_EQ(write_text_codepage(two, "ANSI_1252"), "  1\r\n\\U+00C3\\U+00A9\r\n");
}

TEST(Writers, BinaryChunksAreCutInRuns) {
  const std::vector<Group> g300 = {{310, Value::binary(std::string(300, 'A'))}};
  EXPECT_EQ(write_text(g300, true), "310\r\n" + std::string(254, 'A') + "\r\n310\r\n" + std::string(46, 'A') + "\r\n");
  const std::string bin = write_binary(g300, codepage::Utf8{});
  EXPECT_EQ(bin.size(), 22u + 2 + 1 + 150);
  EXPECT_EQ(static_cast<unsigned char>(bin[24]), 150);
  const std::vector<Group> g600 = {{310, Value::binary(std::string(600, 'b'))}};
  const std::string b600 = write_binary(g600, codepage::Utf8{});
  ASSERT_EQ(b600.size(), 22u + 3 + 255 + 3 + 45);
  EXPECT_EQ(static_cast<unsigned char>(b600[24 + 255 + 3]), 45);
  EXPECT_EQ(write_binary(std::vector<Group>{{310, Value::binary("")}}, codepage::Utf8{}).substr(22), "\x36\x01\x00"s);
}

TEST(Writers, BinaryIntegerRangesAndDroppedCodes) {
  const std::vector<Group> groups = {{70000, Value::text("gone")}, {70, Value::integer(40000)},
                                     {70, Value::integer(70000)},  {70, Value::integer(-40000)},
                                     {290, Value::text("5")},       {1, Value::text("a\0b"s)}};
  EXPECT_EQ(write_binary(groups, codepage::Utf8{}).substr(22),
            "\x46\x00\x40\x9C" "\x46\x00\xFF\x7F" "\x46\x00\x00\x80" "\x22\x01\x01" "\x01\x00" "ab\0"s);
}

TEST(Writers, BinaryRoundTrip) {
  const std::vector<Group> groups = {{0, Value::text("SECTION")}, {2, Value::text("ENTITIES")},
                                     {10, Value::real(-3.25)},    {90, Value::integer(-7)},
                                     {160, Value::integer(1LL << 40)}, {1004, Value::binary("00FF")},
                                     {1, Value::text("\xD0\x90")}, {0, Value::text("EOF")}};
  const std::string bin = write_binary(groups, codepage::Utf8{});
  const auto back = parse({reinterpret_cast<const std::uint8_t*>(bin.data()), bin.size()}, 100);
  ASSERT_TRUE(back) << back.error().message();
  ASSERT_EQ((*back)->size(), groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) EXPECT_EQ((*back)->group(i), groups[i]);
}

}  // namespace
}  // namespace plandrix::dxf
