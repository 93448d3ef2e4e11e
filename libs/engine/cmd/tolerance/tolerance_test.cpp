#include "engine/cmd/tolerance/tolerance.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/entity_kinds.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::tolerance {
namespace {

using nlohmann::json;

class ToleranceTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    std::vector<doc::Tolerance> frames() {
        std::vector<doc::Tolerance> out;
        for (const doc::Entity& e : session.current_document()->model->model.iter()) {
            if (const auto* t = doc::get_if<doc::Tolerance>(&e.kind)) out.push_back(*t);
        }
        return out;
    }
    void lines(const std::vector<std::string>& typed) {
        for (const std::string& line : typed) ASSERT_TRUE(session.submit_line(line)) << line;
    }
    std::string prompt_message() { return session.prompt() ? session.prompt()->message : std::string(); }
    bool in_history(std::string_view line) {
        return std::find(session.history_lines.begin(), session.history_lines.end(), line) != session.history_lines.end();
    }
    Session session;
};

constexpr const char* kPositionFrame = "{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA%%vB{\\Fgdt;l}";

TEST_F(ToleranceTest, TypedFramePlacedAtTheLocation) {
    lines({"tolerance", "po", "%%c0.1(M)", "", "A", "B(L)", ""});
    EXPECT_EQ(prompt_message(), "Enter tolerance location");
    EXPECT_TRUE(frames().empty());
    lines({"3,4"});
    const std::vector<doc::Tolerance> placed = frames();
    ASSERT_EQ(placed.size(), 1u);
    const doc::Tolerance& t = placed[0];
    EXPECT_EQ(t.text, kPositionFrame);
    EXPECT_EQ(t.insert, (doc::Vec3{3, 4, 0}));
    EXPECT_EQ(t.dir, (doc::Vec3{1, 0, 0}));
    EXPECT_EQ(t.style, "Standard");
    EXPECT_FALSE(session.active.has_value());
}

TEST_F(ToleranceTest, PromptsAndEndings) {
    // Enter everywhere keeps the position symbol: not an empty frame.
    lines({"tolerance", "", "", "", ""});
    EXPECT_EQ(prompt_message(), "Enter tolerance location");
    lines({"0,0"});
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames()[0].text.substr(0, 9), "{\\Fgdt;j}");

    // None everywhere: the empty-frame message and nothing placed.
    lines({"tolerance", "none", "none", "none", ""});
    EXPECT_TRUE(in_history("The feature control frame is empty."));
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(frames().size(), 1u);

    // The third datum ends the datum prompts.
    lines({"tolerance", "fl", "0.05", ""});
    EXPECT_EQ(prompt_message(), "Enter datum reference 1");
    lines({"A", "B"});
    EXPECT_EQ(prompt_message(), "Enter datum reference 3");
    lines({"C"});
    EXPECT_EQ(prompt_message(), "Enter tolerance location");
    // Enter at the location ends without a frame.
    lines({""});
    EXPECT_FALSE(session.active.has_value());
    EXPECT_EQ(frames().size(), 1u);
}

TEST_F(ToleranceTest, RefusedCharacteristicAndEarlyClicks) {
    lines({"tolerance", "DIA"});
    EXPECT_TRUE(in_history("Requires a geometric characteristic or None."));
    EXPECT_EQ(prompt_message(), "Enter geometric characteristic");
    lines({"Parallelism"});
    EXPECT_EQ(prompt_message(), "Enter first tolerance value");
    ASSERT_TRUE(session.handle_input(Input::Point{{1, 1}}));
    EXPECT_EQ(prompt_message(), "Enter first tolerance value");
    EXPECT_TRUE(session.prompt()->default_value == std::optional<std::string>("none"));
}

TEST_F(ToleranceTest, JsonRun) {
    struct Case {
        json params;
        std::string text_or_error;
    };
    const std::string bad = "invalid parameters for `tolerance`: ";
    const std::vector<Case> cases = {
        {{{"at", {0, 0}}}, bad + "the feature control frame is empty"},
        {json::object(), bad + "`at` ([x, y]) is required"},
        {{{"at", {0, 0}}, {"symbol", "position"}, {"tol1", "%%c0.1(M)"}, {"datums", {"A", "B(L)"}}}, kPositionFrame},
        {{{"at", {0, 0}}, {"symbol", "j"}, {"tol1", "%%c0.1(M)"}, {"datums", {"A", "B(L)", "Q", "Z"}}},
         "{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA%%vB{\\Fgdt;l}%%vQ"},
        {{{"at", {0, 0}}, {"datums", {"A", 7, "B", "C"}}}, "%%v%%v%%vA%%vB"},
        {{{"at", {0, 0}}, {"symbol", "mmc"}}, bad + "unknown geometric characteristic `mmc`"},
        {{{"at", {0, 0}}, {"symbol", " p "}}, bad + "unknown geometric characteristic `p`"},
        {{{"at", {0, 0}}, {"symbol", "NONE"}, {"tol1", 0.05}}, "%%v0.05"},
        {{{"at", {0, 0}}, {"tol1", {{"value", 2}, {"diameter", true}}}}, "%%v{\\Fgdt;n}2"},
        {{{"at", {0, 0}}, {"symbol", "flatness"}, {"height", 12.5}, {"projected", true}, {"datumId", "A"}},
         "{\\Fgdt;c}^J12.5{\\Fgdt;p}^JA"},
        {{{"at", {0, 0}}, {"text", "RAW"}, {"symbol", "mmc"}}, "RAW"},
        {{{"at", {0, 0}}, {"text", "RAW"}, {"style", "Missing"}}, bad + "no dimension style `Missing`"},
    };
    for (const Case& c : cases) {
        auto r = run(session, c.params);
        EXPECT_EQ(r ? (*r)["text"].get<std::string>() : r.error().message(), c.text_or_error) << c.params.dump();
    }
    auto r = session.run_command_json("tolerance", {{"at", {1, 2}}, {"text", "X"}, {"style", "standard"}, {"rotation", 90}});
    ASSERT_TRUE(r);
    const doc::Tolerance t = frames().back();
    EXPECT_EQ(t.style, "standard");
    EXPECT_NEAR(t.dir.x, 0.0, 1e-15);
    EXPECT_NEAR(t.dir.y, 1.0, 1e-15);
    doc::Handle last;
    for (const doc::Entity& e : session.current_document()->model->model.iter()) last = e.handle;
    EXPECT_EQ((*r)["handle"], last.to_hex());
}

TEST(ToleranceReaders, TypedValuesAndDatums) {
    struct Case {
        const char* typed;
        std::string value;
        std::optional<std::string> material;
        bool diameter;
    };
    const std::vector<Case> cases = {
        {"%%c0.1(M)", "0.1", "M", true}, {"0.1(m)", "0.1", "M", false}, {" 0.1 (M) ", "0.1", "M", false},
        {"0.1(X)", "0.1(X)", std::nullopt, false}, {"dia 0.2", "0.2", std::nullopt, true},
        {"DIA 0.2", "0.2", std::nullopt, true}, {"Dia 0.2", "Dia 0.2", std::nullopt, false},
        {"\u2300 0.3(s)", "0.3", "S", true},
    };
    for (const Case& c : cases) {
        const doc::FcfValue v = parse_tolerance_value(c.typed);
        EXPECT_EQ(v.value, c.value) << c.typed;
        EXPECT_EQ(v.material, c.material) << c.typed;
        EXPECT_EQ(v.diameter, c.diameter) << c.typed;
    }
    EXPECT_EQ(parse_datum(" A(l) ").text, "A");
    EXPECT_EQ(parse_datum(" A(l) ").material, std::optional<std::string>("L"));
    EXPECT_EQ(parse_datum("A-B").material, std::nullopt);
}

}  // namespace
}  // namespace plandrix::engine::cmd::tolerance
