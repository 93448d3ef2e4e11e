#include "engine/snap_modes.hpp"

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

TEST(OsnapModes, KeywordsNameOneMode) {
    struct Case {
        const char* text;
        std::optional<OsnapMode> want;
    };
    const Case cases[] = {
        {"END", 1},           {"_end", 1},          {"'Endp", 1},      {"int", 32},      {"ins", 64},
        {"nod", 8},           {"nea", 512},         {"non", 0},        {"none", 0},      {"NONE", 0},
        {"app", 2048},        {"appint", 2048},     {"gce", 1024},     {"gcentre", 1024}, {"cen", 4},
        {"centr", 4},         {"centre", 4},        {"per", 128},      {"par", 8192},    {"tan", 256},
        {"__tan", 256},       {"_'_qua", 16},       {"  mid  ", 2},    {"ext", 4096},    {"intersection", 32},
        {"en", std::nullopt}, {"_ta", std::nullopt}, {"endpoints", std::nullopt},        {"x", std::nullopt},
        {"", std::nullopt},   {"__''_", std::nullopt}, {"end point", std::nullopt},      {"appintx", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_osnap_mode(c.text), c.want) << '"' << c.text << '"';
    }
}

TEST(OsnapModes, LabelsOfSingleBitsOnly) {
    struct Case {
        OsnapMode kind;
        const char* label;
    };
    const Case cases[] = {
        {1, "Endpoint"},        {2, "Midpoint"},   {4, "Center"},
        {8, "Node"},            {16, "Quadrant"},  {32, "Intersection"},
        {64, "Insertion"},      {128, "Perpendicular"}, {256, "Tangent"},
        {512, "Nearest"},       {1024, "Geometric Center"}, {2048, "Apparent Intersection"},
        {4096, "Extension"},    {8192, "Parallel"}, {0, "Snap"},
        {3, "Snap"},            {16384, "Snap"},   {65536, "Snap"},
    };
    for (const Case& c : cases) EXPECT_EQ(osnap_mode_label(c.kind), c.label) << c.kind;
}

TEST(OsnapModes, LabelTableCoversEveryModeBitOnce) {
    OsnapMode all = 0;
    for (const OsnapLabel& l : kOsnapLabels) {
        EXPECT_EQ(all & l.value, 0u) << l.label;
        all |= l.value;
    }
    EXPECT_EQ(all, (1u << 14) - 1);
    EXPECT_EQ(kOsnapLabels[3].label, "Geometric Center");
}

TEST(OsnapModes, TrimInputPrefixKeepsCase) {
    EXPECT_EQ(trim_input_prefix("  _'_Abc "), "Abc");
    EXPECT_EQ(trim_input_prefix("\u00a0<30\u3000"), "<30");
    EXPECT_EQ(trim_input_prefix("a_b"), "a_b");
    EXPECT_EQ(trim_input_prefix("__"), "");
}

}  // namespace
}  // namespace plandrix::engine
