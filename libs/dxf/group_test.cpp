#include "dxf/group.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plandrix::dxf {
namespace {

TEST(FormatReal, ShortestPlainDigits) {
  const struct {
    double x;
    std::string text;
  } cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "-0.0"},
      {1e21, "1" + std::string(21, '0') + ".0"},
      {1e-7, "0.0000001"},
      {5e-324, "0." + std::string(323, '0') + "5"},
      {-12.5, "-12.5"},
      {123456.0, "123456.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_real(c.x), c.text) << c.x;
}

TEST(FormatInt, FullRange) {
  EXPECT_EQ(format_int(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(format_int(42), "42");
}

TEST(ValueConversions, LenientNumbers) {
  const struct {
    Value v;
    std::int64_t as_int;
    double as_real;
  } cases[] = {
      {Value::text(" 42\t"), 42, 42.0},
      {Value::text("3.9"), 3, 3.9},
      {Value::text("-3.9"), -3, -3.9},
      {Value::text("1e3"), 1000, 1000.0},
      {Value::text("+"), 0, 0.0},
      {Value::text("0x10"), 0, 0.0},
      {Value::text(""), 0, 0.0},
      {Value::text("inf"), 0, 0.0},
      {Value::text("1e400"), 0, 0.0},
      {Value::text("  .5  "), 0, 0.5},
      {Value::text("\xC2\xA0" "7\xE3\x80\x80"), 7, 7.0},  // no-break and ideographic space
      {Value::real(1e300), std::numeric_limits<std::int64_t>::max(), 1e300},
      {Value::real(-1e300), std::numeric_limits<std::int64_t>::min(), -1e300},
      {Value::real(std::numeric_limits<double>::quiet_NaN()), 0, 0.0},
      {Value::binary("0A"), 0, 0.0},
      {Value::boolean(true), 1, 1.0},
      {Value::integer(-5), -5, -5.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.as_int(), c.as_int) << c.v.to_text();
    EXPECT_EQ(c.v.as_real(), c.as_real) << c.v.to_text();
  }
}

TEST(ValueConversions, ToText) {
  EXPECT_EQ(Value::real(2.0).to_text(), "2.0");
  EXPECT_EQ(Value::integer(-7).to_text(), "-7");
  EXPECT_EQ(Value::boolean(false).to_text(), "0");
  EXPECT_EQ(Value::binary("ab01").to_text(), "ab01");
}

TEST(ValueType, CodeTable) {
  const struct {
    std::int32_t code;
    ValueType type;
  } cases[] = {
      {-1, ValueType::Text},   {0, ValueType::Text},     {10, ValueType::Real},  {59, ValueType::Real},
      {60, ValueType::Int16},  {80, ValueType::Text},    {90, ValueType::Int32}, {105, ValueType::Text},
      {140, ValueType::Real},  {160, ValueType::Int64},  {175, ValueType::Int16}, {290, ValueType::Bool},
      {310, ValueType::Binary}, {330, ValueType::Text},  {370, ValueType::Int16}, {390, ValueType::Text},
      {420, ValueType::Int32}, {462, ValueType::Real},   {999, ValueType::Text}, {1004, ValueType::Binary},
      {1040, ValueType::Real}, {1070, ValueType::Int16}, {1071, ValueType::Int32}, {1072, ValueType::Text},
  };
  for (const auto& c : cases) EXPECT_EQ(value_type(c.code), c.type) << c.code;
}

TEST(SplitRecords, DropsLeadingGroupsAndKeepsEmptyRecords) {
  const std::vector<Group> groups = {{5, Value::text("A")}, {0, Value::text("LINE")}, {8, Value::text("0")},
                                     {0, Value::text("CIRCLE")}, {0, Value::real(2.0)}};
  const auto records = split_records(groups);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].record_type, "LINE");
  ASSERT_EQ(records[0].groups.size(), 1u);
  EXPECT_EQ(records[0].groups[0], Group(8, Value::text("0")));
  EXPECT_TRUE(records[1].groups.empty());
  EXPECT_EQ(records[2].record_type, "2.0");
}

}  // namespace
}  // namespace plandrix::dxf
