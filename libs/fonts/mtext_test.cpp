#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonts/codepage.hpp"
#include "fonts/measure.hpp"
#include "fonts/mtext.hpp"
#include "fonts/shx_test_files.hpp"

namespace plandrix::fonts {
namespace {

TEST(MTextEscapes, Decoding) {
    set_codepage_decoder(&testing::tiny_decoder);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain \\\\ text \\P", "plain \\\\ text \\P"},   // nothing to decode: unchanged
        {"\\U+0041\\U+00e9", "A\xC3\xA9"},
        {"\\U+00411", "A1"},                               // exactly four digits
        {"\\U+041 \\u+0041", "\\U+041 \\u+0041"},
        {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},
        {"\\U+D83Dx", "\xEF\xBF\xBDx"},
        {"\\U+DE00", "\xEF\xBF\xBD"},
        {"\\U+005C", "\\\\"},                              // escaped again for the code reader
        {"\\U+007B", "\\{"},
        {"\\M+5D6D0", "\xE4\xB8\xAD"},
        {"\\M+4D6D0", "\xEF\xBF\xBD"},
        {"\\M+5FFFF", "\xEF\xBF\xBD"},
        {"\\\\U+0041", "\\\\U+0041"},                      // a doubled backslash passes as a pair
    };
    for (const auto& c : cases) EXPECT_EQ(decode_mtext_escapes(c.in), c.out) << c.in;
    set_codepage_decoder(nullptr);
}

// Without a decoder of its own the program reads the legacy code pages
// through the full generated tables, both ways.
TEST(MTextEscapes, DefaultCodePagesDecodeAndEncode) {
    EXPECT_EQ(decode_mtext_escapes("\\M+5D6D0\\M+18140\\M+2A440\\M+3B0A1"), "\xE4\xB8\xAD\xE3\x80\x80\xE4\xB8\x80\xEA\xB0\x80");
    EXPECT_EQ(decode_mtext_escapes("\\M+5FFFF"), "\xEF\xBF\xBD");
    EXPECT_EQ(encode_codepage(CodePage::Gbk, U'\u4E2D'), (std::vector<std::uint8_t>{0xD6, 0xD0}));
    EXPECT_EQ(encode_codepage(CodePage::Windows1252, U'\u20AC'), (std::vector<std::uint8_t>{0x80}));
    EXPECT_FALSE(encode_codepage(CodePage::ShiftJis, U'\uAC00'));
}

TEST(MTextEscapes, PlainText) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"{\\fArial|b1;one} two\\Pthree", "one two\nthree"},
        {"2\\S2^;", "2 2"},
        {"\\S2^;", "2"},
        {"\\S^2;", "/2"},
        {"\\S1#4;", "1/4"},
        {"12\\S3/4;", "12 3/4"},
        {"a\\H2.5xbc", "a"},       // the height code swallows the rest without its ";"
        {"\\Kstrike\\k \\Xx", "strike x"},
        {"\\\\U+0041", "\\U+0041"},
        {"a\\~b\\{c\\}", "a b{c}"},
        {"x\\U+00B0", "x\xC2\xB0"},
        {"end\\", "end"},
    };
    for (const auto& c : cases) EXPECT_EQ(mtext_plain_text(c.in), c.out) << c.in;
}

RunStyle base_style(double h = 2.0) {
    RunStyle s;
    s.height = h;
    return s;
}

std::vector<std::string> word_texts(const InlineText& t) {
    std::vector<std::string> out;
    for (const auto& tok : t.tokens) {
        if (const auto* w = std::get_if<Token::Word>(&tok.value)) {
            std::string s;
            for (const auto& it : w->items) s += item_line_text(it) + "|";
            out.push_back(s);
        } else if (std::get_if<Token::Space>(&tok.value)) {
            out.push_back("_");
        } else {
            out.push_back("/");
        }
    }
    return out;
}

TEST(InlineCodes, WordsStylesAndBraces) {
    const auto t = parse_inline_codes("ab{\\Lcd}ef \\Pg\\~h}", base_style());
    EXPECT_EQ(word_texts(t), (std::vector<std::string>{"ab|cd|ef|", "_", "/", "g h|"}));
    const auto& w = std::get<Token::Word>(t.tokens[0].value).items;
    EXPECT_TRUE(t.style(w[1].style()).underline);
    EXPECT_FALSE(t.style(w[2].style()).underline);  // the brace restored the style
}

TEST(InlineCodes, CodeArguments) {
    struct Case {
        const char* code;
        double height;
        double width;
        double oblique_deg;
        int colour_kind;
        int colour_index;
    };
    const Case cases[] = {
        {"\\H3;\\H2x;", 6, 1, 0, 2, 0},   {"\\H5000x;", 1000 * 2.0, 1, 0, 2, 0}, {"\\H0;\\H-1;", 2, 1, 0, 2, 0},
        {"\\W0.01;", 2, 1, 0, 2, 0},      {"\\W0.5x;", 2, 0.5, 0, 2, 0},         {"\\Q85;", 2, 1, 0, 2, 0},
        {"\\Q-30;", 2, 1, -30, 2, 0},     {"\\C1;", 2, 1, 0, 0, 1},              {"\\C1;\\C0;", 2, 1, 0, 2, 0},
        {"\\C1;\\C300;", 2, 1, 0, 2, 0},  {"\\C1;\\Cx;", 2, 1, 0, 0, 1},         {"\\C1;\\C70000;", 2, 1, 0, 0, 1},
        {"\\c16711680;", 2, 1, 0, 1, 0},  {"\\H+3;", 3, 1, 0, 2, 0},            {"\\H+;", 2, 1, 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto t = parse_inline_codes(std::string(c.code) + "x", base_style());
        const auto& w = std::get<Token::Word>(t.tokens.back().value).items;
        const RunStyle& st = t.style(w.back().style());
        EXPECT_NEAR(st.height, c.height, 1e-12);
        EXPECT_NEAR(st.width_factor, c.width, 1e-12);
        EXPECT_NEAR(st.oblique, c.oblique_deg * std::numbers::pi / 180, 1e-12);
        EXPECT_EQ(st.colour.kind, c.colour_kind);
        if (c.colour_kind == 0) {
            EXPECT_EQ(st.colour.index, c.colour_index);
        }
    }
}

TEST(InlineCodes, Stacks) {
    struct Case {
        const char* code;
        const char* num;
        const char* den;
        char32_t sep;
    };
    const Case cases[] = {{"\\S1/2;", "1", "2", '/'}, {"\\S1#2#3;", "1", "2#3", '#'}, {"\\Sabc;", "abc", "", '/'},
                          {"\\S1\\;2^3;", "1;2", "3", '^'}, {"\\S^2", "", "2", '^'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto t = parse_inline_codes(c.code, base_style());
        const auto& st = std::get<RunItem::Stack>(std::get<Token::Word>(t.tokens[0].value).items[0].value);
        EXPECT_EQ(st.numerator, c.num);
        EXPECT_EQ(st.denominator, c.den);
        EXPECT_EQ(st.separator, c.sep);
    }
}

TEST(InlineCodes, LimitsOnTokensAndStyles) {
    std::string many;
    for (int i = 0; i < 300000; ++i) many += "a ";
    EXPECT_EQ(parse_inline_codes(many, base_style()).tokens.size(), 200002u);

    std::string codes;
    for (int i = 0; i < 100005; ++i) codes += "\\L";
    codes += "\\H9;x";
    const auto t = parse_inline_codes(codes, base_style());
    EXPECT_EQ(t.styles.size(), InlineText::kMaxStyles);
    const auto& w = std::get<Token::Word>(t.tokens.back().value).items;
    EXPECT_NE(t.style(w.back().style()).height, 9.0);
}

TEST(RunItems, StackWidthsAndPlacement) {
    const RunStyle st = base_style(10);
    const double d = 7;
    const double one = text_width("1", d, 1), sixteen = text_width("16", d, 1);
    RunItem diag{RunItem::Stack{"1", "2", '#', 0}};
    EXPECT_NEAR(run_item_width(diag, st), one + text_width("2", d, 1) + 5, 1e-9);
    auto g = run_item_geometry(diag, st, 0);
    const auto& slash = g.strokes.back();
    EXPECT_NEAR(slash[0].x, one + 1, 1e-9);
    EXPECT_NEAR(slash[1].y, 11, 1e-9);

    RunItem horiz{RunItem::Stack{"1", "16", '/', 0}};
    const double w = run_item_width(horiz, st);
    EXPECT_NEAR(w, sixteen + 2, 1e-9);
    auto h = run_item_geometry(horiz, st, 0);
    EXPECT_EQ(h.strokes.back(), (std::vector<Point>{{0, 4.5}, {w, 4.5}}));  // the bar
    double num_min = 1e9;
    for (const auto& s : h.strokes)
        if (s[0].y >= 5.7 - 1e-9)
            for (const auto& p : s) num_min = std::min(num_min, p.x);
    EXPECT_NEAR(num_min, (w - one) / 2 + 1 * 7.0 / 6.0, 1e-9);  // "1" starts one grid unit into its cell

    RunStyle under = st;
    under.underline = true;
    auto u = run_item_geometry(horiz, under, 3);
    EXPECT_EQ(u.strokes.back(), (std::vector<Point>{{3, -2}, {3 + w, -2}}));

    RunStyle bottom = st;
    bottom.vertical_alignment = 0;
    auto tol = run_item_geometry(RunItem{RunItem::Stack{"+1", "-1", '^', 0}}, bottom, 0);
    double lowest = 1e9;
    for (const auto& s : tol.strokes)
        for (const auto& p : s) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, 0, 1e-9);  // the denominator sits on the baseline
}

}  // namespace
}  // namespace plandrix::fonts
