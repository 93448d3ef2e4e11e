#include "dxf/tag_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dxf/codepage.hpp"

namespace plandrix::dxf {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

ParseResult parse_text(std::string_view s, std::uint64_t limit = 100000000) { return parse(bytes_of(s), limit); }

std::string error_of(std::string_view s, std::uint64_t limit = 100000000) {
  const auto r = parse_text(s, limit);
  return r ? std::string("ok") : r.error().message();
}

TEST(TagReader, ErrorsAndTheirTexts) {
  const struct {
    std::string input;
    std::uint64_t limit;
    std::string message;
  } cases[] = {
      {"", 100, "not a DXF file"},
      {"\n\n  \r\n", 100, "not a DXF file"},
      {"1O\nx\n", 100, "line 1: bad group code `1O`"},
      {"0\nA\n" + std::string(50, 'q') + "\nv\n", 100, "line 3: bad group code `" + std::string(40, 'q') + "`"},
      {"0\nSECTION\n10", 100, "unexpected end of file"},
      {"0\nSECTION\n10\n", 100, "unexpected end of file"},
      {"99999999999\nx\n", 100, "line 1: bad group code `99999999999`"},
      {"0\nA\n0\nB\n0\nC\n0\nD\n0\nE\n0\nF\n0\nG\n0\nH\n0\nI\n0\nJ\n0\nEOF\n", 10,
       "drawing too large: 11 DXF group codes, more than the 10 Plandrix reads (set PLANDRIX_MAX_DXF_TAGS to read "
       "more)"},
      {std::string(reinterpret_cast<const char*>(binary_sentinel().data()), 22), 100, "not a DXF file"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.input, c.limit), c.message) << c.input;
  EXPECT_EQ(DxfError{DxfError::OutOfMemory{7}}.message(), "not enough memory to read this drawing's 7 DXF group codes");
}

TEST(TagReader, ValuesByCodeType) {
  const std::string file =
      "  0\r\nSECTION\r\n"
      "1\n A B \n"
      "40\n 1.5 \n"
      "41\nabc\n"
      "70\n70000\n"
      "71\n1e9\n"
      "72\n-1e9\n"
      "90\n4294967295.0\n"
      "290\n2\n"
      "291\n1.0\n"
      "310\n0a1\n"
      "311\nzz\n"
      "1\n\n"
      "0\nEOF\n"
      "garbage after the end";
  const auto r = parse_text(file);
  ASSERT_TRUE(r) << r.error().message();
  const GroupList& g = **r;
  ASSERT_EQ(g.size(), 14u);
  EXPECT_EQ(g.code(0), 0);
  EXPECT_EQ(g.text(0), "SECTION");
  EXPECT_EQ(g.text(1), " A B ");
  EXPECT_EQ(g.value(2), Value::real(1.5));
  EXPECT_EQ(g.value(3), Value::real(0.0));
  EXPECT_EQ(g.value(4), Value::integer(70000));
  EXPECT_EQ(g.value(5), Value::integer(65535));
  EXPECT_EQ(g.value(6), Value::integer(-32768));
  EXPECT_EQ(g.value(7), Value::integer(4294967295LL));
  EXPECT_EQ(g.value(8), Value::boolean(true));
  EXPECT_EQ(g.value(9), Value::boolean(false));
  EXPECT_EQ(g.value(10), Value::binary("0a10"));
  EXPECT_EQ(g.value(11), Value::binary(""));
  EXPECT_EQ(g.value(12), Value::text(""));
  EXPECT_EQ(g.text(13), "EOF");
}

TEST(TagReader, WithoutEofReadsToTheEndAndSkipsBomAndBlankCodeLines) {
  const auto r = parse_text("\xEF\xBB\xBF\n\n0\rSECTION\r\n2\nENTITIES");
  ASSERT_TRUE(r);
  ASSERT_EQ((*r)->size(), 2u);
  EXPECT_EQ((*r)->text(1), "ENTITIES");
}

TEST(MaxTags, EnvironmentForms) {
  const struct {
    const char* env;
    std::uint64_t limit;
  } cases[] = {{"10", 10}, {" 2_000_000 ", 2000000}, {"+5", 5}, {"0", 100000000},
               {"abc", 100000000}, {"-5", 100000000}, {"99999999999999999999999", 100000000}};
  for (const auto& c : cases) {
    setenv("PLANDRIX_MAX_DXF_TAGS", c.env, 1);
    EXPECT_EQ(max_tags(), c.limit) << c.env;
  }
  unsetenv("PLANDRIX_MAX_DXF_TAGS");
  EXPECT_EQ(max_tags(), 100000000u);
}

TEST(DecodeEscapes, Table) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"\\U+0041", "A"},
      {"\\U+d83d\\U+de00", "\xF0\x9F\x98\x80"},
      {"\\U+D800", "\\U+D800"},
      {"\\M+18140", "\xE3\x80\x80"},
      {"\\M+48140", "\\M+48140"},
      {"a\\U+00", "a\\U+00"},
      {"C:\\temp", "C:\\temp"},
      {"\\U+005CU+0041", "\\U+0041"},  // not decoded again inside its own result
  };
  for (const auto& c : cases) EXPECT_EQ(decode_escapes(c.in), c.out) << c.in;
}

std::string binary_file(std::string_view body) {
  return std::string(reinterpret_cast<const char*>(binary_sentinel().data()), 22) + std::string(body);
}

TEST(BinaryReader, CodesValuesAndTruncation) {
  using namespace std::string_literals;
  // FF 00 0A 00: escaped code 10, then an 8-byte real; FF FF: code -1 (text).
  std::string body = "\xFF\x00\x0A\x00"s;
  const double d = 2.5;
  body.append(reinterpret_cast<const char*>(&d), 8);
  body += "\xFF\xFFhi\0"s;
  body += "\x36\x01\x03\x01\xAB\xFF"s;  // code 310, 3 bytes
  body += "\x46\x00\x34\x12"s;          // code 70, 0x1234
  body += "\x22\x01\x07"s;              // code 290, true
  body += "\x00\x00" "EOF\0"s;
  const auto r = parse(bytes_of(binary_file(body)), 1000);
  ASSERT_TRUE(r) << r.error().message();
  const GroupList& g = **r;
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g.group(0), Group(10, Value::real(2.5)));
  EXPECT_EQ(g.group(1), Group(-1, Value::text("hi")));
  EXPECT_EQ(g.group(2), Group(310, Value::binary("01ABFF")));
  EXPECT_EQ(g.group(3), Group(70, Value::integer(0x1234)));
  EXPECT_EQ(g.group(4), Group(290, Value::boolean(true)));

  EXPECT_EQ(parse(bytes_of(binary_file("\x01\x00no end"s)), 10).error().message(), "unexpected end of file");
  EXPECT_EQ(parse(bytes_of(binary_file("\x0A\x00\x01\x02"s)), 10).error().message(), "unexpected end of file");
  EXPECT_EQ(parse(bytes_of(binary_file("\x0A"s)), 10).error().message(), "unexpected end of file");
}

TEST(BinaryReader, CodePageFollowsHeaderAndDoubleBytePagesAreReadAgain) {
  using namespace std::string_literals;
  auto text = [](int code, std::string s) {
    std::string out;
    out.push_back(static_cast<char>(code & 0xFF));
    out.push_back(static_cast<char>(code >> 8));
    return out + s + '\0';
  };
  const std::string header = text(9, "$ACADVER") + text(1, "AC1018") + text(9, "$DWGCODEPAGE");
  {
    const auto r = parse(bytes_of(binary_file(header + text(3, "ANSI_1251") + text(1, "\xC0"))), 100);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)->text(4), "\xD0\x90");  // Cyrillic A
  }
  {
    const auto later = text(9, "$ACADVER") + text(1, "AC1021") + text(9, "$DWGCODEPAGE") + text(3, "ANSI_1251") +
                       text(1, "\xD0\x90");
    const auto r = parse(bytes_of(binary_file(later)), 100);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)->text(4), "\xD0\x90");
  }
  {
    // Under GBK, one text is valid UTF-8 ("é" as C3 A9) and one is not: the
    // whole file is read again with every text decoded as GBK.
    const auto r = parse(bytes_of(binary_file(header + text(3, "ANSI_936") + text(1, "\xC3\xA9") +
                                              text(1, "\xC4\xE3"))),
                         100);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)->text(4), *codepage::decode_whatwg(Whatwg::Gbk, "\xC3\xA9", true));
    EXPECT_EQ((*r)->text(5), "\xE4\xBD\xA0");  // 你
  }
}

TEST(SplitSections, NamesBoundsAndNesting) {
  const auto r = parse_text(
      "0\nSECTION\n2\nHEADER\n0\nENDSEC\n"
      "0\nSECTION\n8\nx\n0\nSECTION\n0\nENDSEC\n"
      "0\nLINE\n"
      "0\nSECTION\n2\nENTITIES \n0\nLINE\n");
  ASSERT_TRUE(r);
  const auto sections = split_sections(*r);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].name, "HEADER");
  EXPECT_TRUE(sections[0].groups.empty());
  EXPECT_EQ(sections[1].name, "");
  ASSERT_EQ(sections[1].groups.size(), 2u);
  EXPECT_EQ(sections[1].groups[1], Group(0, Value::text("SECTION")));
  EXPECT_EQ(sections[2].name, "ENTITIES");
  EXPECT_EQ(sections[2].groups.size(), 1u);
  const auto records = split_records(sections[2].groups);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].record_type, "LINE");
}

}  // namespace
}  // namespace plandrix::dxf

namespace plandrix::dxf {
namespace {

// Large files are parsed in runs at once; the result must be the one a single
// pass gives, also where the runs cannot be trusted and the reader falls back.
TEST(TagReader, LargeFilesReadTheSameInRuns) {
  std::string file;
  std::vector<Group> want;
  for (int i = 0; i < 150000; ++i) {
    const Group groups[] = {{0, Value::text("LINE")},           {5, Value::text("A" + std::to_string(i))},
                            {10, Value::real(i * 0.5)},         {70, Value::integer(i % 300)},
                            {1, Value::text(i % 1000 == 0 ? "\\U+0041b" : "t")}, {310, Value::binary(i % 777 ? "AB" : "a")}};
    for (const auto& g : groups) {
      file += std::to_string(g.code) + "\n" + g.value.to_text() + "\n";
      Group expected = g;
      if (g.code == 1 && i % 1000 == 0) expected.value = Value::text("Ab");
      if (g.code == 310 && !(i % 777)) expected.value = Value::binary("a0");
      want.push_back(expected);
    }
  }
  const std::string tail = "0\nEOF\n";
  want.push_back({0, Value::text("EOF")});
  for (const bool unicode_blank : {false, true}) {
    std::string f = file;
    // A code line of a no-break space is blank to the grammar only.
    if (unicode_blank) {
      const auto at = f.find("\n0\nLINE\n", f.size() / 2);
      f.insert(at + 1, "\xC2\xA0\n");
    }
    f += tail + "0\nLINE\n";  // after EOF: ignored
    const auto r = parse_text(f);
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ((*r)->size(), want.size());
    for (std::size_t i = 0; i < want.size(); i += 997) EXPECT_EQ((*r)->group(i), want[i]) << i;
    EXPECT_EQ((*r)->group(want.size() - 2), want[want.size() - 2]);
  }
  // A 0/EOF pair a third of the way in ends the input there, whatever follows.
  {
    const std::size_t cut = file.find("\n0\nLINE\n", file.size() / 3) + 1;
    const std::size_t before = static_cast<std::size_t>(std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut), '\n')) / 2;
    const auto r = parse_text(file.substr(0, cut) + "0\nEOF\n1O\nnot read\n" + file.substr(cut));
    ASSERT_TRUE(r) << r.error().message();
    ASSERT_EQ((*r)->size(), before + 1);
    EXPECT_EQ((*r)->group(before), Group(0, Value::text("EOF")));
    EXPECT_EQ((*r)->group(before - 1), want[before - 1]);
  }
  // An error deep in a large file names its line.
  std::string bad = file;
  const auto at = bad.find("\n0\nLINE\n", bad.size() * 3 / 4);
  const auto line = static_cast<std::uint64_t>(std::count(bad.begin(), bad.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n')) + 1;
  bad.replace(at + 1, 1, "x");
  EXPECT_EQ(error_of(bad), "line " + std::to_string(line) + ": bad group code `x`");
}

}  // namespace
}  // namespace plandrix::dxf
