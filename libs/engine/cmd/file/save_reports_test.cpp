#include "engine/cmd/file/save_reports.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/cmd/file/io_file_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kFontsLine = "Fonts that CAD programs on Windows don't have: ";
constexpr const char* kHint = " SAVEAS with portableFonts writes Windows fonts for those that have one.";

class SaveFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_io_file_hooks();
        dir_ = fs::temp_directory_path() / ("plandrix-savefonts-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        session_.new_document(true);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(std::string_view name) const { return (dir_ / name).string(); }
    // The font names (group 3) the file's text styles carry.
    static std::vector<std::string> style_fonts(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (line.ends_with('\r')) line.pop_back();
            lines.push_back(line);
        }
        std::vector<std::string> fonts;
        bool in_style = false;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            if (lines[i] == "  0") in_style = lines[i + 1] == "STYLE";
            if (in_style && lines[i] == "  3") fonts.push_back(lines[i + 1]);
        }
        return fonts;
    }
    void set_styles(const std::vector<std::pair<std::string, std::string>>& styles) {
        doc::Document& d = doc::make_mut(session_.current_document()->model);
        d.text_styles.clear();
        for (const auto& [name, font] : styles) {
            doc::TextStyle s;
            s.name = name;
            s.font = font;
            d.text_styles.push_back(s);
        }
    }
    json run(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // The history lines about fonts, in order.
    std::vector<std::string> fonts_lines() const {
        std::vector<std::string> out;
        for (const auto& line : session_.history_lines)
            if (line.starts_with(kFontsLine)) out.push_back(line);
        return out;
    }

    fs::path dir_;
    Session session_;
};

TEST_F(SaveFontsTest, ReportsOnceUntilTheListChanges) {
    set_styles({{"Standard", "Plandrix Stroke"},
                {"Body", "LiberationSans-Regular.ttf"},
                {"Plan|Body", "LiberationSans-Regular.ttf"},
                {"Mono", "DejaVuSansMono-Bold.ttf"},
                {"Win", "arial.ttf"}});
    const json expected_list = json::array({json{{"font", "LiberationSans-Regular.ttf"}, {"style", "Body"}},
                                            json{{"font", "DejaVuSansMono-Bold.ttf"}, {"style", "Mono"}}});
    const json first = run("saveas", json{{"path", path("plan.dxf")}});
    EXPECT_EQ(first["nonPortableFonts"], expected_list);
    const json second = run("qsave", json(nullptr));
    EXPECT_EQ(second["nonPortableFonts"], expected_list);
    EXPECT_EQ(fonts_lines(), std::vector<std::string>{std::string(kFontsLine) +
                                                      "Body (LiberationSans-Regular.ttf), Mono "
                                                      "(DejaVuSansMono-Bold.ttf)." +
                                                      kHint});
    set_styles({{"Body", "DejaVuSerif.ttf"}});
    run("qsave", json(nullptr));
    ASSERT_EQ(fonts_lines().size(), 2u);
    EXPECT_EQ(fonts_lines().back(), std::string(kFontsLine) + "Body (DejaVuSerif.ttf)." + kHint);

    // Nothing is said, and no key is added, for portable fonts only.
    set_styles({{"Standard", "txt"}, {"Win", "arial.ttf"}});
    EXPECT_FALSE(run("qsave", json(nullptr)).contains("nonPortableFonts"));
    EXPECT_EQ(fonts_lines().size(), 2u);
}

TEST_F(SaveFontsTest, PortableFontsGoIntoTheFileOnly) {
    set_styles({{"Body", "LiberationSans-Bold.ttf"}, {"Narrow", "LiberationSansNarrow-Regular.ttf"}});
    const doc::Shared<doc::Document> before = session_.current_document()->model;
    const json saved = run("saveas", json{{"path", path("plan.dxf")}, {"portableFonts", true}});
    EXPECT_EQ(saved["portableFonts"], true);
    // The narrow face has no Windows counterpart: it stays listed, without
    // the hint.
    EXPECT_EQ(saved["nonPortableFonts"],
              json::array({json{{"font", "LiberationSansNarrow-Regular.ttf"}, {"style", "Narrow"}}}));
    EXPECT_EQ(fonts_lines(),
              std::vector<std::string>{std::string(kFontsLine) + "Narrow (LiberationSansNarrow-Regular.ttf)."});

    EXPECT_EQ(style_fonts(dir_ / "plan.dxf"),
              (std::vector<std::string>{"arialbd.ttf", "LiberationSansNarrow-Regular.ttf"}));
    // The open drawing is the one that was saved, fonts and all.
    const DocumentEntry& entry = *session_.current_document();
    EXPECT_EQ(entry.model.get(), before.get());
    EXPECT_EQ(entry.saved_model.get(), before.get());
    EXPECT_EQ(entry.model->text_styles[0].font, "LiberationSans-Bold.ttf");
    EXPECT_FALSE(entry.model->fonts_as_files);

    // Without the option the Linux font is written as it is.
    run("saveas", json{{"path", path("plain.dxf")}});
    EXPECT_EQ(style_fonts(dir_ / "plain.dxf"),
              (std::vector<std::string>{"LiberationSans-Bold.ttf", "LiberationSansNarrow-Regular.ttf"}));
}

TEST_F(SaveFontsTest, CreatedFolderIsReportedInFull) {
    const json saved = run("saveas", json{{"path", path("new/sub/plan.dxf")}});
    EXPECT_EQ(saved["createdFolder"], path("new"));
    EXPECT_EQ(session_.history_lines.back(),
              "Created the folder " + path("new") + ", which did not exist. Check the path if you did not mean to.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::file
