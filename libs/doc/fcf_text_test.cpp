#include "doc/fcf_text.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

FcfPiece txt(std::string s) { return FcfPiece{FcfPiece::Text{std::move(s)}}; }
FcfPiece sym(ToleranceSymbol s) { return FcfPiece{FcfPiece::Symbol{s}}; }

TEST(ToleranceSymbolNames, NormalisedLookup) {
    EXPECT_EQ(tolerance_symbol_from_name("True Position"), ToleranceSymbol::Position);
    EXPECT_EQ(tolerance_symbol_from_name("true_position"), ToleranceSymbol::Position);
    EXPECT_EQ(tolerance_symbol_from_name("Profile of a Surface"), ToleranceSymbol::SurfaceProfile);
    EXPECT_EQ(tolerance_symbol_from_name("\u2300"), ToleranceSymbol::Diameter);
    EXPECT_EQ(tolerance_symbol_from_name("\u00d8"), ToleranceSymbol::Diameter);
    EXPECT_EQ(tolerance_symbol_from_name("M"), ToleranceSymbol::MaximumMaterial);
    EXPECT_FALSE(tolerance_symbol_from_name("j"));
    EXPECT_EQ(tolerance_symbol_from_letter(U'j'), ToleranceSymbol::Position);
    EXPECT_FALSE(tolerance_symbol_from_letter(U'J'));
    EXPECT_FALSE(tolerance_symbol_from_letter(U'o'));
}

TEST(FcfText, BuildsCellsRowsAndLines) {
    FcfSpec spec;
    FcfRow row;
    row.symbol = ToleranceSymbol::Position;
    row.tol1 = FcfValue{"0.05", "M", true};
    row.datums = {{"A", std::nullopt}, {"B", std::nullopt}, {"C", std::nullopt}, {"D", std::nullopt}};
    spec.rows.push_back(row);
    EXPECT_EQ(fcf_text(spec), "{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%v%%vA%%vB%%vC");

    spec.rows.push_back(FcfRow{});  // a row with no cell adds no line
    spec.height = " 2 ";
    spec.projected = true;
    spec.datum_id = "X";
    EXPECT_EQ(fcf_text(spec), "{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%v%%vA%%vB%%vC^J2{\\Fgdt;p}^JX");
    EXPECT_EQ(fcf_text(FcfSpec{}), "");
    EXPECT_EQ(fcf_value_text(FcfValue{" ", "bogus", false}), "");
    EXPECT_EQ(fcf_value_text(FcfValue{"", "lmc", false}), "{\\Fgdt;l}");
}

TEST(FcfText, EscapeRoundTripsAndIsCut) {
    const std::string value = "50% {a}\\b";
    const FcfRows rows = parse_fcf_text(escape_fcf_text(value));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], (FcfCell{txt(value)}));
    EXPECT_EQ(escape_fcf_text("a^b\nc"), "a b c");
    EXPECT_EQ(escape_fcf_text(std::string(300, 'x')), std::string(256, 'x'));
}

TEST(ParseFcfText, Cases) {
    struct Case {
        std::string what;
        std::string text;
        FcfRows want;
    };
    using ToleranceSymbol::Position;
    const Case cases[] = {
        {"font group", "{\\Fgdt;j}A", {{{sym(Position), txt("A")}}}},
        {"j outside a group", "j", {{{txt("j")}}}},
        {"arial switches off", "{\\Farial;j}", {{{txt("j")}}}},
        {"gd is too short", "{\\Fgd;j}", {{{txt("j")}}}},
        {"gdt.shx with blanks", "{\\F gdt.shx ;j}", {{{sym(Position)}}}},
        {"percent codes", "%%c1%%d%%p%%%%%X", {{{sym(ToleranceSymbol::Diameter), txt("1\u00b0\u00b1%%%x")}}}},
        {"cells and rows", "a%%vb^Jc\\Pd\ne\r", {{{txt("a")}, {txt("b")}}, {{txt("c")}}, {{txt("d")}}, {{txt("e")}}}},
        {"formatting skipped", "\\H2;a\\Lb\\~\\q", {{{txt("ab \\q")}}}},
        {"code without ; ends", "a\\H2", {{{txt("a")}}}},
        {"trailing %% ends", "a%%", {{{txt("a")}}}},
        {"empty", "", {{{}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_fcf_text(c.text), c.want) << c.what;
}

TEST(ParseFcfText, RowAndCellLimits) {
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += (i ? "^J" : "") + std::to_string(i);
    EXPECT_EQ(parse_fcf_text(ten).size(), 8u);

    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += (i ? "%%v" : "") + std::string(1, static_cast<char>('a' + i));
    const FcfRows rows = parse_fcf_text(fifteen);
    ASSERT_EQ(rows[0].size(), 12u);
    EXPECT_EQ(rows[0][11], (FcfCell{txt("lmno")}));
}

}  // namespace
}  // namespace plandrix::doc
