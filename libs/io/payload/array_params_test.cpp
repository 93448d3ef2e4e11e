#include "io/payload/array_params.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

doc::ArrayParams rect(std::uint32_t cols, std::uint32_t rows, std::uint32_t levels) {
    doc::ArrayParams p;
    p.source = "*U1";
    p.kind = doc::RectArray{cols, rows, 10.0, 5.0, 0.0, 0.0};
    p.levels = levels;
    return p;
}

TEST(ArrayParamsPayload, ExactTextInMemberOrder) {
    EXPECT_EQ(serialize(rect(4, 3, 1)),
              R"({"source":"*U1","kind":{"type":"rect","cols":4,"rows":3,"colSpacing":10.0,"rowSpacing":5.0,)"
              R"("axisAngle":0.0,"rowElevation":0.0},"levels":1,"levelSpacing":0.0})");
    doc::ArrayParams polar;
    polar.source = "B";
    polar.kind = doc::PolarArray{{0, 0}, 6, 360.0, true, 1, 0.0, 0.0};
    polar.levels = 1;
    polar.replaced = {{1, 0, 0, "Other"}};
    const std::string text = serialize(polar);
    EXPECT_EQ(text, R"({"source":"B","kind":{"type":"polar","center":{"x":0.0,"y":0.0},"items":6,"fill":360.0,)"
                    R"("rotate":true,"rows":1,"rowSpacing":0.0,"rowElevation":0.0},"levels":1,"levelSpacing":0.0,)"
                    R"("replaced":[{"i":1,"j":0,"level":0,"block":"Other"}]})");
    EXPECT_EQ(*array_params_from_json(text), polar);
}

TEST(ArrayParamsPayload, DefaultsAndRefusals) {
    const auto minimal = array_params_from_json(
        R"({"source":"S","kind":{"rows":2,"cols":3,"colSpacing":1,"rowSpacing":1,"type":"rect"}})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->levels, 1u);
    EXPECT_TRUE(minimal->replaced.empty());
    const auto polar = array_params_from_json(
        R"({"source":"S","kind":{"center":[1,2],"items":4,"fill":90,"rotate":false,"type":"polar"}})");
    ASSERT_TRUE(polar);
    EXPECT_EQ(std::get<doc::PolarArray>(polar->kind).rows, 1u);

    for (const char* bad : {
             R"({"source":"S","kind":{"type":"Rect","cols":1,"rows":1,"colSpacing":1,"rowSpacing":1}})",
             R"({"source":"S","kind":{"type":"path"}})",
             R"({"source":"S","kind":{"cols":1,"rows":1,"colSpacing":1,"rowSpacing":1}})",
             R"({"source":"S","kind":{"type":"rect","cols":4.0,"rows":1,"colSpacing":1,"rowSpacing":1}})",
             R"({"source":"S","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":1,"rowSpacing":1},"replaced":null})",
             R"({"source":"S","kind":{"type":"rect","cols":1,"rows":1,"colSpacing":1,"rowSpacing":1},"replaced":[{"i":0,"j":0}]})",
         })
        EXPECT_FALSE(array_params_from_json(bad)) << bad;
    const auto no_level = array_params_from_json(
        R"({"source":"S","kind":["rect",1,1,1,1],"replaced":[{"i":0,"j":0,"block":"X"}]})");
    ASSERT_TRUE(no_level);
    EXPECT_EQ(no_level->replaced[0].level, 0u);
}

TEST(ArrayParamsPayload, Validity) {
    EXPECT_TRUE(rect(1000, 1000, 10).is_valid());
    EXPECT_FALSE(rect(1000, 1000, 11).is_valid());
    EXPECT_FALSE(rect(0, 1, 1).is_valid());
    EXPECT_FALSE(rect(1, 1, 0).is_valid());
    auto blank = rect(1, 1, 1);
    blank.source = "   ";
    EXPECT_FALSE(blank.is_valid());
    auto nan = rect(1, 1, 1);
    nan.level_spacing = std::nan("");
    EXPECT_FALSE(nan.is_valid());
    // Written with its default instead, so a reopen keeps the array.
    EXPECT_TRUE(array_params_from_json(serialize(nan))->is_valid());
}

}  // namespace
}  // namespace plandrix::io::payload
