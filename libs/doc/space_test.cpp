#include "doc/space.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

TEST(SpaceText, ModelAndQuotedLayoutNames) {
    struct Case { Space space; std::string text; };
    const Case cases[] = {
        {Space::model(), "Model"},
        {Space::paper("A1"), R"(Paper("A1"))"},
        {Space::paper(""), R"(Paper(""))"},
        {Space::paper(R"(Plan "B")"), R"(Paper("Plan \"B\""))"},
        {Space::paper(R"(C:\sheets)"), R"(Paper("C:\\sheets"))"},
        {Space::paper("a\nb\tc\rd"), R"(Paper("a\nb\tc\rd"))"},
        {Space::paper(std::string("nul\0x", 5)), R"(Paper("nul\0x"))"},
        {Space::paper("esc\x1b" "del\x7f"), R"(Paper("esc\u{1b}del\u{7f}"))"},
        // Printable characters outside ASCII stay as they are.
        {Space::paper("Grundri\u00DF \u5E73\u9762"), "Paper(\"Grundri\u00DF \u5E73\u9762\")"},
        // Bytes that are not UTF-8 are shown by value rather than passed on.
        {Space::paper("bad\xff"), R"(Paper("bad\xff"))"},
    };
    for (const Case& c : cases) EXPECT_EQ(space_text(c.space), c.text);
}

}  // namespace
}  // namespace plandrix::doc
