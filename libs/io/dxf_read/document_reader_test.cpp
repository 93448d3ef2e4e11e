#include "io/dxf_read/document_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace plandrix::io::dxf_read {
namespace {

std::expected<doc::Document, IoError> read(std::string_view text) {
  return read_document({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(DocumentReader, FailsOnlyWhenGroupsCannotBeReadOrNoSectionExists) {
  EXPECT_EQ(read("").error().message(), "not a DXF file");
  EXPECT_EQ(read("hello\nworld\n").error().message(), "line 1: bad group code `hello`");
  EXPECT_EQ(read("0\nLINE\n8\n0\n0\nEOF\n").error().message(), "no sections found");
}

TEST(DocumentReader, StartsFromImperialDefaultsWithUnitlessInsunits) {
  const auto doc = read("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->header.get_i64("INSUNITS", -1), 0);
  EXPECT_EQ(doc->header.get_i64("MEASUREMENT", -1), 0);
  ASSERT_FALSE(doc->layers.empty());
  EXPECT_EQ(doc->layers.front().name, "0");

  const auto metric = read("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(metric);
  EXPECT_EQ(metric->header.get_i64("INSUNITS", -1), 4);
  EXPECT_EQ(metric->header.get_i64("MEASUREMENT", -1), 1);
  EXPECT_EQ(metric->header.get_str("DIMBLK", "?"), doc->header.get_str("DIMBLK", "?"));
}

TEST(DocumentReader, CountsRecordsOutsideSections) {
  const auto doc = read(
      "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nLINE\n8\n0\n0\nCIRCLE\n0\nSECTION\n2\nentities\n0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->left_out.at("(no section)"), 2u);
  EXPECT_EQ(doc->left_out.size(), 1u);
}

TEST(DocumentReader, HandleSeedFromHandlesAndHeader) {
  const std::string entities = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n5\n1F4\n8\n0\n0\nENDSEC\n";
  const struct {
    std::string header_seed;
    std::uint64_t seed;
  } cases[] = {{"100", 0x1F5}, {"5000", 0x5000}, {"zz", 0x1F5}};
  for (const auto& c : cases) {
    const auto doc = read("0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n" + c.header_seed + "\n0\nENDSEC\n" + entities +
                          "0\nEOF\n");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->handle_seed, c.seed) << c.header_seed;
  }
}

TEST(HeaderReader, VariablesAndTheirSpecialForms) {
  const auto doc = read(
      "0\nSECTION\n2\nHEADER\n"
      "5\nbefore the first name\n"
      "9\n$ACADVER\n1\nAC1032\n"
      "9\n$INSBASE\n10\n1\n20\n2\n30\n3\n"
      "9\n$LIMMIN\n10\n4\n20\n5\n"
      "9\n$EXTMIN\n10\n1\n20\n2\n30\n3\n40\n4\n"
      "9\n$ANGBASE\n50\n90\n"
      "9\n$DIMJOGANG\n40\n0.7853981633974483\n"
      "9\n$DIMDSEP\n70\n44\n"
      "9\n$SNAPUNIT\n10\n0\n20\n0.5\n"
      "9\n$GRIDUNIT\n10\n0\n20\n0\n"
      "9\n$$ltscale\n40\n2\n"
      "9\n$LTSCALE\n40\n3\n"
      "9\n$EMPTY\n"
      "0\nENDSEC\n0\nEOF\n");
  ASSERT_TRUE(doc);
  using HV = doc::HeaderValue;
  const doc::Header& h = doc->header;
  EXPECT_EQ(*h.get("ACADVER"), HV(HV::Text{"AC1032"}));
  EXPECT_EQ(*h.get("INSBASE"), HV(HV::Point{{1, 2, 3}}));
  EXPECT_EQ(*h.get("LIMMIN"), HV(HV::Point{{4, 5, 0}}));
  const auto* extmin = h.get("EXTMIN");
  EXPECT_TRUE(extmin == nullptr || *extmin != HV(HV::Point{{1, 2, 3}}));
  EXPECT_EQ(*h.get("ANGBASE"), HV(HV::Real{1.5707963267948966}));
  EXPECT_EQ(*h.get("DIMJOGANG"), HV(HV::Real{45.0}));
  EXPECT_EQ(*h.get("DIMDSEP"), HV(HV::Text{","}));
  const auto* snap = h.get("SNAPUNIT");
  EXPECT_TRUE(snap == nullptr || *snap != HV(HV::Point{{0, 0.5, 0}}));
  EXPECT_EQ(*h.get("GRIDUNIT"), HV(HV::Point{{0, 0, 0}}));
  EXPECT_EQ(*h.get("LTSCALE"), HV(HV::Real{3.0}));
  EXPECT_EQ(h.get("EMPTY"), nullptr);
}

}  // namespace
}  // namespace plandrix::io::dxf_read
