#include "engine/command_error.hpp"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "doc/error.hpp"

namespace plandrix::engine {
namespace {

TEST(CommandError, DisplayTexts) {
    struct Case {
        CommandError error;
        std::string text;
    };
    const Case cases[] = {
        {CommandError::unknown_command("Foo"), "unknown command `Foo`"},
        {CommandError::not_available("copyclip", "nothing selected"),
         "command `copyclip` is not available right now: nothing selected"},
        {CommandError::invalid_params("circle", "`radius` must be positive"),
         "invalid parameters for `circle`: `radius` must be positive"},
        {CommandError::no_document(), "no active document"},
        {CommandError::plain("Nothing was cut."), "Nothing was cut."},
        {CommandError::internal("line", "panic"),
         "internal error in `line` (the drawing was kept as it was): panic"},
        // Texts are used as they are: braces and backquotes are not format
        // directives.
        {CommandError::plain("{x} `y`"), "{x} `y`"},
        {CommandError::invalid_params("{}", "{0}"), "invalid parameters for `{}`: {0}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.message(), c.text);
        EXPECT_EQ(fmt::format("{}", c.error), c.text);
        std::string sink = "> ";
        c.error.write_to(sink);
        EXPECT_EQ(sink, "> " + c.text);
    }
}

TEST(CommandError, FromAnyErrorKeepsItsText) {
    const CommandError e = CommandError::from_error(doc::DocError::no_such_layer("Walls"));
    EXPECT_EQ(e, CommandError::plain("no such layer `Walls`"));
    EXPECT_TRUE(std::holds_alternative<CommandError::Message>(e.kind()));
}

TEST(CommandError, EqualityComparesVariantAndFields) {
    EXPECT_EQ(CommandError::no_document(), CommandError::no_document());
    EXPECT_NE(CommandError::unknown_command("a"), CommandError::unknown_command("b"));
    // Same text, different variant.
    EXPECT_NE(CommandError::plain("no active document"), CommandError::no_document());
}

}  // namespace
}  // namespace plandrix::engine
