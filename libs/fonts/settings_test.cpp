#include <gtest/gtest.h>

#include "fonts/font.hpp"
#include "fonts/settings.hpp"

namespace plandrix::fonts {
namespace {

class FontSettings : public ::testing::Test {
protected:
    void TearDown() override {
        set_fontalt("");
        set_fontfallback("");
    }
};

TEST_F(FontSettings, FontAlt) {
    set_fontalt("  .  ");
    EXPECT_EQ(fontalt(), "");
    set_fontalt(" . a ");
    EXPECT_EQ(fontalt(), ". a");
    set_fontalt(std::string(300, 'x'));
    EXPECT_EQ(fontalt(), std::string(255, 'x'));
    std::string wide;
    for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";
    set_fontalt(wide);
    EXPECT_EQ(fontalt(), wide);
    set_fontalt("romans, gbcbig.shx");
    EXPECT_EQ(fontalt(), "romans, gbcbig.shx");
}

TEST_F(FontSettings, FontFallbackList) {
    set_fontfallback(" Noto Sans ;; DejaVu Sans , . ");
    EXPECT_EQ(fontfallback(), "Noto Sans, DejaVu Sans");
    std::string many;
    for (int i = 0; i < 20; ++i) many += "f" + std::to_string(i) + ",";
    set_fontfallback(many);
    EXPECT_EQ(font_settings().fallback.size(), 16u);
    EXPECT_EQ(font_settings().fallback.back(), "f15");
    set_fontfallback(".");
    EXPECT_EQ(fontfallback(), "");
}

TEST(TrueTypeSubstitutes, StyleWordsChooseTheFile) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: none
    };
    const Case cases[] = {
        {"Liberation Sans Bold Italic", "arialbi.ttf"}, {"LiberationSans-BoldItalic", "arialbi.ttf"},
        {"liberation_sans_bold_italic.ttf", "arialbi.ttf"}, {"OpenSans-Italic.otf", "ariali.ttf"},
        {"DejaVu Sans Mono", "cour.ttf"}, {"DejaVuSans-Oblique", "verdanai.ttf"}, {"DejaVu Sans Condensed", nullptr},
        {"arial.ttf", nullptr}, {"LiberationSans.Bold.ttf", nullptr}, {"C:\\Fonts\\LiberationSerif-Bold.ttf", "timesbd.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = parse_style_words(c.name);
        if (c.file) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, c.file);
        } else {
            EXPECT_FALSE(got);
        }
    }
    EXPECT_EQ(truetype_substitute("DejaVuSansMono-Bold")->entry->family_key, "dejavusansmono");
    EXPECT_EQ(truetype_substitute("DejaVuSansMono-Bold")->style_suffix, "bold");
}

}  // namespace
}  // namespace plandrix::fonts
