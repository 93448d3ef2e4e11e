#include "io/open.hpp"

#include <gtest/gtest.h>

namespace plandrix::io {
namespace {

std::span<const std::uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

const std::string kDxf = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";

TEST(FileFormat, FromPathExtensions) {
  const struct {
    const char* path;
    FileFormat::Code code;
  } cases[] = {
      {"drawing.DXF", FileFormat::dxf}, {"drawing.Dxf", FileFormat::dxf}, {"drawing", FileFormat::dxf},
      {"drawing.", FileFormat::dxf},    {"dir.d/.dxf", FileFormat::dxf},  {"a.SVGZ", FileFormat::svgz},
      {"a.svg.txt", FileFormat::unknown}, {"x.png", FileFormat::png},   {"..", FileFormat::dxf},
      {"C:\\plans\\b.DWG", FileFormat::dwg},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFormat::from_path(c.path).code, c.code) << c.path;
}

TEST(Open, RoutesByContentThenExtension) {
  const auto dxf = open(bytes(kDxf), "plan.txt");
  ASSERT_TRUE(dxf);
  EXPECT_FALSE(dxf->converted_dxf);

  EXPECT_EQ(open(bytes("garbage that is no drawing"), "plan.txt").error().message(), "unsupported file type `txt`");
  EXPECT_EQ(open(bytes("abcd"), "x.png").error().message(), "unsupported file type `png`");
  // Six bytes are too short for DWG: the DXF reader answers.
  EXPECT_EQ(open(bytes("AC1018"), "a.dxf").error().message(), "line 1: bad group code `AC1018`");
  // Seven bytes beginning AC10 and two digits are DWG whatever the name says.
  const auto dwg = open(bytes("AC1018 and more"), "a.dxf");
  ASSERT_FALSE(dwg);
  EXPECT_NE(dwg.error().message().find("DWG"), std::string::npos);
  EXPECT_EQ(open(bytes("AC1X18 and more"), "a.dxf").error().message(), "line 1: bad group code `AC1X18 and more`");
  // SVG by extension, in any letter case; its reader's errors name SVG.
  const auto svg = open(bytes("<svg><line x2='1'/></svg>"), "a.SVG");
  ASSERT_TRUE(svg) << svg.error().message();
  EXPECT_EQ(svg->document.model.len(), 1u);
  EXPECT_NE(open(bytes("<svg>"), "a.svg").error().message().find("SVG"), std::string::npos);
}

}  // namespace
}  // namespace plandrix::io
