#include "engine/source_text.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/text.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;

// Writes `bytes` to a fresh file in the test's temporary folder.
std::string write_temp_file(const std::string& name, const std::string& bytes) {
    auto path = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string error_of(const json& params) {
    auto r = read_source_text("hatch", params, "patternFile", "patternText");
    return r ? "(no error)" : r.error().message();
}

TEST(SourceText, InlineTextComesFirst) {
    auto r = read_source_text("hatch", json{{"patternText", ""}, {"patternFile", "/nonexistent/x.pat"}},
                              "patternFile", "patternText");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(**r, (SourceText{"", "the given text"}));

    // A text key of another type is ignored and the file is read.
    std::string path = write_temp_file("source_text_a.pat", "*A\n");
    r = read_source_text("hatch", json{{"patternText", 5}, {"patternFile", path}}, "patternFile", "patternText");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(**r, (SourceText{"*A\n", path}));
}

TEST(SourceText, NoSource) {
    for (const json& params : {json(nullptr), json::array({"x"}), json::object(), json{{"patternFile", nullptr}},
                               json{{"patternText", nullptr}}, json{{"file", "x.pat"}}}) {
        auto r = read_source_text("hatch", params, "patternFile", "patternText");
        ASSERT_TRUE(r) << params;
        EXPECT_FALSE(*r) << params;
    }
}

TEST(SourceText, Failures) {
    EXPECT_EQ(error_of(json{{"patternFile", 3}}),
              "invalid parameters for `hatch`: `patternFile` must be a file path");
    EXPECT_EQ(error_of(json{{"patternText", std::string(kMaxSourceTextBytes + 1, 'x')}}),
              "invalid parameters for `hatch`: `patternText` is larger than 8 MB");
    auto missing = (std::filesystem::path(::testing::TempDir()) / "no_such_dir" / "x.pat").string();
    EXPECT_EQ(error_of(json{{"patternFile", missing}}),
              "invalid parameters for `hatch`: " + missing + ": No such file or directory");
    EXPECT_EQ(error_of(json{{"patternFile", ::testing::TempDir()}}),
              "invalid parameters for `hatch`: " + ::testing::TempDir() + ": Is a directory");
    // A path with a NUL byte names no file, not the file before the NUL.
    std::string cut = write_temp_file("nul", "x");
    std::string with_nul = cut + std::string(1, '\0') + "y";
    EXPECT_EQ(error_of(json{{"patternFile", with_nul}}),
              "invalid parameters for `hatch`: " + with_nul + ": Invalid argument");
}

TEST(SourceText, SizeLimitOfFiles) {
    std::string exact = write_temp_file("exact.pat", std::string(kMaxSourceTextBytes, 'a'));
    auto r = read_source_text("hatch.patterns", json{{"file", exact}}, "file", "text");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->text.size(), kMaxSourceTextBytes);

    std::string over = write_temp_file("over.pat", std::string(kMaxSourceTextBytes + 1, 'a'));
    r = read_source_text("hatch.patterns", json{{"file", over}}, "file", "text");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid parameters for `hatch.patterns`: " + over + ": larger than 8 MB");
}

TEST(SourceText, FileBytesBecomeValidUtf8) {
    // Latin-1 "café" and a BOM-led UTF-8 text.
    std::string latin = write_temp_file("latin1.pat", "caf\xE9 \xE0\n");
    auto r = read_source_text("hatch", json{{"file", latin}}, "file", "text");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->text, "caf\xEF\xBF\xBD \xEF\xBF\xBD\n");

    std::string utf8 = write_temp_file("utf8.pat", "\xEF\xBB\xBF*\xC3\x89T\xC3\x89\n");
    r = read_source_text("hatch", json{{"file", utf8}}, "file", "text");
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->text, "\xEF\xBB\xBF*\xC3\x89T\xC3\x89\n");
}

TEST(ToValidUtf8, ReplacesEachMaximalIllFormedPart) {
    constexpr const char* kR = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\x80" "b", std::string("a") + kR + "b"},
        {"\xC3", kR},                                             // cut at the end
        {"\xE2\x82" "A", std::string(kR) + "A"},                  // cut sequence: one replacement
        {"\xC0\x80", std::string(kR) + kR},                       // overlong
        {"\xE0\x80\x80", std::string(kR) + kR + kR},              // overlong three-byte form
        {"\xED\xA0\x80", std::string(kR) + kR + kR},              // surrogate
        {"\xF4\x90\x80\x80", std::string(kR) + kR + kR + kR},     // above U+10FFFF
        {"\xF0\x9F\x98", kR},
        {"\xFF\xFE", std::string(kR) + kR},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(doc::text::to_valid_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace plandrix::engine
