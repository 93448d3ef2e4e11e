#include "engine/cmd/file/pgp/aliases.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace plandrix::engine::aliases
