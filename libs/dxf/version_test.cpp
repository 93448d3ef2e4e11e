#include "dxf/version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plandrix::dxf {
namespace {

TEST(DxfVersion, FromHeaderValue) {
  const struct {
    std::string text;
    DxfVersion want;
  } cases[] = {
      {"AC1009", DxfVersion::AC1015},   {"ac1027", DxfVersion::AC1027},
      {" AC1018 ", DxfVersion::AC1018}, {"AC1040", DxfVersion::AC1032},
      {"AC1014", DxfVersion::AC1015},   {"AC1022", DxfVersion::AC1021},
      {"AC", DxfVersion::Unknown},      {"AC10X5", DxfVersion::Unknown},
      {"AC+1018", DxfVersion::Unknown}, {"AC9999999999", DxfVersion::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(version_from_acadver(c.text), c.want) << c.text;
}

TEST(DxfVersion, FromUserInput) {
  const struct {
    std::string text;
    DxfVersion want;
  } cases[] = {
      {"R2013", DxfVersion::AC1027},   {"r2013", DxfVersion::AC1027},
      {"2000", DxfVersion::AC1015},    {"ac1024", DxfVersion::AC1024},
      {"2019", DxfVersion::Unknown},   {"RAC1015", DxfVersion::Unknown},
      {"R 2000", DxfVersion::Unknown}, {"2000 ", DxfVersion::AC1015},
      {"", DxfVersion::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(version_parse(c.text), c.want) << c.text;
  EXPECT_EQ(version_year(DxfVersion::AC1021), "2007");
  EXPECT_EQ(version_name(DxfVersion::AC1032), "AC1032");
}

}  // namespace
}  // namespace plandrix::dxf
