#include "doc/dynamic_grip.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

TEST(DynamicGripJson, MembersCodesAndOmissions) {
    const DynamicGrip list{-7, GripPart::At, GripShape::List, {1.5, 2}, {std::nan(""), 1}, "Size", {}};
    EXPECT_EQ(dynamic_grip_json(list).dump(),
              R"({"at":[1.5,2.0],"dir":[null,1.0],"node":-7,"part":"at","property":"Size","shape":"list"})");

    const DynamicGrip linear{12, GripPart::End, GripShape::Linear, {0, 0}, {1, 0}, "Distance1", {"10", "20"}};
    const nlohmann::json j = dynamic_grip_json(linear);
    EXPECT_EQ(j["part"], "end");
    EXPECT_EQ(j["shape"], "linear");
    EXPECT_EQ(j["choices"], (nlohmann::json{"10", "20"}));

    const nlohmann::json base = dynamic_grip_json(DynamicGrip{});
    EXPECT_EQ(base["part"], "base");
    EXPECT_EQ(base["shape"], "point");
    EXPECT_FALSE(base.contains("choices"));
}

}  // namespace
}  // namespace plandrix::doc
