#include "engine/cmdline.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

TEST(CmdlineSplitLine, FirstInputAndRest) {
    struct Case { std::string_view line, first; std::optional<std::string_view> rest; };
    const Case cases[] = {
        {"line 0,0 10,0", "line", "0,0 10,0"},
        {"copy  ", "copy", " "},          // the second blank stays with the rest
        {" ", "", ""},                    // … whose split is an empty input and an empty rest
        {"abc", "abc", std::nullopt},
        {"", "", std::nullopt},
        {"a\tb", "a", "b"},
        {"!abc def", "!abc", "def"},      // "!" without "(" is plain text
        {"!", "!", std::nullopt},
        // LISP expressions keep their blanks.
        {"(+ 1 2)", "(+ 1 2)", std::nullopt},
        {"!(setq b 2) 0,0", "!(setq b 2)", "0,0"},
        {"!!(a)\tb", "!!(a)", "b"},
        {"(setq a 1)(princ)", "(setq a 1)", "(princ)"},
        {"(a)  b", "(a)", " b"},
        {"(princ \"(\")) word", "(princ \"(\")", ") word"},           // "(" in a string does not count
        {"(princ \"a\\\")b\") next", "(princ \"a\\\")b\")", "next"},  // nor an escaped quote
        {"(f (g x) (h \")\")) y", "(f (g x) (h \")\"))", "y"},
        {"(unclosed (x)", "(unclosed (x)", std::nullopt},
        {"(princ \"open", "(princ \"open", std::nullopt},
    };
    for (const auto& c : cases) {
        auto [first, rest] = cmdline::split_line(c.line);
        EXPECT_EQ(first, c.first) << c.line;
        EXPECT_EQ(rest, c.rest) << c.line;
    }
}

TEST(CmdlineSplitLine, InputsAreViewsIntoTheLine) {
    std::string_view line = "move 1,1 2,2";
    auto [first, rest] = cmdline::split_line(line);
    EXPECT_EQ(first.data(), line.data());
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->data(), line.data() + 5);
}

TEST(CmdlineSplitLine, RepeatedSplitsWalkTheWholeLine) {
    std::vector<std::string_view> inputs;
    std::optional<std::string_view> rest = "line 0,0  (list 1 2) end";
    while (rest) {
        auto [first, next] = cmdline::split_line(*rest);
        inputs.push_back(first);
        rest = next;
    }
    EXPECT_EQ(inputs, (std::vector<std::string_view>{"line", "0,0", "", "(list 1 2)", "end"}));
}

}  // namespace
}  // namespace plandrix::engine
