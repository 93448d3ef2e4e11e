#include "doc/table_style.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

CellStyle named_style(std::string name) {
    CellStyle s;
    s.name = std::move(name);
    s.text_color = Color::index(1);
    return s;
}

TEST(CellStyleRecord, NormaliseBringsFieldsIntoRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double text_height, margin_h, margin_v;
        std::uint8_t align, precision;
        double want_height, want_h, want_v;
        std::uint8_t want_align, want_precision;
    };
    const Case cases[] = {
        {0.0, -0.5, 0.0, 0, 12, 0.18, 0.0, 0.0, 4, 8},
        {-1.0, nan, inf, 10, 8, 0.18, 0.0, 0.0, 4, 8},
        {nan, 5e9, 2.0, 9, 0, 0.18, 1e9, 2.0, 9, 0},
        {5e9, 0.0, -inf, 1, 7, 1e9, 0.0, 0.0, 1, 7},
        {0.25, 0.1, 0.2, 5, 3, 0.25, 0.1, 0.2, 5, 3},
    };
    for (const Case& c : cases) {
        CellStyle s;
        s.text_height = c.text_height;
        s.margin_h = c.margin_h;
        s.margin_v = c.margin_v;
        s.align = c.align;
        s.precision = c.precision;
        CellStyle n = CellStyle::normalise(s);
        EXPECT_EQ(n.text_height, c.want_height);
        EXPECT_EQ(n.margin_h, c.want_h);
        EXPECT_EQ(n.margin_v, c.want_v);
        EXPECT_EQ(n.align, c.want_align);
        EXPECT_EQ(n.precision, c.want_precision);
    }
}

TEST(CellStyleRecord, NormaliseTrimsAndCutsTheNameAndFillsABlankTextStyle) {
    CellStyle s;
    s.name = "  " + std::string(300, 'n') + " ";
    s.text_style = "   ";
    CellStyle n = CellStyle::normalise(s);
    EXPECT_EQ(n.name, std::string(255, 'n'));
    EXPECT_EQ(n.text_style, "Standard");

    // The cut counts characters, not bytes; a text style keeps its blanks.
    std::string umlauts;
    for (int i = 0; i < 300; ++i) umlauts += "ä";
    s.name = umlauts;
    s.text_style = " Romans";
    n = CellStyle::normalise(s);
    EXPECT_EQ(n.name.size(), 255u * 2);
    EXPECT_EQ(n.text_style, " Romans");
}

TEST(CellStyleRecord, BuiltinNamesIgnoreAsciiCaseOnly) {
    for (std::string_view yes : {"Title", "title", "HEADER", "Data", "dAtA"})
        EXPECT_TRUE(is_builtin_cell_style_name(yes)) << yes;
    for (std::string_view no : {"Data ", " Title", "Subtitle", "", "Datum"})
        EXPECT_FALSE(is_builtin_cell_style_name(no)) << no;
}

TEST(TableStyleCells, StandardDerivesTitleHeaderAndData) {
    TableStyle t = TableStyle::standard();
    CellStyle title = t.cell_style("Title");
    EXPECT_EQ(title.name, "Title");
    EXPECT_DOUBLE_EQ(title.text_height, 0.252);
    EXPECT_TRUE(title.merge);
    EXPECT_EQ(title.align, 5);

    CellStyle header = t.cell_style("Header");
    EXPECT_EQ(header.name, "Header");
    EXPECT_EQ(header.text_height, 0.18);
    EXPECT_EQ(header.align, 5);
    EXPECT_FALSE(header.merge);

    CellStyle data = t.cell_style("Data");
    EXPECT_EQ(data, CellStyle{});
    EXPECT_EQ(data.margin_h, 0.06);
    EXPECT_EQ(data.margin_v, 0.06);
    EXPECT_EQ(data.align, 4);
}

TEST(TableStyleCells, BuiltinStylesFollowTheTableStyleButStoredOnesDoNot) {
    TableStyle t;
    ASSERT_TRUE(t.set_cell_style(named_style("Note")));
    t.text_height = 0.5;
    t.margin = 0.1;
    EXPECT_DOUBLE_EQ(t.cell_style("title").text_height, 0.7);
    EXPECT_EQ(t.cell_style("HEADER").text_height, 0.5);
    EXPECT_EQ(t.cell_style("Data").margin_v, 0.1);
    EXPECT_EQ(t.cell_style("Note").text_height, 0.18);
    EXPECT_EQ(t.cell_style("Note").margin_h, 0.06);
}

TEST(TableStyleCells, LookupFallsBackToData) {
    TableStyle t;
    // An unknown name and a built-in name in another case give the built-in
    // style under its own spelling.
    EXPECT_EQ(t.cell_style("Unknown"), CellStyle{});
    EXPECT_EQ(t.cell_style("data").name, "Data");
    EXPECT_FALSE(t.builtin_cell_style("Unknown").has_value());

    ASSERT_TRUE(t.set_cell_style(named_style("Note")));
    CellStyle stored_data = named_style("DATA");
    stored_data.align = 7;
    ASSERT_TRUE(t.set_cell_style(stored_data));
    EXPECT_EQ(t.cell_style("note").name, "Note");
    EXPECT_EQ(t.cell_style("data").align, 7);
    // A stored Data style also answers for unknown names.
    EXPECT_EQ(t.cell_style("Unknown").name, "DATA");
    // The built-in Header stays derived.
    EXPECT_EQ(t.cell_style("Header").align, 5);

    EXPECT_TRUE(t.has_cell_style("NOTE"));
    EXPECT_TRUE(t.has_cell_style("title"));
    EXPECT_FALSE(t.has_cell_style("Notes"));
}

TEST(TableStyleCells, StoringABuiltinEqualToTheDerivedOneStoresNothing) {
    TableStyle t;
    CellStyle title = *t.builtin_cell_style("Title");
    ASSERT_TRUE(t.set_cell_style(title));
    EXPECT_TRUE(t.cell_styles.empty());

    title.text_color = Color::index(2);
    ASSERT_TRUE(t.set_cell_style(title));
    ASSERT_EQ(t.cell_styles.size(), 1u);
    EXPECT_EQ(t.cell_style("Title").text_color, Color::index(2));
    EXPECT_THAT(t.cell_style_names(), ElementsAre("Title", "Header", "Data"));

    // Setting it back to the derived values drops the stored one again.
    ASSERT_TRUE(t.set_cell_style(*t.builtin_cell_style("Title")));
    EXPECT_TRUE(t.cell_styles.empty());

    // Names are compared exactly here: "title" differs from the built-in.
    CellStyle lower = *t.builtin_cell_style("Title");
    lower.name = "title";
    ASSERT_TRUE(t.set_cell_style(lower));
    EXPECT_EQ(t.cell_styles.size(), 1u);
}

TEST(TableStyleCells, SettingReplacesByNameIgnoringCaseAndNormalises) {
    TableStyle t;
    ASSERT_TRUE(t.set_cell_style(named_style("Note")));
    ASSERT_TRUE(t.set_cell_style(named_style("Total")));
    CellStyle again = named_style("  NOTE ");
    again.align = 0;
    ASSERT_TRUE(t.set_cell_style(again));
    ASSERT_EQ(t.cell_styles.size(), 2u);
    EXPECT_EQ(t.cell_styles[0].name, "Total");
    EXPECT_EQ(t.cell_styles[1].name, "NOTE");
    EXPECT_EQ(t.cell_styles[1].align, 4);
    EXPECT_THAT(t.cell_style_names(), ElementsAre("Title", "Header", "Data", "Total", "NOTE"));
}

TEST(TableStyleCells, AFullListRefusesANewNameButStillReplaces) {
    TableStyle t;
    for (std::size_t i = 0; i < TableStyle::kMaxCellStyles; ++i)
        ASSERT_TRUE(t.set_cell_style(named_style(fmt::format("S{}", i))));
    ASSERT_EQ(t.cell_styles.size(), 64u);
    const TableStyle before = t;

    auto refused = t.set_cell_style(named_style("Extra"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "table style `Standard` already holds 64 cell styles; delete one before adding `Extra`");
    EXPECT_EQ(t, before);

    CellStyle replacement = named_style("s10");
    replacement.precision = 5;
    ASSERT_TRUE(t.set_cell_style(replacement));
    EXPECT_EQ(t.cell_styles.size(), 64u);
    EXPECT_EQ(t.cell_style("S10").precision, 5);

    // A built-in equal to the derived one needs no room.
    EXPECT_TRUE(t.set_cell_style(*t.builtin_cell_style("Header")));
    EXPECT_EQ(t.cell_styles.size(), 64u);
}

TEST(CellStyleJson, WritesTheDefaultStyle) {
    const json border = json::parse(R"({"visible": true, "color": {"kind": "byBlock"}, "lineweight": "byBlock"})");
    json expected = json::parse(R"({"name": "Data", "textStyle": "Standard", "textHeight": 0.18,
        "textColor": {"kind": "byBlock"}, "fill": null, "align": 4, "marginH": 0.06, "marginV": 0.06,
        "format": "general", "precision": 2, "merge": false})");
    expected["borders"] = {{"top", border}, {"insideH", border}, {"bottom", border},
                           {"left", border}, {"insideV", border}, {"right", border}};
    EXPECT_EQ(CellStyle{}.to_json(), expected);
}

TEST(CellStyleJson, RoundTripsInsideATableStyle) {
    TableStyle t;
    t.name = "Schedule";
    t.text_height = 0.25;
    t.margin = 0.1;
    t.title = false;
    CellStyle s = named_style("Money");
    s.fill = Color::true_color({200, 220, 255});
    s.format = CellFormat::Percent;
    s.borders.left.lineweight = Lineweight{Lineweight::Mm100{35}};
    s.borders.inside_v = {false, Color::by_layer(), Lineweight{Lineweight::Default{}}};
    s.borders.bottom.lineweight = Lineweight{Lineweight::ByLayer{}};
    ASSERT_TRUE(t.set_cell_style(s));
    CellStyle text = named_style("Remarks");
    text.format = CellFormat::Text;
    ASSERT_TRUE(t.set_cell_style(text));

    for (const TableStyle& style : {TableStyle::standard(), t}) {
        auto back = TableStyle::from_json(json::parse(style.to_json().dump()));
        ASSERT_TRUE(back.has_value()) << back.error().message();
        EXPECT_EQ(*back, style);
    }
}

TEST(CellStyleJson, AbsentKeysTakeDefaultsAndArraysReadInFieldOrder) {
    EXPECT_EQ(CellStyle::from_json(json::object()), CellStyle{});
    EXPECT_EQ(TableStyle::from_json(json::object()), TableStyle::standard());

    auto t = TableStyle::from_json(json::parse(R"(["T", 0.3, 0.05, false, true, [[], {"name": "X"}]])"));
    ASSERT_TRUE(t.has_value()) << t.error().message();
    EXPECT_EQ(t->name, "T");
    EXPECT_EQ(t->text_height, 0.3);
    EXPECT_FALSE(t->title);
    ASSERT_EQ(t->cell_styles.size(), 2u);
    EXPECT_EQ(t->cell_styles[0], CellStyle{});
    EXPECT_EQ(t->cell_styles[1].name, "X");

    auto b = CellBorders::from_json(json::parse(R"({"left": [false], "extra": 1})"));
    ASSERT_TRUE(b.has_value()) << b.error().message();
    EXPECT_FALSE(b->left.visible);
    EXPECT_EQ(b->top, CellBorder{});
}

TEST(CellStyleJson, ReadsTheFormsOfFormatsAndLineweights) {
    struct Case {
        const char* input;
        CellFormat format;
        Lineweight lineweight;
    };
    const Case cases[] = {
        {R"({"format": "decimal", "borders": {"top": {"lineweight": {"mm100": 35}}}})", CellFormat::Decimal,
         Lineweight{Lineweight::Mm100{35}}},
        {R"({"format": {"text": null}, "borders": {"top": {"lineweight": {"byLayer": null}}}})", CellFormat::Text,
         Lineweight{Lineweight::ByLayer{}}},
        {R"({"format": "percent", "borders": {"top": {"lineweight": "default"}}})", CellFormat::Percent,
         Lineweight{Lineweight::Default{}}},
        {R"({"borders": {"top": {"lineweight": {"mm100": 65535}}}})", CellFormat::General,
         Lineweight{Lineweight::Mm100{65535}}},
    };
    for (const Case& c : cases) {
        auto s = CellStyle::from_json(json::parse(c.input));
        ASSERT_TRUE(s.has_value()) << c.input << ": " << s.error().message();
        EXPECT_EQ(s->format, c.format) << c.input;
        EXPECT_EQ(s->borders.top.lineweight, c.lineweight) << c.input;
    }
}

TEST(CellStyleJson, RefusesValuesOfTheWrongForm) {
    struct Case {
        const char* input;
        std::string message;
    };
    const Case cases[] = {
        {R"({"align": 4.0})", "invalid type: floating point `4.0`, expected an unsigned 8-bit integer"},
        {R"({"precision": 300})", "invalid value: integer `300`, expected an unsigned 8-bit integer"},
        {R"({"format": "currency"})",
         "unknown variant `currency`, expected one of `general`, `decimal`, `percent`, `text`"},
        {R"({"format": "General"})",
         "unknown variant `General`, expected one of `general`, `decimal`, `percent`, `text`"},
        {R"({"format": 1})", "invalid type: integer `1`, expected a cell format"},
        {R"({"format": {"text": 1}})", "invalid type: integer `1`, expected unit variant"},
        {R"({"textHeight": null})", "invalid type: null, expected a number"},
        {R"({"merge": 0})", "invalid type: integer `0`, expected a boolean"},
        {R"({"borders": {"top": {"lineweight": {"mm100": 65536}}}})",
         "invalid value: integer `65536`, expected an unsigned 16-bit integer"},
        {R"({"borders": {"top": {"lineweight": {"mm100": -1}}}})",
         "invalid value: integer `-1`, expected an unsigned 16-bit integer"},
        {R"({"borders": {"top": {"lineweight": "mm100"}}})",
         "invalid type: string \"mm100\", expected a width in mm100"},
        {R"({"borders": {"top": {"lineweight": "Default"}}})",
         "unknown variant `Default`, expected one of `byLayer`, `byBlock`, `default`, `mm100`"},
        {R"({"borders": {"top": {"lineweight": {"byBlock": null, "mm100": 5}}}})",
         "invalid value: map, expected a map with a single key"},
        {R"({"borders": {"top": {"lineweight": {"byBlock": 1}}}})", "invalid type: integer `1`, expected unit variant"},
        {R"({"borders": {"top": {"lineweight": 25}}})", "invalid type: integer `25`, expected a lineweight"},
        {R"({"borders": {"top": {"visible": null}}})", "invalid type: null, expected a boolean"},
        {R"({"borders": [{}, {}, {}, {}, {}, {}, {}]})", "invalid length 7, expected fewer elements in array"},
        {R"("Data")", "invalid type: string \"Data\", expected a cell style"},
    };
    for (const Case& c : cases) {
        auto r = CellStyle::from_json(json::parse(c.input));
        ASSERT_FALSE(r.has_value()) << c.input;
        EXPECT_EQ(r.error().message(), c.message) << c.input;
    }

    // A colour that is null is refused; a null fill means no fill.
    EXPECT_FALSE(CellStyle::from_json(json::parse(R"({"textColor": null})")).has_value());
    auto no_fill = CellStyle::from_json(json::parse(R"({"fill": null})"));
    ASSERT_TRUE(no_fill.has_value());
    EXPECT_FALSE(no_fill->fill.has_value());

    auto bad_table = TableStyle::from_json(json::parse(R"({"cellStyles": [{"align": -1}]})"));
    ASSERT_FALSE(bad_table.has_value());
    EXPECT_EQ(bad_table.error().message(), "invalid value: integer `-1`, expected an unsigned 8-bit integer");
}

}  // namespace
}  // namespace plandrix::doc
