#include "engine/prompt.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

constexpr PromptAccept kPointEnter{.point = true, .enter = true};

TEST(PromptMatchKeyword, FullWordAbbreviationAndPrefix) {
    struct Case { std::vector<std::string> keywords; const char* typed; std::optional<std::string> match; };
    const Case cases[] = {
        {{"Yes", "No"}, "y", "Yes"},
        {{"Yes", "No"}, "ye", "Yes"},
        {{"Yes", "No"}, "YES", "Yes"},
        {{"Yes", "No"}, "n", "No"},
        {{"Yes", "No"}, "NO", "No"},
        {{"Yes", "No"}, "", std::nullopt},
        {{"Yes", "No"}, "   ", std::nullopt},
        {{"Yes", "No"}, "yess", std::nullopt},
        {{"LInear", "Length"}, "l", "Length"},    // abbreviation
        {{"LInear", "Length"}, "le", "Length"},   // prefix reaching its only capital
        {{"LInear", "Length"}, "li", "LInear"},
        {{"LInear", "Length"}, "lin", "LInear"},  // prefix reaching its last capital
        {{"LInear", "Length"}, "linear", "LInear"},
        {{"LInear"}, "l", std::nullopt},          // stops short of the last capital
        {{"eXit"}, "x", "eXit"},
        {{"eXit"}, "ex", "eXit"},
        {{"eXit"}, "exit", "eXit"},
        {{"eXit"}, "e", std::nullopt},
        {{"Close", "CEnter"}, "c", "Close"},
        {{"Close", "CEnter"}, "ce", "CEnter"},
        {{"Close", "CEnter"}, "cent", "CEnter"},
        {{"Undo"}, "undo  ", "Undo"},
        {{"Undo"}, "\tu", "Undo"},
        {{"2Point", "3Point"}, "2p", "2Point"},
        {{"2Point", "3Point"}, "3", std::nullopt},
        {{"2Point", "3Point"}, "3poi", "3Point"},
        {{"ON", "OFF"}, "o", std::nullopt},       // full words only: "on" and "off"
        {{"ON", "OFF"}, "of", std::nullopt},
        {{"ON", "OFF"}, "off", "OFF"},
        {{"all", "none"}, "a", "all"},             // no capitals: first character, any prefix
        {{"all", "none"}, "no", "none"},
        {{}, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        Prompt prompt = Prompt("Choose", kPointEnter).with_keywords(c.keywords);
        EXPECT_EQ(prompt.match_keyword(c.typed), c.match) << c.typed;
    }
}

TEST(PromptLineText, KeywordsDefaultAndColon) {
    struct Case { Prompt prompt; const char* line; };
    const Case cases[] = {
        {Prompt("Specify next point", kPointEnter).with_keywords({"Undo"}), "Specify next point or [Undo]:"},
        {Prompt("Erase source objects?", kPointEnter).with_keywords({"Yes", "No"}).with_default("No"),
         "Erase source objects? [Yes/No] <No>:"},
        {Prompt("Enter an option", kPointEnter).with_keywords({"ON", "OFF"}), "Enter an option [ON/OFF]:"},
        {Prompt("Viewport View Locking", kPointEnter).with_keywords({"ON", "OFF"}), "Viewport View Locking [ON/OFF]:"},
        {Prompt("Enter an option please", kPointEnter).with_keywords({"A"}), "Enter an option please or [A]:"},
        {Prompt("", kPointEnter).with_keywords({"A", "B"}), "[A/B]:"},
        {Prompt("Specify radius", kPointEnter).with_default_owned("2.5"), "Specify radius <2.5>:"},
        {Prompt("Specify first point", kPointEnter), "Specify first point:"},
        {Prompt("", kPointEnter), ":"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.prompt.line_text(), c.line);
}

TEST(PromptLineText, VerbatimMessageLosesOnlyLineBreaksAtItsEnds) {
    Prompt prompt = Prompt("\nPick a point: \r\n", kPointEnter).with_keywords({"Undo"}).with_default("1");
    prompt.verbatim = true;
    EXPECT_EQ(prompt.line_text(), "Pick a point: ");
    prompt.message = "\r\nA\nB";
    EXPECT_EQ(prompt.line_text(), "A\nB");
}

TEST(PromptBuilders, StartPlainAndReplaceInOrder) {
    Prompt prompt("Specify center", PromptAccept{.point = true, .number = true});
    EXPECT_FALSE(prompt.base || prompt.vertex || prompt.default_value || prompt.note);
    EXPECT_TRUE(prompt.keywords.empty());
    EXPECT_FALSE(prompt.deferred_snaps || prompt.no_ortho || prompt.verbatim || prompt.input_hint || prompt.pick_one);

    const Prompt first = prompt.with_keywords({"3P", "2P"}).with_default("1");
    const Prompt second = first.with_keywords({"TTR"}).with_default("2");
    EXPECT_EQ(first.keywords, (std::vector<std::string>{"3P", "2P"}));
    EXPECT_EQ(first.default_value, "1");  // building from a prompt leaves it alone
    EXPECT_EQ(second.keywords, (std::vector<std::string>{"TTR"}));
    EXPECT_EQ(second.default_value, "2");
    EXPECT_TRUE(prompt.keywords.empty());
}

TEST(PromptIsPointPrompt, OnlyPlainPointPrompts) {
    auto make = [](const char* message, PromptAccept accept, bool verbatim = false, bool pick_one = false) {
        Prompt p(message, accept);
        p.verbatim = verbatim;
        p.pick_one = pick_one;
        return p;
    };
    const PromptAccept selecting{.point = true, .select = true, .enter = true};
    struct Case { Prompt prompt; bool point; };
    const Case cases[] = {
        {make("Specify first point", kPointEnter), true},
        {make("Select objects", kPointEnter), false},
        {make("Select objects", kPointEnter, true), true},  // verbatim prompts always snap
        {make("Selec", kPointEnter), true},                 // too short to be a selection message
        {make("Select", kPointEnter), false},
        {make("Specify first point", selecting), false},
        {make("Specify first point", kPointEnter, false, true), false},
        {make("Specify height", PromptAccept{.number = true}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.prompt.is_point_prompt(), c.point) << c.prompt.message;
}

TEST(PromptInputRequest, AcceptFlagsByKind) {
    struct Case { int kind; PromptAccept accept; };
    const Case cases[] = {
        {0, {.point = true, .enter = true}},
        {1, {.point = true, .enter = true}},
        {2, {.point = true, .number = true, .enter = true}},
        {3, {.point = true, .number = true, .enter = true}},
        {4, {.number = true, .enter = true}},
        {5, {.number = true, .enter = true}},
        {6, {.text = true, .enter = true}},
        {7, {.text = true, .enter = true}},
        {8, {.point = true, .enter = true}},
    };
    for (const auto& c : cases) {
        LispInputRequest request{.kind = c.kind, .message = "Go: "};
        Prompt prompt = input_request_prompt(request);
        EXPECT_EQ(prompt.accept, c.accept) << c.kind;
        EXPECT_TRUE(prompt.verbatim);
        EXPECT_EQ(prompt.pick_one, c.kind == 8) << c.kind;
        EXPECT_EQ(prompt.line_text(), "Go: ") << c.kind;
    }
}

TEST(PromptInputRequest, KeywordsAndArbitraryInputAllowText) {
    LispInputRequest with_keywords{.kind = 4, .keywords = {"Yes", "No"}};
    Prompt prompt = input_request_prompt(with_keywords);
    EXPECT_TRUE(prompt.accept.text);
    EXPECT_EQ(prompt.keywords, with_keywords.keywords);
    EXPECT_EQ(prompt.match_keyword("y"), "Yes");

    LispInputRequest arbitrary{.kind = 0, .flags = kLispArbitraryInput | 1};
    EXPECT_TRUE(input_request_prompt(arbitrary).accept.text);
}

TEST(PromptInputRequest, MessagesAndBasePoint) {
    LispInputRequest pick{.kind = 8};
    EXPECT_EQ(input_request_prompt(pick).message, "Select object: ");
    EXPECT_EQ(input_request_prompt(LispInputRequest{.kind = 6}).message, "");

    LispInputRequest second{.kind = 2, .base = doc::Vec2{5, 5}, .first_point = doc::Vec2{1, 2}, .message = "Length: "};
    Prompt prompt = input_request_prompt(second);
    EXPECT_EQ(prompt.line_text(), "Specify second point: ");
    EXPECT_EQ(prompt.base, (doc::Vec2{1, 2}));

    LispInputRequest first{.kind = 1, .base = doc::Vec2{5, 5}, .message = "Corner: "};
    prompt = input_request_prompt(first);
    EXPECT_EQ(prompt.message, "Corner: ");
    EXPECT_EQ(prompt.base, (doc::Vec2{5, 5}));
    EXPECT_FALSE(prompt.default_value || prompt.vertex || prompt.note);
}

}  // namespace
}  // namespace plandrix::engine
