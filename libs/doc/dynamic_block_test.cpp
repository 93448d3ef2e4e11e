#include "doc/dynamic_block.hpp"

#include <gtest/gtest.h>

#include "doc/raw_sections.hpp"

namespace plandrix::doc {
namespace {

TEST(DynamicBlock, OnlyKeptRecordsWithTheEnhancedBlockEntry) {
    Document d;
    EXPECT_FALSE(is_dynamic_block(d, "Door"));
    EXPECT_FALSE(is_dynamic_block(d, "*Model_Space"));

    dxf_raw::RawSections raw;
    auto link = [&](const char* name, std::uint64_t dictionary) {
        dxf_raw::RawExtras& x = raw.symbol_extras[{"BLOCK_RECORD", name}];
        x.has_xdictionary = true;
        x.xdictionary = dictionary;
    };
    link("DOOR", 0x40);
    link("WINDOW", 0x41);
    raw.symbol_extras[{"BLOCK_RECORD", "BARE"}].reactors = {0x40};
    raw.objects.push_back({"DICTIONARY", {{3, "ACAD_XREC_ROUNDTRIP"}, {350, "42"}, {3, "ACAD_ENHANCEDBLOCK"}}, Handle{0x40}});
    raw.objects.push_back({"DICTIONARY", {{3, "acad_enhancedblock"}, {1, "ACAD_ENHANCEDBLOCK"}}, Handle{0x41}});
    d.raw_sections = make_shared_record<dxf_raw::RawSections>(std::move(raw));

    EXPECT_TRUE(is_dynamic_block(d, "door"));
    EXPECT_TRUE(is_dynamic_block(d, "DOOR"));
    EXPECT_FALSE(is_dynamic_block(d, "Window"));  // wrong case of the text, wrong group code
    EXPECT_FALSE(is_dynamic_block(d, "Bare"));
    EXPECT_FALSE(is_dynamic_block(d, "Missing"));
}

}  // namespace
}  // namespace plandrix::doc
