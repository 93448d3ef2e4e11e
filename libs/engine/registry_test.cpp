#include "engine/registry.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;

// What the last run of "rtrecord" received.
json last_params;

std::expected<json, CommandError> record_run(Session&, const json& params) {
    last_params = params;
    return json::object();
}

CommandSpec rt_row(std::string name, std::vector<std::string> aliases) {
    CommandSpec s;
    s.name = std::move(name);
    s.label = "Registry Test";
    s.aliases = std::move(aliases);
    s.guard = require_document;
    s.run = record_run;
    return s;
}

// Added first but placed in a later slot than the list below.
CommandList later_rows() {
    CommandList rows;
    rows.push_back(rt_row("rtlate", {"Rtc"}));
    // Another row's name used as an alias: the name wins.
    rows.push_back(rt_row("rtshadow", {"rtline"}));
    return rows;
}

CommandList earlier_rows() {
    CommandList rows;
    rows.push_back(rt_row("rtline", {"rtl", "rtli"}));
    rows.push_back(rt_row("-rtline", {}));
    rows.push_back(rt_row("rtrecord", {}));
    CommandSpec say = rt_row("rtsay", {});
    // A text message for some handles, a number for none.
    say.run = [](Session&, const json& params) -> std::expected<json, CommandError> {
        const std::size_t n = params.at("handles").size();
        if (n == 0) return json{{"message", 3}};
        return json{{"message", std::to_string(n) + " objects changed."}};
    };
    rows.push_back(say);
    CommandSpec fail = rt_row("rtfail", {});
    fail.run = [](Session&, const json&) -> std::expected<json, CommandError> {
        return std::unexpected(CommandError::invalid_params("rtfail", "`x` (number) is required"));
    };
    rows.push_back(fail);
    return rows;
}

const bool later_added = add_command_family(CommandFamily::OwnAnnotation, &later_rows);
const bool earlier_added = add_command_family(CommandFamily::File, &earlier_rows);

std::ptrdiff_t position(std::string_view name) {
    const auto& rows = command_registry();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name == name) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

TEST(CommandRegistry, FamiliesAreGatheredInSlotOrderAndNamesAreUnique) {
    ASSERT_TRUE(later_added);
    ASSERT_TRUE(earlier_added);
    ASSERT_GE(position("rtline"), 0);
    ASSERT_GE(position("rtlate"), 0);
    EXPECT_LT(position("rtline"), position("-rtline"));
    EXPECT_LT(position("rtfail"), position("rtlate"));
    EXPECT_LT(position("rtlate"), position("rtshadow"));

    std::set<std::string> names;
    for (const CommandSpec& row : command_registry()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // The same list on every call.
    EXPECT_EQ(&command_registry(), &command_registry());
}

TEST(CommandRegistry, NoFamilyJoinsOnceBuilt) {
    command_registry();
    const auto size = command_registry().size();
    EXPECT_FALSE(add_command_family(CommandFamily::Draw, &earlier_rows));
    EXPECT_FALSE(add_command_family(CommandFamily::Draw, nullptr));
    EXPECT_EQ(command_registry().size(), size);
}

TEST(CommandRegistry, FindCommandFoldsAsciiCaseOnly) {
    struct Case {
        std::string_view typed;
        const char* found;  // null: nothing
    };
    const Case cases[] = {
        {"rtline", "rtline"},
        {"RTLINE", "rtline"},
        {"RtLine", "rtline"},
        {"-RTLINE", "-rtline"},
        // Only ASCII letters fold; a non-ASCII letter never matches.
        {"RTL\xC3\x8DNE", nullptr},
        // Aliases are not names.
        {"rtl", nullptr},
        // Leading "_" and "." are the start's business, not the registry's.
        {"_rtline", nullptr},
        {".rtline", nullptr},
        {"rtline ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const CommandSpec* row = find_command(c.typed);
        if (c.found == nullptr) {
            EXPECT_EQ(row, nullptr) << c.typed;
        } else {
            ASSERT_NE(row, nullptr) << c.typed;
            EXPECT_EQ(row->name, c.found) << c.typed;
        }
    }
}

TEST(CommandRegistry, ResolveCommandPrefersNamesThenAliases) {
    struct Case {
        std::string_view typed;
        std::string_view resolved;
    };
    const Case cases[] = {
        {"RTLINE", "rtline"},
        {"rtl", "rtline"},
        {"RTLI", "rtline"},
        // An alias written with capitals matches any case.
        {"RTC", "rtlate"},
        {"rtc", "rtlate"},
        {"-RTLINE", "-rtline"},
        // A name wins over another row's alias.
        {"rtline", "rtline"},
        // Unknown names come back folded, for the caller to report.
        {"NoSuch", "nosuch"},
        {"_RTL", "_rtl"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_command(c.typed), c.resolved) << c.typed;
}

class RegistrySessionTest : public ::testing::Test {
protected:
    Session session;
};

TEST_F(RegistrySessionTest, GuardsExplainWhyACommandMayNotRun) {
    EXPECT_EQ(guard_always(session), std::nullopt);
    EXPECT_EQ(require_document(session), "no drawing open");
    EXPECT_EQ(require_selection(session), "no drawing open");
    EXPECT_EQ(guard_drawing_open(session), "no drawing open");

    session.new_document(false);
    EXPECT_EQ(require_document(session), std::nullopt);
    EXPECT_EQ(require_selection(session), "nothing selected");
    EXPECT_EQ(guard_selection(session), "nothing selected");

    session.set_selection({doc::Handle{0x2A}});
    EXPECT_EQ(require_selection(session), std::nullopt);
    EXPECT_EQ(guard_always(session), std::nullopt);
}

TEST_F(RegistrySessionTest, RunOnHandlesPassesHexTextsWithoutGuard) {
    // No document: the guard would refuse, but it is not asked.
    const std::vector<doc::Handle> handles = {doc::Handle{418}, doc::Handle{10}, doc::Handle{0}};
    ASSERT_TRUE(run_command_on_handles(session, "RTRECORD", handles));
    EXPECT_EQ(last_params, json({{"handles", {"1A2", "A", "0"}}}));

    ASSERT_TRUE(run_command_on_handles(session, "rtrecord", {}));
    EXPECT_EQ(last_params, json({{"handles", json::array()}}));
    EXPECT_TRUE(session.history_lines.empty());
}

TEST_F(RegistrySessionTest, RunOnHandlesFailures) {
    const auto unknown = run_command_on_handles(session, "NoSuch", {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "unknown command `NoSuch`");

    const auto failed = run_command_on_handles(session, "rtfail", {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), CommandError::invalid_params("rtfail", "`x` (number) is required"));
    EXPECT_TRUE(session.history_lines.empty());
}

TEST_F(RegistrySessionTest, RunOnHandlesWritesOnlyATextMessage) {
    ASSERT_TRUE(run_command_on_handles(session, "rtsay", std::vector<doc::Handle>{doc::Handle{1}, doc::Handle{2}}));
    EXPECT_EQ(session.history_lines, std::vector<std::string>{"2 objects changed."});
    ASSERT_TRUE(run_command_on_handles(session, "rtsay", {}));
    EXPECT_EQ(session.history_lines.size(), 1u);
}

TEST_F(RegistrySessionTest, ReportCommandResult) {
    struct Case {
        json result;
        std::vector<std::string> history;
    };
    const Case cases[] = {
        {json{{"message", "2 objects changed."}}, {"2 objects changed."}},
        {json{{"message", 3}}, {}},
        {json("2 objects changed."), {}},
        {json{{"changed", 2}}, {}},
        {json(nullptr), {}},
    };
    for (const Case& c : cases) {
        session.history_lines.clear();
        report_command_result(session, c.result);
        EXPECT_EQ(session.history_lines, c.history) << c.result.dump();
    }

    session.history_lines.clear();
    report_command_result(session, std::unexpected(CommandError::not_available("copyclip", "nothing selected")));
    EXPECT_EQ(session.history_lines,
              std::vector<std::string>{"command `copyclip` is not available right now: nothing selected"});
}

}  // namespace
}  // namespace plandrix::engine
