#include "doc/linetype.hpp"

#include <cmath>
#include <numbers>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> names(const LinetypeFile& f) {
    std::vector<std::string> out;
    for (const auto& lt : f.linetypes) out.push_back(lt.name);
    return out;
}

LinetypeElement dash(double length) {
    LinetypeElement e;
    e.length = length;
    return e;
}

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(LinFile, NothingButBlanksCommentsAndByteOrderMarks) {
    for (const char* text : {"", "\xEF\xBB\xBF\xEF\xBB\xBF", "\n\n   \n", ";; comment\n; *NOT,a header\n\t; x,1\n"}) {
        auto f = parse_lin_file(text);
        EXPECT_THAT(f.linetypes, IsEmpty()) << text;
        EXPECT_THAT(f.problems, IsEmpty()) << text;
    }
}

TEST(LinFile, ReadsDefinitionsWithTheirElements) {
    auto f = parse_lin_file(
        "\xEF\xBB\xBF;; Plandrix linetypes\n"
        "*DASHED,Dashed __ __ __\n"
        "A,.5,-.25\n"
        "\n"
        "*Dots\n"
        "a, 0 , -0.25\n"
        "*GAS_LINE,Gas line ----GAS----\n"
        "A,.5,-.2,[\"GAS\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25\n"
        "*NOALIGN , no alignment letter  \n"
        "0.5,-0.25\n");
    EXPECT_THAT(f.problems, IsEmpty());
    ASSERT_THAT(names(f), ElementsAre("DASHED", "Dots", "GAS_LINE", "NOALIGN"));

    EXPECT_EQ(f.linetypes[0].description, "Dashed __ __ __");
    ASSERT_EQ(f.linetypes[0].pattern.size(), 2u);
    EXPECT_EQ(f.linetypes[0].pattern[0], dash(0.5));
    EXPECT_EQ(f.linetypes[0].pattern[1].length, -0.25);

    EXPECT_EQ(f.linetypes[1].description, "");
    ASSERT_EQ(f.linetypes[1].pattern.size(), 2u);
    EXPECT_EQ(f.linetypes[1].pattern[0].length, 0.0);

    const auto& gas = f.linetypes[2].pattern;
    ASSERT_EQ(gas.size(), 3u);
    EXPECT_EQ(gas[0], dash(0.5));
    LinetypeElement text_element;
    text_element.length = -0.2;
    text_element.text = "GAS";
    text_element.style = "STANDARD";
    text_element.scale = 0.1;
    text_element.offset = {-0.1, -0.05};
    EXPECT_EQ(gas[1], text_element);
    EXPECT_EQ(gas[2].length, -0.25);

    EXPECT_EQ(f.linetypes[3].description, "no alignment letter");
    EXPECT_EQ(f.linetypes[3].pattern.size(), 2u);
}

TEST(LinFile, TextElementsRideOnThePreviousElement) {
    auto pattern = [](std::string_view line) {
        auto f = parse_lin_file("*T\n" + std::string(line) + "\n");
        EXPECT_THAT(f.problems, IsEmpty()) << line;
        return f.linetypes.empty() ? std::vector<LinetypeElement>{} : f.linetypes[0].pattern;
    };
    // First in the pattern: a dot of its own.
    auto p = pattern(R"(A,["X",STD],1)");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].length, 0.0);
    EXPECT_EQ(p[0].text, "X");
    EXPECT_EQ(p[1].text, std::nullopt);
    // Right after another text: a dot of its own.
    p = pattern(R"(A,1,["X",STD],["Y",STD2])");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].length, 1.0);
    EXPECT_EQ(p[0].text, "X");
    EXPECT_EQ(p[1].length, 0.0);
    EXPECT_EQ(p[1].text, "Y");
    EXPECT_EQ(p[1].style, "STD2");
    // A text alone is a pattern; commas and brackets inside quotes are text.
    p = pattern(R"(A,[ "a,b]" , STD ])");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].text, "a,b]");
    EXPECT_EQ(p[0].style, "STD");
}

TEST(LinFile, TextElementRotationScaleAndOffsets) {
    constexpr double kQuarter = std::numbers::pi / 2;
    const struct {
        const char* options;
        double rotation;
        bool absolute;
        double scale;
        Vec2 offset;
    } cases[] = {
        {"R=90", kQuarter, false, 1, {}},
        {"r = 100g", kQuarter, false, 1, {}},
        {"R=1.5708R", 1.5708, false, 1, {}},
        {"R=90d", kQuarter, false, 1, {}},
        {"U=-45", -kQuarter / 2, false, 1, {}},
        {"A=90", kQuarter, true, 1, {}},
        {"A=90,R=45", kQuarter / 2, false, 1, {}},
        {"R=45,A=90", kQuarter, true, 1, {}},
        {"S=2,S=3", 0, false, 3, {}},
        {"s=1e6, x=-1e6, y= 2.5 ,, ", 0, false, 1e6, {-1e6, 2.5}},
    };
    for (const auto& c : cases) {
        auto f = parse_lin_file(std::string("*T\nA,1,[\"t\",STD,") + c.options + "]\n");
        ASSERT_THAT(f.problems, IsEmpty()) << c.options;
        ASSERT_EQ(f.linetypes.size(), 1u) << c.options;
        const auto& e = f.linetypes[0].pattern[0];
        EXPECT_NEAR(e.rotation, c.rotation, 1e-12) << c.options;
        EXPECT_EQ(e.absolute, c.absolute) << c.options;
        EXPECT_EQ(e.scale, c.scale) << c.options;
        EXPECT_EQ(e.offset, c.offset) << c.options;
    }
}

TEST(LinFile, BadPatternLinesAreReportedAndSkipped) {
    const struct {
        const char* pattern_line;
        const char* message;  // after "line 2: linetype T: ", before "; skipped"
    } cases[] = {
        {"A", "no dashes"},
        {"a,,", "no dashes"},
        {"A,0,0", "every element has zero length"},
        {"B,1", "unknown alignment `B` (expected A)"},
        {"AA,1", "unknown alignment `AA` (expected A)"},
        {"A,1,x", "`x` is not a dash length"},
        {"A,1,2e6", "`2e6` is not a dash length"},
        {"A,1,inf", "`inf` is not a dash length"},
        {"A,1,nan", "`nan` is not a dash length"},
        {"A,1,1 2", "`1 2` is not a dash length"},
        {"A,1]", "a ] without its ["},
        {"A,1,[\"T\",S", "an unclosed [ or \""},
        {"A,1,\"x", "an unclosed [ or \""},
        {"A,1,[\"T\",S]x", "`[\"T\",S]x` is not a complete [ ] element"},
        {"A,1,[\"T\"]", "text element: the text style is missing"},
        {"A,1,[\"T\",  ]", "text element: the text style is missing"},
        {"A,1,[\"T\",S=1]", "text element: the text style is missing"},
        {"A,1,[\"T\" x,STD]", "text element: expected a comma after the text"},
        {"A,1,[\"T\",STD,Q=1]", "text element: unknown option `Q`"},
        {"A,1,[\"T\",STD,xy=1]", "text element: unknown option `XY`"},
        {"A,1,[\"T\",STD, s ]", "text element: `s` is not key=value"},
        {"A,1,[\"T\",STD,S=0]", "text element: bad scale `0`"},
        {"A,1,[\"T\",STD,S=-1]", "text element: bad scale `-1`"},
        {"A,1,[\"T\",STD,S=2e6]", "text element: bad scale `2e6`"},
        {"A,1,[\"T\",STD,R=1x]", "text element: bad rotation `1x`"},
        {"A,1,[\"T\",STD,A=100001]", "text element: bad rotation `100001`"},
        {"A,1,[\"T\",STD,U=d]", "text element: bad rotation `d`"},
        {"A,1,[\"T\",STD,X=2e6]", "text element: bad X offset `2e6`"},
        {"A,1,[\"T\",STD,Y=]", "text element: bad Y offset ``"},
        {"A,1,[\"T\x01\",STD]", "embedded text that is too long or has control characters"},
        {"A,1,[\"T\xC2\x85\",STD]", "embedded text that is too long or has control characters"},
    };
    for (const auto& c : cases) {
        auto f = parse_lin_file(std::string("*T\n") + c.pattern_line + "\n*OK\nA,1\n");
        EXPECT_THAT(names(f), ElementsAre("OK")) << c.pattern_line;
        EXPECT_THAT(f.problems, ElementsAre(std::string("line 2: linetype T: ") + c.message + "; skipped"))
            << c.pattern_line;
    }
}

TEST(LinFile, HeaderAndOrderProblems) {
    const struct {
        const char* text;
        std::vector<std::string> linetypes;
        std::vector<std::string> problems;
    } cases[] = {
        {"*,desc\nA,1\n",
         {},
         {"line 1: a definition without a name; skipped",
          "line 2: pattern line without a *NAME line before it; skipped"}},
        {"*   \n", {}, {"line 1: a definition without a name; skipped"}},
        {"*DASH,x\n\n*DOT\nA,0,-1\n", {"DOT"}, {"line 1: linetype DASH has no pattern line; skipped"}},
        {"; head\n*LAST,no pattern", {}, {"line 2: linetype LAST has no pattern line; skipped"}},
        {"*A\nA,1\nA,2\n", {"A"}, {"line 3: pattern line without a *NAME line before it; skipped"}},
        {"*Border\nA,1\n*BORDER\nA,2\n*border\nA,3\n",
         {"Border"},
         {"line 4: linetype BORDER is defined twice; the first definition is kept",
          "line 6: linetype border is defined twice; the first definition is kept"}},
        // Only ASCII letters are folded.
        {"*\xC3\x84\nA,1\n*\xC3\xA4\nA,2\n", {"\xC3\x84", "\xC3\xA4"}, {}},
        // A failed definition does not reserve its name.
        {"*X\nA,q\n*x\nA,1\n", {"x"}, {"line 2: linetype X: `q` is not a dash length; skipped"}},
        // A lone carriage return does not end a line.
        {"*A\rA,1\n",
         {},
         {"line 1: a definition name that is too long or has control characters; skipped"}},
        {"*S\nA,.5,[CIRC1,ltypeshp.shx,x=-.1,s=.1],-.1,1\n",
         {"S"},
         {"line 2: linetype S: shape CIRC1 needs an SHX shape file, which Plandrix can't read; left out"}},
        {"*S\nA,[ BOX ]\n",
         {},
         {"line 2: linetype S: shape BOX needs an SHX shape file, which Plandrix can't read; left out",
          "line 2: linetype S: no dashes; skipped"}},
    };
    for (const auto& c : cases) {
        auto f = parse_lin_file(c.text);
        EXPECT_EQ(names(f), c.linetypes) << c.text;
        EXPECT_EQ(f.problems, c.problems) << c.text;
    }
    // The shape leaves the rest of the pattern in place.
    auto f = parse_lin_file("*S\nA,.5,[CIRC1,ltypeshp.shx,x=-.1,s=.1],-.1,1\n");
    ASSERT_EQ(f.linetypes.size(), 1u);
    ASSERT_EQ(f.linetypes[0].pattern.size(), 3u);
    EXPECT_EQ(f.linetypes[0].pattern[1], dash(-0.1));
}

TEST(LinFile, CrLfReadsLikeLf) {
    const std::string lf = "; x\n*A,first\nA,1,-1\n\n*B\nB\n*C\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    auto a = parse_lin_file(lf), b = parse_lin_file(crlf);
    EXPECT_EQ(a.linetypes, b.linetypes);
    EXPECT_EQ(a.problems, b.problems);
    EXPECT_THAT(b.problems, ElementsAre("line 6: linetype B: unknown alignment `B` (expected A); skipped",
                                        "line 7: linetype C has no pattern line; skipped"));
}

TEST(LinFile, LimitsOnLinesNamesAndElements) {
    // Characters are counted, not bytes.
    const std::string e_acute = "\xC3\xA9";
    struct Case {
        std::string text;
        std::size_t linetypes;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"*" + repeat("N", 255) + "\nA,1\n", 1, {}},
        {"*" + repeat(e_acute, 255) + "\nA,1\n", 1, {}},
        {"*" + repeat("N", 256) + "\nA,1\n",
         0,
         {"line 1: a definition name that is too long or has control characters; skipped",
          "line 2: pattern line without a *NAME line before it; skipped"}},
        {"*N," + repeat("d", 4093) + "\nA,1\n", 1, {}},
        {"*N," + repeat(e_acute, 4093) + "\nA,1\n", 1, {}},
        {"*N," + repeat("d", 4094) + "\nA,1\n",
         0,
         {"line 1: line too long; skipped", "line 2: pattern line without a *NAME line before it; skipped"}},
        // An overlong line keeps the open header open.
        {"*N\n" + repeat("1,", 2048) + "1\nA,1\n", 1, {"line 2: line too long; skipped"}},
        {"*N\nA" + repeat(",1", 256) + "\n", 1, {}},
        {"*N\nA" + repeat(",1", 257) + "\n", 0, {"line 2: linetype N: more than 256 elements; skipped"}},
        {"*N\n1" + repeat(",-1", 256) + "\n", 0, {"line 2: linetype N: more than 256 elements; skipped"}},
        // Empty fields count against the field limit, not the element limit.
        {"*N\nA" + repeat(",", 512) + "1\n", 1, {}},
        {"*N\nA" + repeat(",", 513) + "1\n", 0, {"line 2: linetype N: more than 256 elements; skipped"}},
    };
    for (const auto& c : cases) {
        auto f = parse_lin_file(c.text);
        EXPECT_EQ(f.linetypes.size(), c.linetypes) << c.text.substr(0, 40);
        EXPECT_EQ(f.problems, c.problems) << c.text.substr(0, 40);
    }
    auto f = parse_lin_file("*N," + repeat(e_acute, 4093) + "\nA,1\n");
    ASSERT_EQ(f.linetypes.size(), 1u);
    EXPECT_EQ(f.linetypes[0].description, repeat(e_acute, 255));
}

TEST(LinFile, AtMost4096LinetypesThenReadingStops) {
    std::string text;
    for (int i = 0; i < 4097; ++i) text += "*L" + std::to_string(i) + "\nA,1\n";
    text += "stray pattern line\n*OPEN\n";
    auto f = parse_lin_file(text);
    ASSERT_EQ(f.linetypes.size(), 4096u);
    EXPECT_EQ(f.linetypes.back().name, "L4095");
    EXPECT_THAT(f.problems, ElementsAre("line 8194: more than 4096 linetypes; the rest are skipped"));
}

TEST(LinFile, ProblemListIsCapped) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "A,1\n";
    auto f = parse_lin_file(text);
    ASSERT_EQ(f.problems.size(), 101u);
    EXPECT_EQ(f.problems[0], "line 1: pattern line without a *NAME line before it; skipped");
    EXPECT_EQ(f.problems[99], "line 100: pattern line without a *NAME line before it; skipped");
    EXPECT_EQ(f.problems[100], "more problems not listed");

    std::vector<std::string> list(99, "x");
    add_problem(list, 7, "a");
    add_problem(list, 8, "b");
    add_problem(list, 9, "c");
    EXPECT_THAT(std::vector(list.begin() + 98, list.end()), ElementsAre("x", "line 7: a", "more problems not listed"));
}

TEST(LinFile, DefinitionHeaderCheck) {
    auto h = check_definition_name("NAME");
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->name, "NAME");
    EXPECT_EQ(h->description, "");

    h = check_definition_name(" My Name , de\x01s\xC2\x9F" "c, with comma\t");
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->name, "My Name");
    EXPECT_EQ(h->description, "desc, with comma");

    const struct {
        std::string header;
        const char* message;
    } bad[] = {
        {"", "a definition without a name"},
        {" ,desc", "a definition without a name"},
        {"A\x7F" "B,desc", "a definition name that is too long or has control characters"},
        {"A\xC2\x80" "B", "a definition name that is too long or has control characters"},
        {repeat("n", 256), "a definition name that is too long or has control characters"},
    };
    for (const auto& c : bad) {
        auto r = check_definition_name(c.header);
        ASSERT_FALSE(r.has_value()) << c.header;
        EXPECT_EQ(r.error().message(), c.message) << c.header;
    }
}

}  // namespace
}  // namespace plandrix::doc
