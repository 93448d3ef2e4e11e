#include "engine/cmd/file/pgp/aliases.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/file/atomic.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::aliases {
namespace {

TEST(AliasFile, ParsesDefinitionsAndExplainsEveryLineItSkips) {
    const LoadReport report = parse_pgp(
        "\xEF\xBB\xBF; my aliases\r\n"
        "LL, *LINE\r\n"
        "c2,*_.circle ; comment\n"
        "\n"
        "NOTEPAD, START NOTEPAD\n"
        "nocomma\n"
        "line, *circle\n"
        "'q, *line\n"
        "zz, *nosuch\n"
        "ll, *circle\n",
        std::nullopt);
    EXPECT_EQ(report.loaded, 2u);
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{
                  "line 5: NOTEPAD is an external command; Plandrix doesn't run programs from alias files",
                  "line 6: `nocomma` is not ALIAS, *COMMAND; skipped",
                  "line 7: line is a command name; it stays the command; skipped",
                  "line 8: `'q` can't be an alias; skipped",
                  "line 9: zz: unknown command *nosuch; skipped"}));
    EXPECT_EQ(lookup("ll"), "circle");  // the last definition wins
    EXPECT_EQ(lookup("c2"), "circle");
    EXPECT_EQ(resolve_command("LL"), "circle");
    EXPECT_EQ(lookup("LL"), std::nullopt);
    EXPECT_EQ(result_json({}, 2)["aliases"], (nlohmann::json{{"c2", "circle"}, {"ll", "circle"}}));
    parse_pgp("", std::nullopt);
}

TEST(AliasFile, LimitsOnAliasesAndWarnings) {
    std::string many;
    for (int i = 0; i <= 10000; ++i) many += "a" + std::to_string(i) + ", *line\n";
    many += "not a definition\n";
    const LoadReport full = parse_pgp(many, std::nullopt);
    EXPECT_EQ(full.loaded, 10000u);
    // The reading stops at the line that would be one too many.
    EXPECT_EQ(full.warnings, std::vector<std::string>{"line 10001: more than 10000 aliases; the rest are skipped"});
    // A full table still takes new targets for its aliases, but no new alias.
    Session session;
    EXPECT_TRUE(aliasedit(session, nlohmann::json{{"set", {{"a1", "circle"}}}}));
    auto refused = aliasedit(session, nlohmann::json{{"set", {{"zz", "circle"}}}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid parameters for `aliasedit`: more than 10000 aliases");

    std::string bad;
    for (int i = 0; i < 150; ++i) bad += "nocomma\n";
    bad += std::string(4097, 'x') + ",*line\n";
    const LoadReport warned = parse_pgp(bad, std::nullopt);
    ASSERT_EQ(warned.warnings.size(), 100u);
    EXPECT_EQ(warned.warnings.back(), "line 100: `nocomma` is not ALIAS, *COMMAND; skipped");
    EXPECT_EQ(parse_pgp(std::string(4097, 'x') + "\n", std::nullopt).warnings,
              std::vector<std::string>{"line 1: line too long; skipped"});
    parse_pgp("", std::nullopt);
}

TEST(AliasFile, ReinitReloadsTheFileLoadedLast) {
    const std::string path = ::testing::TempDir() + "/aliases-" + std::to_string(::getpid()) + ".pgp";
    std::ofstream(path) << "q, *qsave\n";
    Session session;
    auto first = reinit(session, nlohmann::json{{"file", path}});
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["file"], path);
    EXPECT_EQ((*first)["loaded"], 1);
    std::ofstream(path) << "q, *qsave\nw, *close\n";
    auto again = reinit(session, nlohmann::json(nullptr));
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["loaded"], 2);
    EXPECT_EQ(session.history_lines.back(), "2 command alias(es) loaded from " + path + ".");
    auto missing = reinit(session, nlohmann::json{{"file", path + ".none"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(lookup("w"), "close");  // a failed load keeps the table
    std::remove(path.c_str());
    parse_pgp("", std::nullopt);
}

using nlohmann::json;

std::string edit_error(const json& params) {
    Session session;
    auto result = aliasedit(session, params);
    return result ? std::string("ok") : result.error().message();
}

TEST(AliasEdit, SetsRemovesAndClearsStepByStep) {
    Session session;
    parse_pgp("q, *qsave\n", std::string("/tmp/mine.pgp"));
    auto set = aliasedit(session, json{{"set", {{"ZZ", "*Move"}, {"c2", " _.circle"}}}});
    ASSERT_TRUE(set);
    EXPECT_EQ(*set, json::parse(R"({"aliases":{"c2":"circle","q":"qsave","zz":"move"},"file":"/tmp/mine.pgp",
                                    "loaded":2,"warnings":[]})"));
    auto removed = aliasedit(session, json{{"remove", json::array({"  ZZ ", 7, "nosuch"})}});
    ASSERT_TRUE(removed);
    EXPECT_EQ((*removed)["aliases"], (json{{"c2", "circle"}, {"q", "qsave"}}));
    EXPECT_EQ((*removed)["loaded"], 0);

    // A failing entry keeps the clear and the entries before it.
    auto failed = aliasedit(session, json{{"clear", true}, {"set", {{"a1", "line"}, {"b1", 5}, {"c1", "circle"}}}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "invalid parameters for `aliasedit`: b1: the command must be a name");
    EXPECT_EQ(result_json({}, 0)["aliases"], (json{{"a1", "line"}}));
    EXPECT_EQ(result_json({}, 0)["file"], nullptr);

    // Only the JSON value true clears.
    ASSERT_TRUE(aliasedit(session, json{{"clear", "yes"}}));
    EXPECT_EQ(lookup("a1"), "line");
    auto cleared = aliasedit(session, json{{"clear", true}});
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, json::parse(R"({"aliases":{},"file":null,"loaded":0,"warnings":[]})"));
}

TEST(AliasEdit, RefusalsHaveExactMessages) {
    struct Case {
        json params;
        std::string error;
    };
    const std::string p = "invalid parameters for `aliasedit`: ";
    const Case cases[] = {
        {json{{"set", {{"ZZ", 5}}}}, p + "ZZ: the command must be a name"},
        {json{{"set", {{"ZZ", "*nosuch"}}}}, p + "ZZ: unknown command *nosuch"},
        {json{{"set", {{"zz", "zz"}}}}, p + "zz: unknown command zz"},
        {json{{"set", {{"LINE", "circle"}}}}, p + "LINE is a command name; it stays the command"},
        {json{{"set", {{"a b", "line"}}}}, p + "`a b` can't be an alias"},
        {json{{"set", {{std::string(65, 'x'), "line"}}}}, p + "`" + std::string(65, 'x') + "` can't be an alias"},
        {json{{"set", {{"{x", "line"}}}}, p + "`{x` can't be an alias"},
        {json{{"set", json::array()}}, p + "`set` is an object {alias: command}"},
        {json{{"remove", "zz"}}, p + "`remove` is a list of aliases"},
        {json{{"file", 5}}, p + "`file` must be a file path"},
        {json{{"file", "/nonexistent/x.pgp"}}, p + "/nonexistent/x.pgp: No such file or directory"},
        {json{{"set", {{std::string(64, 'x'), "line"}}}}, "ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit_error(c.params), c.error) << c.params.dump();
    parse_pgp("", std::nullopt);
}

TEST(AliasEdit, LoadsASourceAndKeepsTheFileOnlyForAFile) {
    const std::string path = ::testing::TempDir() + "/aliasedit-" + std::to_string(::getpid()) + ".pgp";
    std::ofstream(path) << "w, *close\nbad line\n";
    Session session;
    auto from_file = aliasedit(session, json{{"file", path}, {"set", {{"zz", "move"}}}});
    ASSERT_TRUE(from_file);
    EXPECT_EQ((*from_file)["file"], path);
    EXPECT_EQ((*from_file)["loaded"], 2);  // one loaded, one set
    EXPECT_EQ((*from_file)["warnings"], json::array({"line 2: `bad line` is not ALIAS, *COMMAND; skipped"}));
    // Inline text wins over the file and keeps the file loaded last.
    auto inline_text = aliasedit(session, json{{"file", "/nonexistent"}, {"text", "k, *line"}});
    ASSERT_TRUE(inline_text);
    EXPECT_EQ((*inline_text)["aliases"], (json{{"k", "line"}}));
    EXPECT_EQ((*inline_text)["file"], path);
    std::remove(path.c_str());
    parse_pgp("", std::nullopt);
}

TEST(AliasEdit, TypedRunsWithNoParametersAndAliasesResolveTypedNames) {
    Session session;
    session.new_document(false);
    ASSERT_TRUE(session.submit_line("aliasedit"));
    ASSERT_TRUE(session.run_command_json("aliasedit", json{{"set", {{"LL", "line"}}}}));
    EXPECT_EQ(resolve_command("LL"), "line");
    // A command name stays the command, and a user alias wins over a
    // command's own alias.
    EXPECT_EQ(resolve_command("l"), "line");
    ASSERT_TRUE(session.submit_line("ll"));
    ASSERT_TRUE(session.active);
    EXPECT_EQ(session.active->name, "line");
    session.cancel();
    parse_pgp("", std::nullopt);
}

TEST(AliasState, SurvivesAProfileWrittenAtomicallyAndReadBack) {
    parse_pgp("zz, *move\nc2, *circle\n", std::string("/home/me/acad.pgp"));
    const std::string profile = ::testing::TempDir() + "/profile-" + std::to_string(::getpid()) + ".json";
    const json stored{{"aliases", state_json()}, {"other", 1}};
    ASSERT_TRUE(cmd::file::write_file_atomic(profile, stored.dump()));
    parse_pgp("", std::string("/elsewhere.pgp"));
    std::ifstream in(profile);
    const json read_back = json::parse(in);
    restore_state(read_back["aliases"]);
    EXPECT_EQ(state_json(), json::parse(R"({"aliases":{"c2":"circle","zz":"move"},"file":"/home/me/acad.pgp"})"));
    std::remove(profile.c_str());
    parse_pgp("", std::nullopt);
}

TEST(AliasState, RestoreSkipsWhatCantBeTrusted) {
    parse_pgp("keep, *line\n", std::string("/kept.pgp"));
    const json before = state_json();
    // Wrong shapes change nothing.
    for (const json& bad : {json(5), json{{"file", 5}, {"aliases", {{"a", "line"}}}}, json{{"file", "/x.pgp"}},
                            json{{"aliases", json::array()}}}) {
        restore_state(bad);
        EXPECT_EQ(state_json(), before) << bad.dump();
    }
    // Bad entries are dropped one by one; an untrusted file is forgotten.
    restore_state(json{{"file", "/tmp/a\nb.pgp"},
                       {"aliases", {{"ZZ", "*Move"}, {"line", "circle"}, {"n", 5}, {"q", "nosuch"}, {"a b", "line"}}}});
    EXPECT_EQ(state_json(), json::parse(R"({"aliases":{"zz":"move"},"file":null})"));
    restore_state(json{{"file", std::string(1025, 'f')}, {"aliases", json::object()}});
    EXPECT_EQ(state_json()["file"], nullptr);
    restore_state(json{{"file", std::string(1024, 'f')}, {"aliases", json::object()}});
    EXPECT_EQ(state_json()["file"], std::string(1024, 'f'));
    // The stored file of a table loaded from an untrusted path is null too.
    parse_pgp("", std::string("/tmp/a\tb.pgp"));
    EXPECT_EQ(state_json()["file"], nullptr);
    EXPECT_EQ(result_json({}, 0)["file"], "/tmp/a\tb.pgp");
    parse_pgp("", std::nullopt);
    restore_state(json{{"file", nullptr}, {"aliases", json::object()}});
}

}  // namespace
}  // namespace plandrix::engine::aliases
