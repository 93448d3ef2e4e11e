#include "doc/mtext_escape.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

TEST(MTextEscape, LineBreaksAndCodeCharacters) {
    struct Case { std::string plain; std::string content; };
    const Case cases[] = {
        {"", ""},
        {"a\nb", R"(a\Pb)"},
        {"a\r\nb", R"(a\Pb)"},
        {"a\rb", "ab"},
        {"\n\n", R"(\P\P)"},
        {R"(\P)", R"(\\P)"},
        {"{x}", R"(\{x\})"},
        {R"(50% \U+00B0 %%d)", R"(50% \\U+00B0 %%d)"},
        // Other control characters and non-ASCII letters are left alone.
        {"tab\there\x01", "tab\there\x01"},
        {"caf\u00E9 \u4E2D\u6587", "caf\u00E9 \u4E2D\u6587"},
    };
    for (const Case& c : cases) EXPECT_EQ(mtext_escape(c.plain), c.content) << c.plain;
}

}  // namespace
}  // namespace plandrix::doc
