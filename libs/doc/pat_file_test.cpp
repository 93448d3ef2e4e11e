#include "doc/pat_file.hpp"

#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> names(const PatternFile& f) {
    std::vector<std::string> out;
    for (const auto& p : f.patterns) out.push_back(p.name);
    return out;
}

// A family line "0,0,0,0,1" followed by `dashes` dashes of 0.5 (and a
// trailing comma when asked).
std::string family_with_dashes(std::size_t dashes, bool trailing_comma = false) {
    std::string line = "0,0,0,0,1";
    for (std::size_t i = 0; i < dashes; ++i) line += ",0.5";
    if (trailing_comma) line += ",";
    return line;
}

TEST(PatFile, NothingButBlanksAndComments) {
    for (const char* text : {"", "\xEF\xBB\xBF", "\n \n\t\n", "; header\n  ;*X,y\n;0,0,0,0,1\n"}) {
        auto f = parse_pat_file(text);
        EXPECT_THAT(f.patterns, IsEmpty()) << text;
        EXPECT_THAT(f.problems, IsEmpty()) << text;
    }
}

TEST(PatFile, ReadsPatternsAndFamilies) {
    auto f = parse_pat_file(
        "\xEF\xBB\xBF; user patterns\r\n"
        "*mybrick, Brick courses ; laid in stretcher bond\r\n"
        "0, 0,0, 0,.25\r\n"
        " 90, 0,0, 0,.5, .25,-.25 ; the joints\r\n"
        "\r\n"
        "*Stripes\r\n"
        "45, 1e-1, -2, 0.5, -0.125,\r\n");
    EXPECT_THAT(f.problems, IsEmpty());
    ASSERT_THAT(names(f), ElementsAre("MYBRICK", "STRIPES"));
    EXPECT_EQ(f.patterns[0].description, "Brick courses");
    EXPECT_THAT(f.patterns[0].lines,
                ElementsAre(PatternLine{0, {0, 0}, {0, 0.25}, {}}, PatternLine{90, {0, 0}, {0, 0.5}, {0.25, -0.25}}));
    EXPECT_EQ(f.patterns[1].description, "");
    EXPECT_THAT(f.patterns[1].lines, ElementsAre(PatternLine{45, {0.1, -2}, {0.5, -0.125}, {}}));

    // The same text with LF line ends reads alike.
    auto lf = parse_pat_file("*A,a\n0,0,0,0,1\n*A2\nx\n");
    auto crlf = parse_pat_file("*A,a\r\n0,0,0,0,1\r\n*A2\r\nx\r\n");
    EXPECT_EQ(lf.patterns, crlf.patterns);
    EXPECT_EQ(lf.problems, crlf.problems);
    EXPECT_THAT(lf.problems, ElementsAre("line 4: pattern A2: `x` is not a number; skipped"));
}

TEST(PatFile, BadFamiliesDropTheirPattern) {
    struct Case {
        std::string family;
        std::string message;
    };
    const Case cases[] = {
        {"0,,0,0,1", "`` is not a number"},
        {"0,0,0,0", "a line family needs angle, x, y, delta-x and delta-y"},
        {"0,0,0,0,", "`` is not a number"},
        {"0,0,0,0,0", "a line family with zero spacing (delta-y)"},
        {"0,0,0,0,1e-10", "a line family with zero spacing (delta-y)"},
        {"0,0,0,0,1,abc", "`abc` is not a number"},
        {"0,0,0,0,1,inf", "`inf` is not a number"},
        {"0,0,0,0,1,nan", "`nan` is not a number"},
        {"0,0,0,0,1000000.5", "`1000000.5` is not a number"},
        {"0,0,0,0,1,1 2", "`1 2` is not a number"},
        {family_with_dashes(257), "more than 256 dashes in a line family"},
        {family_with_dashes(256, true), "more than 256 dashes in a line family"},
    };
    for (const auto& c : cases) {
        // The good family after the bad one is ignored silently; the next
        // pattern is read.
        auto f = parse_pat_file("*BAD,x\n0,0,0,0,1\n" + c.family + "\n0,0,0,0,1\n*GOOD\n0,0,0,0,1\n");
        EXPECT_THAT(names(f), ElementsAre("GOOD")) << c.family;
        EXPECT_THAT(f.problems, ElementsAre("line 3: pattern BAD: " + c.message + "; skipped")) << c.family;
    }
}

TEST(PatFile, AcceptedFamilyLimits) {
    auto f = parse_pat_file("*P\n" + family_with_dashes(256) + "\n0,0,0,0,-0.125\n0,0,0,0,1,,\n-1e6,1e6,0,0,1\n");
    EXPECT_THAT(f.problems, IsEmpty());
    ASSERT_EQ(f.patterns.size(), 1u);
    ASSERT_EQ(f.patterns[0].lines.size(), 4u);
    EXPECT_EQ(f.patterns[0].lines[0].dashes.size(), 256u);
    EXPECT_EQ(f.patterns[0].lines[1].delta[1], -0.125);
    EXPECT_THAT(f.patterns[0].lines[2].dashes, IsEmpty());
}

TEST(PatFile, HeaderProblems) {
    auto f = parse_pat_file(
        "*EMPTY,no families\n"   // 1
        "*NEXT\n"                // 2
        "0,0,0,0,1\n"            // 3
        "* ,blank name\n"        // 4
        "0,0,0,0,1\n"            // 5
        "*next,again\n"          // 6
        "0,0,0,0,2\n"            // 7
        "*\x01" "ctl\n"          // 8
        "*LAST\n");              // 9
    EXPECT_THAT(names(f), ElementsAre("NEXT"));
    EXPECT_EQ(f.patterns[0].lines[0].delta[1], 1);
    EXPECT_THAT(f.problems,
                ElementsAre("line 1: pattern EMPTY has no line families; skipped",
                            "line 4: a definition without a name; skipped",
                            "line 5: line family without a *NAME line before it; skipped",
                            "line 6: pattern NEXT is defined twice; the first definition is kept",
                            "line 8: a definition name that is too long or has control characters; skipped",
                            "line 9: pattern LAST has no line families; skipped"));
}

TEST(PatFile, LineLengthCountedAfterTheComment) {
    // "0,0,0,0," then blanks, then "1": the blanks belong to the last field.
    auto padded = [](std::size_t chars) { return "0,0,0,0," + std::string(chars - 9, ' ') + "1"; };
    auto f = parse_pat_file("*P\n" + padded(4097) + "\n" + padded(4096) + "\n" + padded(4096) + ";" +
                            std::string(5000, 'x') + "\n");
    EXPECT_THAT(f.problems, ElementsAre("line 2: line too long; skipped"));
    ASSERT_EQ(f.patterns.size(), 1u);
    EXPECT_EQ(f.patterns[0].lines.size(), 2u);
    // Characters, not bytes: a header of 4096 characters, most of them two
    // bytes long.
    std::string accents;
    for (int i = 0; i < 4093; ++i) accents += "\xC3\xA9";
    auto g = parse_pat_file("*N," + accents + "\n0,0,0,0,1\n");
    EXPECT_THAT(g.problems, IsEmpty());
    EXPECT_EQ(g.patterns.size(), 1u);
}

TEST(PatFile, TooManyFamiliesDropThePatternOnce) {
    std::string text = "*BIG\n";
    for (int i = 0; i < 1030; ++i) text += "0,0,0,0,1\n";
    text += "*SMALL\n0,0,0,0,1\n";
    auto f = parse_pat_file(text);
    EXPECT_THAT(names(f), ElementsAre("SMALL"));
    EXPECT_THAT(f.problems, ElementsAre("line 1026: pattern BIG: more than 1024 line families; skipped"));

    std::string exact = "*EXACT\n";
    for (int i = 0; i < 1024; ++i) exact += "0,0,0,0,1\n";
    EXPECT_EQ(parse_pat_file(exact).patterns.at(0).lines.size(), 1024u);
}

TEST(PatFile, TooManyPatterns) {
    std::string text;
    for (int i = 0; i < 4098; ++i) text += fmt::format("*P{}\n0,0,0,0,1\n", i);
    auto f = parse_pat_file(text);
    ASSERT_EQ(f.patterns.size(), 4096u);
    EXPECT_EQ(f.patterns.back().name, "P4095");
    EXPECT_THAT(f.problems, ElementsAre("line 8193: more than 4096 patterns; P4096 skipped",
                                        "line 8195: more than 4096 patterns; P4097 skipped"));
}

TEST(PatFile, ProblemListIsCapped) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "0,0,0,0,1\n";
    auto f = parse_pat_file(text);
    ASSERT_EQ(f.problems.size(), 101u);
    EXPECT_EQ(f.problems[99], "line 100: line family without a *NAME line before it; skipped");
    EXPECT_EQ(f.problems[100], "more problems not listed");
}

}  // namespace
}  // namespace plandrix::doc
