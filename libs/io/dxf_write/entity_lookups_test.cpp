#include "io/dxf_write/entity_lookups.hpp"

#include <gtest/gtest.h>

#include "io/dxf_write/entity_test_util.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {
namespace {

using test::G;
using test::Groups;
using test::show;

TEST(WriterLookups, NamesAreTrimmedAndUpperCased) {
    WritePlan plan;
    plan.linetype_handles["HIDDEN2"] = "L1";
    plan.user_block_handles["MY BLOCK"] = "B1";
    plan.user_block_handles["\xC3\xA9T"] = "B2";
    EXPECT_EQ(linetype_handle(plan, "hidden2"), "L1");
    EXPECT_EQ(block_handle(plan, "  My Block \t"), "B1");
    EXPECT_EQ(block_handle(plan, "\xC3\xA9t"), "B2");  // letters outside ASCII stay as they are
    EXPECT_EQ(block_handle(plan, "\xC3\x89t"), std::nullopt);
    EXPECT_EQ(linetype_handle(plan, "other"), std::nullopt);
}

TEST(WriterLookups, ClassesFirstWins) {
    dxf_raw::ClassMap map;
    dxf_raw::remember_class(map, "IMAGE", {"a", "1"});
    dxf_raw::remember_class(map, "IMAGE", {"b", "2"});
    dxf_raw::remember_class(map, std::nullopt, {"c", "3"});
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map["IMAGE"].first, "a");
}

TEST(WriterLookups, EscapedValuesOfTextRecordsOnly) {
    const auto unescape = [](std::string_view s) { return unescape_text(s); };
    struct Case {
        const char* type;
        Groups in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"text", {G(1, "a^ b"), G(101, "Embedded Object"), G(1, "^ ")}, "1=a^b\n101=Embedded Object\n1=^ \n"},
        {"ATTDEF", {G(1, "^I"), G(3, "p^ ")}, "1=\t\n3=p^\n"},
        {"ATTRIB", {G(1, "^I"), G(3, "p^ ")}, "1=\t\n3=p^ \n"},
        {"MTEXT", {G(1, "^I")}, "1=^I\n"},
        {"DIMENSION", {G(1, "x^ ^Iy")}, "1=x^\ty\n"},
    };
    for (const Case& c : cases) {
        Groups g = c.in;
        convert_escaped_values(c.type, g, unescape);
        EXPECT_EQ(show(g), c.out) << c.type;
    }
}

}  // namespace
}  // namespace plandrix::io::dxf_write
