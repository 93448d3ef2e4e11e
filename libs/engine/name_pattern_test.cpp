#include "engine/name_pattern.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

TEST(WildcardMatch, Table) {
    struct Case {
        std::string pattern;
        std::string text;
        bool match;
    };
    const std::string long_abc = "abc" + std::string(4997, 'x');
    const std::string long_z = std::string(4999, 'x') + "z";
    const Case cases[] = {
        {"", "", true},        {"", "a", false},          {"*", "", true},          {"**", "", true},
        {"*", "anything", true}, {"WALL*", "wall", true}, {"WALL*", "Wall-01", true}, {"wall", "WALL", true},
        {"a*b", "ab", true},   {"a*b", "axxb", true},     {"a*b", "abx", false},    {"a*b", "ba", false},
        {"*x", "xx", true},    {"a*a", "aaa", true},      {"#", "7", true},         {"#", "a", false},
        {"#", "#", false},     {"##", "1", false},        {"A#", "a5", true},       {"#", "\uFF17", false},
        {"?", "x", true},      {"?", "*", true},          {"?", "", false},         {"?", "xy", false},
        {"a,b", "a,b", true},  {"[ab]", "a", false},      {"a.b", "axb", false},    {"?", "\u0130", false},
        {"??", "\u0130", true}, {"abc*", long_abc, true}, {"*z", long_z, false},
        {std::string(1024, 'a') + "b", std::string(1024, 'a'), true},
        {"*x*,A?", "box", false}, {"d\u00C4*", "d\u00E4nisch", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

}  // namespace
}  // namespace plandrix::engine
