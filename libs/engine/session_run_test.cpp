#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;

// Adds the lines [[x1, y1, x2, y2], …] (coordinates times "scale"), selects
// them, then does what "then" says: "fail", "throw", "throw-int", "switch"
// (to the second document), "switch-throw".
std::expected<json, CommandError> add_lines(Session& session, const json& params) {
    const double scale = params.value("scale", 1.0);
    std::vector<doc::Handle> added;
    json handles = json::array();
    for (const json& l : params.value("lines", json::array())) {
        auto h = session.add_entity(doc::Line{{l[0].get<double>() * scale, l[1].get<double>() * scale, 0},
                                              {l[2].get<double>() * scale, l[3].get<double>() * scale, 0}});
        if (!h) return std::unexpected(h.error());
        added.push_back(*h);
        handles.push_back(h->to_hex());
    }
    session.set_selection(added);
    const std::string then = params.value("then", "");
    if (then == "switch" || then == "switch-throw") session.current = 1;
    if (then == "fail") return std::unexpected(CommandError::plain("gave up"));
    if (then == "throw" || then == "switch-throw") throw std::runtime_error("boom");
    if (then == "throw-int") throw 42;
    return json{{"handles", handles}};
}

CommandList test_rows() {
    CommandList rows;
    CommandSpec add;
    add.name = "runjson.add";
    add.label = "Add Lines";
    add.aliases = {"rja"};
    add.run = add_lines;
    add.records_undo = true;
    rows.push_back(add);

    CommandSpec plain = add;
    plain.name = "runjson.noundo";
    plain.label = "Add Lines Quietly";
    plain.aliases = {};
    plain.records_undo = false;
    rows.push_back(plain);

    CommandSpec query;
    query.name = "runjson.count";
    query.label = "Count";
    query.records_undo = true;
    query.run = [](Session& session, const json&) -> std::expected<json, CommandError> {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        return json{{"count", entry->model->model.len()}};
    };
    rows.push_back(query);

    CommandSpec refused = add;
    refused.name = "runjson.refused";
    refused.aliases = {};
    refused.guard = [](const Session&) -> std::optional<std::string> { return "not today"; };
    rows.push_back(refused);
    return rows;
}

const bool registered = add_command_family(CommandFamily::OwnLisp, &test_rows);

json one_line() { return {{"lines", {{0, 0, 10, 0}}}}; }
json one_line_then(const char* then) {
    json p = one_line();
    p["then"] = then;
    return p;
}

class RunJson : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registered);
        session.open_document(doc::Document(), "Drawing1", std::nullopt);
        existing = *session.add_entity(doc::Circle{{0, 0, 0}, 1});
        session.set_selection({existing});
    }

    DocumentEntry& entry() { return *session.current_document(); }

    // Runs a command that must fail and checks that the drawing, its
    // selection, its undo history and its revision are as they were.
    std::string fails_without_trace(std::string_view name, const json& params) {
        const doc::Shared<doc::Document> model = entry().model;
        const std::vector<doc::Handle> selection = entry().selection;
        const std::size_t steps = entry().undo.steps.size();
        const std::uint64_t revision = entry().revision;
        auto r = session.run_command_json(name, params);
        EXPECT_FALSE(r.has_value());
        EXPECT_EQ(entry().model, model);
        EXPECT_EQ(entry().selection, selection);
        EXPECT_EQ(entry().undo.steps.size(), steps);
        EXPECT_EQ(entry().revision, revision);
        return r ? std::string() : r.error().message();
    }

    Session session;
    doc::Handle existing;
};

TEST_F(RunJson, LookUpIgnoresCaseButNotAliasesAndKeepsTheNameAsGiven) {
    EXPECT_EQ(fails_without_trace(" RunJson.Nope ", one_line()), "unknown command ` RunJson.Nope `");
    EXPECT_EQ(fails_without_trace("rja", one_line()), "unknown command `rja`");
    EXPECT_EQ(fails_without_trace("RUNJSON.REFUSED", one_line()),
              "command `runjson.refused` is not available right now: not today");
    EXPECT_TRUE(session.run_command_json("RUNJSON.ADD", one_line()).has_value());
}

TEST_F(RunJson, ChangingRunRecordsOneLabelledStep) {
    const doc::Shared<doc::Document> before = entry().model;
    const std::uint64_t revision = entry().revision;
    entry().undo.redo.push_back(UndoStep{"Old", {}, before});

    auto r = session.run_command_json("runjson.add", one_line());
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ((*r)["handles"].size(), 1u);
    ASSERT_EQ(entry().undo.steps.size(), 1u);
    const UndoStep& step = entry().undo.steps.back();
    EXPECT_EQ(step.label, "Add Lines");
    EXPECT_EQ(step.model, before);
    EXPECT_THAT(step.selection, ::testing::ElementsAre(existing));
    EXPECT_TRUE(entry().undo.redo.empty());
    EXPECT_EQ(entry().revision, revision + 1);

    entry().undo.redo.push_back(UndoStep{"Old", {}, before});
    const doc::Shared<doc::Document> middle = entry().model;
    ASSERT_TRUE(session.run_command_json("runjson.add", one_line()).has_value());
    ASSERT_EQ(entry().undo.steps.size(), 2u);
    EXPECT_EQ(entry().undo.steps.back().model, middle);
    EXPECT_TRUE(entry().undo.redo.empty());
    EXPECT_EQ(entry().revision, revision + 2);
    EXPECT_EQ(entry().model->model.len(), 3u);
}

TEST_F(RunJson, RunThatChangesNothingRecordsNoStep) {
    const std::uint64_t revision = entry().revision;
    auto r = session.run_command_json("runjson.count", json());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)["count"], 1);
    EXPECT_TRUE(entry().undo.steps.empty());
    EXPECT_EQ(entry().revision, revision);
}

TEST_F(RunJson, CommandWithoutUndoKeepsItsChangeUnrecorded) {
    ASSERT_TRUE(session.run_command_json("runjson.noundo", one_line()).has_value());
    EXPECT_EQ(entry().model->model.len(), 2u);
    EXPECT_TRUE(entry().undo.steps.empty());
}

TEST_F(RunJson, FailuresLeaveTheDrawingAsItWas) {
    const struct {
        const char* name;
        json params;
        std::string message;
    } cases[] = {
        {"runjson.add", one_line_then("fail"), "gave up"},
        {"runjson.noundo", one_line_then("fail"), "gave up"},
        {"RunJson.Add", one_line_then("throw"),
         "internal error in `RunJson.Add` (the drawing was kept as it was): boom"},
        {"runjson.add", one_line_then("throw-int"),
         "internal error in `runjson.add` (the drawing was kept as it was): panic"},
        // Coordinates that overflow to infinity.
        {"runjson.add", json{{"lines", {{0, 0, 10, 0}}}, {"scale", 1e308}},
         "invalid parameters for `runjson.add`: the result is too large: object " +
             doc::Handle{entry().model->handle_seed}.to_hex() +
             " would get infinite or undefined coordinates. Nothing was changed"},
    };
    for (const auto& c : cases) EXPECT_EQ(fails_without_trace(c.name, c.params), c.message) << c.name;
}

TEST_F(RunJson, WithoutDocumentTheRunStillRuns) {
    Session empty;
    auto r = empty.run_command_json("runjson.add", one_line());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "no active document");
    auto q = empty.run_command_json("runjson.count", json());
    ASSERT_FALSE(q.has_value());
    EXPECT_EQ(q.error().message(), "no active document");
}

TEST_F(RunJson, StepAndRestoreGoToTheDocumentTheRunStartedIn) {
    session.open_document(doc::Document(), "Drawing2", std::nullopt);
    session.current = 0;
    DocumentEntry& first = session.documents[0];
    DocumentEntry& second = session.documents[1];
    const doc::Shared<doc::Document> first_before = first.model;
    const doc::Shared<doc::Document> second_before = second.model;

    auto r = session.run_command_json("runjson.add", one_line_then("switch-throw"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(first.model, first_before);
    EXPECT_EQ(second.model, second_before);

    session.current = 0;
    ASSERT_TRUE(session.run_command_json("runjson.add", one_line_then("switch")).has_value());
    EXPECT_EQ(session.current, 1u);
    ASSERT_EQ(first.undo.steps.size(), 1u);
    EXPECT_EQ(first.undo.steps[0].model, first_before);
    EXPECT_TRUE(second.undo.steps.empty());
    EXPECT_EQ(second.model, second_before);
}

TEST_F(RunJson, DuringLispTheStepLeavesTheDocumentsOwnHistory) {
    session.lisp_running = true;
    const std::uint64_t revision = entry().revision;
    const doc::Shared<doc::Document> before = entry().model;
    ASSERT_TRUE(session.run_command_json("runjson.add", one_line()).has_value());
    EXPECT_TRUE(entry().undo.steps.empty());
    EXPECT_NE(entry().model, before);
    EXPECT_EQ(entry().revision, revision + 1);
}

}  // namespace
}  // namespace plandrix::engine
