// Damaged and hostile DXF files: each gives a clear error or a drawing, never
// a crash, a hang or unbounded memory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "io/open.hpp"

namespace plandrix::io {
namespace {

const std::filesystem::path kSample = "/work/shared/data/dxf/rich_R2018.dxf";

std::string read_sample() {
  std::ifstream in(kSample, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::expected<OpenedDrawing, IoError> open_text(std::string_view text, std::string_view name = "d.dxf") {
  return open({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, name);
}

// What a damaged file may answer: a drawing, or one of the reader's errors.
bool clean_answer(const std::expected<OpenedDrawing, IoError>& r) {
  if (r) return true;
  static const std::regex known(
      "not a DXF file|unexpected end of file|no sections found|line [0-9]+: bad group code `.*`|"
      "drawing too large: [0-9]+ DXF group codes, more than the [0-9]+ Plandrix reads \\(set PLANDRIX_MAX_DXF_TAGS to "
      "read more\\)");
  return std::regex_match(r.error().message(), known);
}

TEST(DamagedDxf, TruncatedAnywhere) {
  if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample drawings on this machine";
  const std::string file = read_sample();
  for (std::size_t cut = 0; cut < file.size(); cut += file.size() / 97 + 1) {
    const auto r = open_text(std::string_view(file).substr(0, cut));
    EXPECT_TRUE(clean_answer(r)) << cut << ": " << r.error().message();
  }
}

TEST(DamagedDxf, ErrorTable) {
  const std::string sections = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n";
  const struct {
    std::string name;
    std::string text;
    std::string message;  // empty: the file opens
  } cases[] = {
      {"bad group code", sections + "1O\nx\n", "line 11: bad group code `1O`"},
      {"value missing", sections + "0", "unexpected end of file"},
      {"garbage", "\x01\x02\x03 not a drawing\n", "line 1: bad group code `\x01\x02\x03 not a drawing`"},
      {"binary garbage", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x0a\x00\x01\x02", "unexpected end of file"},
      {"binary truncated text", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\x00\x00SECT", 6),
       "unexpected end of file"},
      {"no sections", "0\nLINE\n0\nEOF\n", "no sections found"},
      {"huge vertex count", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n2147483647\n10\n0\n20\n0\n0\nENDSEC\n", ""},
      {"huge hatch counts",
       "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n2000000000\n92\n2\n93\n2000000000\n0\nENDSEC\n", ""},
      {"huge table size", "0\nSECTION\n2\nENTITIES\n0\nACAD_TABLE\n8\n0\n91\n100000\n92\n100000\n0\nENDSEC\n", ""},
      {"unclosed group lists",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n102\n{ACAD_REACTORS\n102\n{X\n1002\n{\n1002\n{\n0\nENDSEC\n", ""},
      {"wrong code page", "0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\nANSI_932\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nLAYER\n2\n\xd1\xf2\xe5\xed\xfb\n0\nENDSEC\n", ""},
      {"unknown code page", "0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\nKLINGON\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nLAYER\n2\n\xe9\n0\nENDSEC\n", ""},
  };
  for (const auto& c : cases) {
    const auto r = open_text(c.text);
    if (c.message.empty()) {
      EXPECT_TRUE(r) << c.name << ": " << r.error().message();
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().message(), c.message) << c.name;
    }
  }
}

TEST(DamagedDxf, GroupLimitRefusesLargeFiles) {
  setenv("PLANDRIX_MAX_DXF_TAGS", "5", 1);
  const auto r = open_text("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n");
  unsetenv("PLANDRIX_MAX_DXF_TAGS");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "drawing too large: 6 DXF group codes, more than the 5 Plandrix reads (set PLANDRIX_MAX_DXF_TAGS to read more)");
}

TEST(DamagedDxf, ScrambledSampleLines) {
  if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample drawings on this machine";
  const std::string file = read_sample();
  std::mt19937 rng(12);
  for (int round = 0; round < 40; ++round) {
    std::string f = file;
    // Overwrite a few bytes of value lines with digits, signs and letters: numbers
    // become huge or malformed, handles and names change.
    for (int k = 0; k < 30; ++k) {
      const std::size_t at = rng() % f.size();
      static const char kBytes[] = "9999999-+.eE\xff\x80zZ{}";
      if (f[at] != '\n' && f[at] != '\r') f[at] = kBytes[rng() % (sizeof kBytes - 1)];
    }
    const auto r = open_text(f);
    EXPECT_TRUE(clean_answer(r)) << round << ": " << r.error().message();
  }
}

}  // namespace
}  // namespace plandrix::io
