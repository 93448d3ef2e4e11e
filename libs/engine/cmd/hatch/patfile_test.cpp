#include "engine/cmd/hatch/patfile.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::hatch {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::string write_pat(const std::string& name, const std::string& text) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "patfile_test";
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::vector<std::string> user_names() {
    std::vector<std::string> out;
    auto names = patfile::pattern_names();
    out.assign(names.begin() + 23, names.end());
    return out;
}

class UserPatterns : public ::testing::Test {
protected:
    void SetUp() override { patfile::clear_user_patterns(); }
    void TearDown() override { patfile::clear_user_patterns(); }
};

TEST_F(UserPatterns, RegisterSkipsBuiltinsAndRedefinesInPlace) {
    auto r = patfile::register_patterns("*NET3,mine\n0,0,0,0,1\n*MYPAT,first\n0,0,0,0,1\n*OTHER\n0,0,0,0,2\n");
    EXPECT_THAT(r.added, ElementsAre("MYPAT", "OTHER"));
    EXPECT_THAT(r.warnings, ElementsAre("NET3 is a built-in pattern; the built-in definition is kept"));

    // The reader's problems come first; the redefinition keeps its place.
    r = patfile::register_patterns("*mypat,second\n0,0,0,0,3,1,-1\n*BAD\nx\n");
    EXPECT_THAT(r.added, ElementsAre("MYPAT"));
    EXPECT_THAT(r.warnings, ElementsAre("line 4: pattern BAD: `x` is not a number; skipped"));
    EXPECT_THAT(user_names(), ElementsAre("MYPAT", "OTHER"));

    auto mine = hatch_pattern_by_name("MyPat");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->description, "second");
    EXPECT_THAT(mine->lines, ElementsAre(doc::PatternLine{0, {0, 0}, {0, 3}, {1, -1}}));
    EXPECT_FALSE(hatch_pattern_by_name("NET3"));  // built-ins are not searched
    EXPECT_FALSE(hatch_pattern_by_name("NOPE"));

    EXPECT_EQ(custom_pattern_lines("mypat"), mine->lines);
    EXPECT_THAT(custom_pattern_lines("net3"), IsEmpty());
    EXPECT_THAT(hatch_pattern_lines("nope"), IsEmpty());

    auto all = patfile::all_patterns();
    ASSERT_THAT(all, SizeIs(25));
    EXPECT_EQ(all[0].name, "SOLID");
    EXPECT_EQ(all[23], *mine);
    EXPECT_EQ(hatch_pattern_names().back(), "OTHER");
}

TEST_F(UserPatterns, TableHoldsAtMost4096) {
    std::string text;
    for (int i = 0; i < 4096; ++i) text += fmt::format("*U{}\n0,0,0,0,1\n", i);
    ASSERT_THAT(patfile::register_patterns(text).added, SizeIs(4096));
    auto r = patfile::register_patterns("*NEW\n0,0,0,0,1\n*u7,again\n0,0,0,0,2\n");
    EXPECT_THAT(r.added, ElementsAre("U7"));
    EXPECT_THAT(r.warnings, ElementsAre("more than 4096 user patterns; NEW not loaded"));
    EXPECT_EQ(hatch_pattern_by_name("U7")->description, "again");
    EXPECT_FALSE(hatch_pattern_by_name("NEW"));
}

TEST_F(UserPatterns, HatchPatternsCommand) {
    Session session;
    auto r = patfile::run(session, json{{"text", "*A,one\n0,0,0,0,1\n0,0,0,0,2\n*NET\n0,0,0,0,1\n"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["standard"].size(), 23u);
    EXPECT_EQ((*r)["standard"][0], "SOLID");
    EXPECT_EQ((*r)["user"], json::parse(R"([{"name":"A","description":"one","families":2}])"));
    EXPECT_EQ((*r)["added"], json::array({"A"}));
    EXPECT_EQ((*r)["warnings"], json::array({"NET is a built-in pattern; the built-in definition is kept"}));

    // From a file; `text` wins over `file`.
    std::string path = write_pat("b.pat", "*B\n0,0,0,0,1\n");
    r = patfile::run(session, json{{"file", path}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["added"], json::array({"B"}));
    r = patfile::run(session, json{{"file", path}, {"text", "*C\n0,0,0,0,1\n"}});
    EXPECT_EQ((*r)["added"], json::array({"C"}));
    EXPECT_EQ((*r)["user"].size(), 3u);

    // No source: the table as it is.
    r = patfile::run(session, json::object());
    EXPECT_EQ((*r)["user"].size(), 3u);
    EXPECT_EQ((*r)["added"], json::array());
    EXPECT_EQ((*r)["warnings"], json::array());

    // Only JSON true clears.
    r = patfile::run(session, json{{"clear", "yes"}});
    EXPECT_EQ((*r)["user"].size(), 3u);
    r = patfile::run(session, json{{"clear", true}});
    EXPECT_EQ((*r)["user"], json::array());
    EXPECT_EQ((*r)["added"], json::array());

    // A read error is the command's; a clear that came with it happened.
    patfile::register_patterns("*D\n0,0,0,0,1\n");
    r = patfile::run(session, json{{"clear", true}, {"file", 7}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid parameters for `hatch.patterns`: `file` must be a file path");
    EXPECT_THAT(user_names(), IsEmpty());
}

TEST_F(UserPatterns, LoadFromHatchParameters) {
    EXPECT_TRUE(load_hatch_patterns_param(json{{"pattern", "ANSI31"}}));
    EXPECT_TRUE(load_hatch_patterns_param(json{{"patternText", "*MINE\n0,0,0,0,1\n*BAD\n"}}));
    EXPECT_THAT(user_names(), ElementsAre("MINE"));

    auto r = load_hatch_patterns_param(json{{"patternText", "*X\n0,0,0,0,0\nnonsense\n*NET3\n0,0,0,0,1\n"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `hatch`: no hatch pattern could be read from the given text: "
              "line 2: pattern X: a line family with zero spacing (delta-y); skipped; "
              "NET3 is a built-in pattern; the built-in definition is kept");

    std::string path = write_pat("empty.pat", "; nothing here\n");
    r = load_hatch_patterns_param(json{{"patternFile", path}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `hatch`: no hatch pattern could be read from " + path + ": ");

    r = load_hatch_patterns_param(json{{"patternFile", true}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid parameters for `hatch`: `patternFile` must be a file path");
    EXPECT_THAT(user_names(), ElementsAre("MINE"));
}

TEST_F(UserPatterns, TypedFileAtThePatternPrompt) {
    Session session;
    EXPECT_FALSE(hatch_pattern_from_typed_file(session, "NET3"));
    EXPECT_FALSE(hatch_pattern_from_typed_file(session, "pat"));
    EXPECT_THAT(session.history_lines, IsEmpty());

    // The entry named like the file, in any case.
    std::string stone = write_pat("Stone.PAT", "*ROCK\n0,0,0,0,1\n*stone,Stones\n0,0,0,0,1\n*ANSI31\n0,0,0,0,1\n");
    EXPECT_EQ(hatch_pattern_from_typed_file(session, stone), "STONE");
    EXPECT_THAT(session.history_lines,
                ElementsAre("ANSI31 is a built-in pattern; the built-in definition is kept",
                            "2 pattern(s) loaded from " + stone + ": ROCK, STONE"));

    // Else the first pattern added; Windows separators count too.
    session.history_lines.clear();
    std::string other = write_pat("other.pat", "*FIRST\n0,0,0,0,1\n*SECOND\n0,0,0,0,1\n");
    EXPECT_EQ(hatch_pattern_from_typed_file(session, other), "FIRST");
    std::string backslash = write_pat("dir\\second.pat", "*FIRST\n0,0,0,0,1\n*SECOND\n0,0,0,0,1\n");
    EXPECT_EQ(hatch_pattern_from_typed_file(session, backslash), "SECOND");

    // Nothing added, or a file that cannot be read: an empty name.
    session.history_lines.clear();
    std::string builtin_only = write_pat("net.pat", "*NET\n0,0,0,0,1\n");
    EXPECT_EQ(hatch_pattern_from_typed_file(session, builtin_only), "");
    EXPECT_THAT(session.history_lines,
                ElementsAre("NET is a built-in pattern; the built-in definition is kept",
                            "0 pattern(s) loaded from " + builtin_only + ": "));
    session.history_lines.clear();
    std::string missing = write_pat("x", "") + "/missing.pat";
    EXPECT_EQ(hatch_pattern_from_typed_file(session, missing), "");
    EXPECT_THAT(session.history_lines,
                ElementsAre("invalid parameters for `hatch`: " + missing + ": Not a directory"));
}

TEST_F(UserPatterns, LoadsAreSeenWhole) {
    // Readers on other threads see a load complete or not at all.
    std::string text;
    for (int i = 0; i < 200; ++i) text += fmt::format("*T{}\n0,0,0,0,1\n", i);
    std::thread writer([&] {
        for (int round = 0; round < 20; ++round) {
            patfile::clear_user_patterns();
            patfile::register_patterns(text);
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto n = patfile::pattern_names().size() - 23;
        EXPECT_TRUE(n == 0 || n == 200) << n;
    }
    writer.join();
}

}  // namespace
}  // namespace plandrix::engine::cmd::hatch
