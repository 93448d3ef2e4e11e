#include "doc/plot_style.hpp"

#include "doc/document.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr Rgb kBlack{0, 0, 0};

std::vector<std::string> style_names(const PlotStyleTable& t) {
    std::vector<std::string> out;
    for (const auto& s : t.styles) out.push_back(s.name);
    return out;
}

// A file holding the marker and the given members of the table object.
std::string file(std::string_view members = "") {
    std::string text = R"({"plandrixPlotStyleTable": 1)";
    if (!members.empty()) text += ", " + std::string(members);
    return text + "}";
}

PlotStyleTable parsed(std::string_view text) {
    auto t = PlotStyleTable::parse(text);
    EXPECT_TRUE(t.has_value()) << text << "\n" << (t ? "" : t.error().message());
    return t ? *t : PlotStyleTable{};
}

void expect_color_dependent_names(const PlotStyleTable& t) {
    ASSERT_EQ(t.styles.size(), 255u);
    for (std::size_t i = 0; i < 255; ++i) EXPECT_EQ(t.styles[i].name, "Color_" + std::to_string(i + 1));
}

TEST(PlotStyleFile, MinimalFilesReadAsCanonicalTables) {
    auto t = parsed(file());
    EXPECT_EQ(t.kind, PlotStyleKind::ColorDependent);
    EXPECT_EQ(t.name, "");
    expect_color_dependent_names(t);
    EXPECT_EQ(t.styles[200], PlotStyle::create("Color_201"));

    for (const char* kind : {R"("kind": "named")", R"("kind": {"named": null})", R"("kind": "named", "styles": [])"}) {
        t = parsed(file(kind));
        EXPECT_EQ(t.kind, PlotStyleKind::Named) << kind;
        EXPECT_THAT(t.styles, ElementsAre(PlotStyle::create("Normal"))) << kind;
    }

    // A repeated key keeps its last value; other keys are ignored.
    t = parsed(R"({"name": "first", "plandrixPlotStyleTable": 1, "name": " second ", "comment": [1, {}]})");
    EXPECT_EQ(t.name, "second");
}

TEST(PlotStyleFile, SizeLimit) {
    std::string text = file(R"("name": "big")");
    text.resize(kMaxPlotStyleTableFileBytes, ' ');
    EXPECT_EQ(parsed(text).name, "big");
    text += ' ';
    auto r = PlotStyleTable::parse(text);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "the plot style table file is too large");
}

TEST(PlotStyleFile, Refusals) {
    const std::string no_marker = "not a Plandrix plot style table (no `plandrixPlotStyleTable`)";
    const struct {
        std::string text;
        std::string message;  // exact, or the start of it when `prefix`
        bool prefix;
    } cases[] = {
        {"[1]", no_marker, false},
        {R"("text")", no_marker, false},
        {"{}", no_marker, false},
        {R"({"name": "x"})", no_marker, false},
        {R"({"plandrixPlotStyleTable": "1"})", no_marker, false},
        {R"({"plandrixPlotStyleTable": 1.0})", no_marker, false},
        {R"({"plandrixPlotStyleTable": 1.5})", no_marker, false},
        {R"({"plandrixPlotStyleTable": -1})", no_marker, false},
        {R"({"plandrixPlotStyleTable": null})", no_marker, false},
        {R"({"plandrixPlotStyleTable": 2})", "plot style table format version 2 is newer than this Plandrix reads",
         false},
        {R"({"plandrixPlotStyleTable": 18446744073709551615})",
         "plot style table format version 18446744073709551615 is newer than this Plandrix reads", false},
        {R"({"plandrixPlotStyleTable": 0})", "plot style table format version 0 ", true},
        {"", "not a Plandrix plot style table: ", true},
        {"{", "not a Plandrix plot style table: ", true},
        {"{\"name\": \"\xFF\"}", "not a Plandrix plot style table: ", true},
        {file(R"("name": 5)"), "bad plot style table: invalid type: integer `5`", true},
        {file(R"("kind": "Named")"), "bad plot style table: unknown variant `Named`, expected one of `colorDependent`, `named`", false},
        {file(R"("kind": {"named": null, "colorDependent": null})"), "bad plot style table: invalid value: map", true},
        {file(R"("styles": {"name": "x"})"), "bad plot style table: invalid type: map", true},
        {file(R"("styles": [5])"), "bad plot style table: invalid type: integer `5`", true},
        {file(R"("styles": [{"screening": 256}])"), "bad plot style table: invalid value: integer `256`", true},
        {file(R"("styles": [{"screening": -1}])"), "bad plot style table: invalid value: integer `-1`", true},
        {file(R"("styles": [{"screening": 50.5}])"), "bad plot style table: invalid type: floating point", true},
        {file(R"("styles": [{"screening": "50"}])"), "bad plot style table: invalid type: string", true},
        {file(R"("styles": [{"lineweight": 65536}])"), "bad plot style table: invalid value: integer `65536`", true},
        {file(R"("styles": [{"grayscale": 1}])"), "bad plot style table: invalid type: integer `1`", true},
        {file(R"("styles": [{"name": null}])"), "bad plot style table: invalid type: null", true},
        {file(R"("styles": [{"color": "red"}])"), "bad plot style table: colour must be \"#rrggbb\"", false},
        {file(R"("styles": [{"end": "flat"}])"),
         "bad plot style table: unknown variant `flat`, expected one of `object`, `butt`, `square`, `round`, "
         "`diamond`", false},
        {file(R"("styles": [{"join": {}}])"), "bad plot style table: invalid value: map", true},
        {file(R"("styles": [{"fill": {"solid": 1}}])"), "bad plot style table: invalid type: integer `1`", true},
        {file(R"("styles": [{"fill": 3}])"), "bad plot style table: invalid type: integer `3`", true},
        {file(R"("styles": [["a", "", null, false, 100, null, null, "object", "object", "object", 0]])"),
         "bad plot style table: invalid length 11, expected fewer elements in array", false},
    };
    for (const auto& c : cases) {
        auto r = PlotStyleTable::parse(c.text);
        ASSERT_FALSE(r.has_value()) << c.text;
        if (c.prefix) EXPECT_THAT(r.error().message(), StartsWith(c.message)) << c.text;
        else EXPECT_EQ(r.error().message(), c.message) << c.text;
        EXPECT_THAT(r.error().message(), Not(HasSubstr("json.exception"))) << c.text;
    }
}

TEST(PlotStyleNormalize, NamedTables) {
    // Empty and repeated names go, the first "normal" moves first.
    auto t = parsed(file(R"("kind": "named", "styles": [
        {"name": "Thick", "lineweight": 50}, {"name": "NORMAL", "color": "#ff0000"},
        {"name": "thick"}, {"name": ""}, {"name": "  "}])"));
    ASSERT_THAT(style_names(t), ElementsAre("Normal", "Thick"));
    EXPECT_EQ(t.styles[0].color, (Rgb{255, 0, 0}));
    EXPECT_EQ(t.styles[1].lineweight, 50);

    // Names are compared after full Unicode lower-casing.
    t = parsed(file(R"("kind": "named", "styles": [{"name": "Ä"}, {"name": "ä"}, {"name": "Σ"}, {"name": "σ"}])"));
    EXPECT_THAT(style_names(t), ElementsAre("Normal", "Ä", "Σ"));

    // Too many styles: the first 1024 are kept before "Normal" is looked for.
    PlotStyleTable big{"big", "", PlotStyleKind::Named, {}};
    for (int i = 0; i < 1100; ++i) big.styles.push_back(PlotStyle::create("S" + std::to_string(i)));
    auto late_normal = PlotStyle::create("normal");
    late_normal.grayscale = true;
    big.styles.push_back(late_normal);
    big.normalize();
    ASSERT_EQ(big.styles.size(), 1024u);
    EXPECT_EQ(big.styles[0], PlotStyle::create("Normal"));
    EXPECT_EQ(big.styles[1].name, "S0");
    EXPECT_EQ(big.styles[1023].name, "S1022");

    // A "Normal" within the first 1024 moves first and the rest keep order.
    big.styles.insert(big.styles.begin() + 500, late_normal);
    big.styles.erase(big.styles.begin());
    big.normalize();
    ASSERT_EQ(big.styles.size(), 1024u);
    EXPECT_EQ(big.styles[0].name, "Normal");
    EXPECT_TRUE(big.styles[0].grayscale);
    EXPECT_EQ(big.styles[1].name, "S0");
    EXPECT_EQ(big.styles[500].name, "S499");
    EXPECT_EQ(big.styles[501].name, "S500");
}

TEST(PlotStyleNormalize, ColorDependentTables) {
    PlotStyleTable t;
    for (int i = 0; i < 300; ++i) {
        auto s = PlotStyle::create(i % 2 ? "" : "same");
        s.screening = static_cast<std::uint8_t>(i % 100);
        t.styles.push_back(s);
    }
    t.normalize();
    expect_color_dependent_names(t);
    EXPECT_EQ(t.styles[254].screening, 54);

    t.styles.resize(3);
    t.styles[2].grayscale = true;
    t.normalize();
    expect_color_dependent_names(t);
    EXPECT_TRUE(t.styles[2].grayscale);
    EXPECT_EQ(t.styles[3], PlotStyle::create("Color_4"));
}

TEST(PlotStyleNormalize, FieldsAreClampedTrimmedAndCut) {
    const std::string e_acute = "\xC3\xA9";
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += e_acute;
    const std::string cut_text = long_text.substr(0, 255 * e_acute.size());

    PlotStyleTable t{"  " + long_text + " ", " d " + long_text, PlotStyleKind::Named, {}};
    PlotStyle s = PlotStyle::create(" Wide ");
    s.description = " keep blanks ";
    s.screening = 250;
    s.lineweight = 500;
    s.linetype = "   ";
    t.styles.push_back(s);
    s = PlotStyle::create(long_text);
    s.linetype = "  DASHED ";
    s.lineweight = 211;
    s.screening = 100;
    t.styles.push_back(s);
    t.normalize();

    EXPECT_EQ(t.name, cut_text);
    EXPECT_EQ(t.description, " d " + long_text.substr(0, 252 * e_acute.size()));
    ASSERT_THAT(style_names(t), ElementsAre("Normal", "Wide", cut_text));
    EXPECT_EQ(t.styles[1].description, " keep blanks ");
    EXPECT_EQ(t.styles[1].screening, 100);
    EXPECT_EQ(t.styles[1].lineweight, 211);
    EXPECT_EQ(t.styles[1].linetype, std::nullopt);
    EXPECT_EQ(t.styles[2].linetype, "DASHED");
    EXPECT_EQ(t.styles[2].lineweight, 211);
}

TEST(PlotStyleJson, WritesOnlyWhatDiffersFromTheDefaults) {
    EXPECT_EQ(PlotStyle::create("Plain").to_json().dump(), R"({"name":"Plain"})");

    const PlotStyle s{"Every", "all set", Rgb{255, 128, 0}, true, 0, "DASHED", 0,
                      EndStyle::Diamond, JoinStyle::Miter, FillStyle::HorizontalBars};
    EXPECT_EQ(s.to_json().dump(),
              R"({"color":"#ff8000","description":"all set","end":"diamond","fill":"horizontalBars",)"
              R"("grayscale":true,"join":"miter","linetype":"DASHED","lineweight":0,"name":"Every","screening":0})");
    EXPECT_EQ(PlotStyle::from_json(s.to_json()), s);

    // Every spelling reads back to itself.
    for (int f = 0; f <= static_cast<int>(FillStyle::VerticalBars); ++f) {
        PlotStyle styled = PlotStyle::create("F");
        styled.fill = static_cast<FillStyle>(f);
        styled.end = static_cast<EndStyle>(f % 5);
        styled.join = static_cast<JoinStyle>(f % 5);
        EXPECT_EQ(PlotStyle::from_json(styled.to_json()), styled) << styled.to_json().dump();
    }
}

TEST(PlotStyleJson, ReadsObjectsAndPositionalArrays) {
    const struct {
        const char* json_text;
        PlotStyle expected;
    } cases[] = {
        {R"({})", PlotStyle{}},
        {R"({"name": "A", "color": null, "linetype": null, "lineweight": null, "note": 5})", PlotStyle::create("A")},
        {R"({"name": "A", "screening": 250, "lineweight": 500, "end": {"butt": null}})",
         [] {
             PlotStyle s = PlotStyle::create("A");
             s.screening = 250;
             s.lineweight = 500;
             s.end = EndStyle::Butt;
             return s;
         }()},
        {R"(["Thick", "d", [0, 0, 0], true, 50, "DASHED", 30, "round", "bevel", "solid"])",
         PlotStyle{"Thick", "d", kBlack, true, 50, "DASHED", 30, EndStyle::Round, JoinStyle::Bevel, FillStyle::Solid}},
        {R"(["Short", "", "#000000"])",
         [] {
             PlotStyle s = PlotStyle::create("Short");
             s.color = kBlack;
             return s;
         }()},
        {R"([])", PlotStyle{}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlotStyle::from_json(json::parse(c.json_text)), c.expected) << c.json_text;

    auto t = PlotStyleTable::from_json(json::parse(R"(["T", "D", "named", [["Normal"], {"name": "B"}]])"));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, (PlotStyleTable{"T", "D", PlotStyleKind::Named, {PlotStyle::create("Normal"), PlotStyle::create("B")}}));
    EXPECT_FALSE(PlotStyleTable::from_json(json::parse(R"(["T", "D", "named", [], 1])")).has_value());
    EXPECT_FALSE(PlotStyleTable::from_json(json::parse("true")).has_value());
}

TEST(PlotStyleFile, WritesPrettyJsonWithTheMarkerFirst) {
    PlotStyle thick = PlotStyle::create("Thick");
    thick.lineweight = 50;
    thick.end = EndStyle::Round;
    auto t = PlotStyleTable::new_named("T", "", {thick});
    EXPECT_EQ(t.to_file_text(), R"({
  "plandrixPlotStyleTable": 1,
  "description": "",
  "kind": "named",
  "name": "T",
  "styles": [
    {
      "name": "Normal"
    },
    {
      "end": "round",
      "lineweight": 50,
      "name": "Thick"
    }
  ]
})");
    EXPECT_EQ(parsed(t.to_file_text()), t);

    PlotStyleTable empty{"E", "d", PlotStyleKind::ColorDependent, {}};
    EXPECT_EQ(empty.to_file_text(), R"({
  "plandrixPlotStyleTable": 1,
  "description": "d",
  "kind": "colorDependent",
  "name": "E",
  "styles": []
})");
}

TEST(PlotStyleBuiltin, FoundByLooseNames) {
    const struct {
        const char* requested;
        const char* found;  // nullptr: none
    } cases[] = {
        {" Default.CTB ", "default.ctb"}, {"GRAYSCALE", "grayscale.ctb"},   {"monochrome", "monochrome.ctb"},
        {"default.STB", "default.stb"},   {"Monochrome.stb", "monochrome.stb"}, {"default.pdf", nullptr},
        {"", nullptr},                    {".ctb", nullptr},                 {"default .ctb", nullptr},
    };
    for (const auto& c : cases) {
        auto t = PlotStyleTable::builtin(c.requested);
        if (!c.found) {
            EXPECT_EQ(t, std::nullopt) << c.requested;
            continue;
        }
        ASSERT_TRUE(t.has_value()) << c.requested;
        EXPECT_EQ(t->name, c.found);
    }
}

TEST(PlotStyleByName, DrawingTablesComeBeforeBuiltInOnesAndNoneFindsNothing) {
    Document d;
    PlotStyleTable own = *PlotStyleTable::builtin("monochrome.ctb");
    own.name = "MONOCHROME.CTB";
    own.description = "edited copy";
    PlotStyleTable none_named = own;
    none_named.name = "None";
    d.plot_style_tables = {none_named, own};

    for (const char* name : {"none", " NONE ", "", "   "}) EXPECT_EQ(PlotStyleTable::by_name(d, name), std::nullopt) << name;
    const auto edited = PlotStyleTable::by_name(d, " monochrome.ctb ");
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->description, "edited copy");
    const auto stb = PlotStyleTable::by_name(d, "default.stb");
    ASSERT_TRUE(stb);
    EXPECT_EQ(stb->kind, PlotStyleKind::Named);
    EXPECT_EQ(PlotStyleTable::by_name(d, "missing.ctb"), std::nullopt);
}

TEST(PlotStyleBuiltin, Contents) {
    auto plain = PlotStyleTable::builtin("default.ctb");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->description, "Object colours, linetypes and lineweights");
    EXPECT_EQ(plain->kind, PlotStyleKind::ColorDependent);
    expect_color_dependent_names(*plain);
    EXPECT_EQ(plain->styles, plot_styles_by_color(1, 255));

    auto mono = PlotStyleTable::builtin("monochrome.ctb");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->description, "Every colour prints black");
    expect_color_dependent_names(*mono);
    for (const auto& s : mono->styles) {
        PlotStyle expected = PlotStyle::create(s.name);
        expected.color = kBlack;
        EXPECT_EQ(s, expected);
    }

    auto grey = PlotStyleTable::builtin("grayscale.ctb");
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->description, "Every colour prints as the grey of its luminance");
    expect_color_dependent_names(*grey);
    for (const auto& s : grey->styles) EXPECT_TRUE(s.grayscale && !s.color && s.screening == 100) << s.name;

    auto named = PlotStyleTable::builtin("default.stb");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->kind, PlotStyleKind::Named);
    EXPECT_EQ(named->description, "Normal keeps object properties; Black, Screened 50% and Thick");
    ASSERT_THAT(style_names(*named), ElementsAre("Normal", "Black", "Screened 50%", "Thick"));
    EXPECT_EQ(named->styles[0], PlotStyle::create("Normal"));
    EXPECT_EQ(named->styles[1].color, kBlack);
    EXPECT_EQ(named->styles[2].screening, 50);
    EXPECT_EQ(named->styles[3].lineweight, 50);

    auto mono_named = PlotStyleTable::builtin("monochrome.stb");
    ASSERT_TRUE(mono_named);
    EXPECT_EQ(mono_named->description, "Normal prints black; Screened 50% prints grey");
    ASSERT_THAT(style_names(*mono_named), ElementsAre("Normal", "Screened 50%"));
    EXPECT_EQ(mono_named->styles[0].color, kBlack);
    EXPECT_EQ(mono_named->styles[1].color, kBlack);
    EXPECT_EQ(mono_named->styles[1].screening, 50);

    // Each is already canonical and survives its own file form.
    for (const char* name : {"default.ctb", "monochrome.ctb", "grayscale.ctb", "default.stb", "monochrome.stb"}) {
        auto t = PlotStyleTable::builtin(name);
        auto again = *t;
        again.normalize();
        EXPECT_EQ(again, *t) << name;
        EXPECT_EQ(parsed(t->to_file_text()), *t) << name;
    }
}

TEST(PlotStyleHelpers, StylesByColourAndUniqueNames) {
    EXPECT_TRUE(plot_styles_by_color(5, 4).empty());
    EXPECT_THAT(plot_styles_by_color(254, 255), ElementsAre(PlotStyle::create("Color_254"), PlotStyle::create("Color_255")));
    EXPECT_EQ(plot_styles_by_color_black(7, 7).at(0).color, kBlack);
    EXPECT_TRUE(plot_styles_by_color_grayscale(7, 7).at(0).grayscale);

    std::vector<PlotStyle> styles = {PlotStyle::create("b"), PlotStyle::create(""), PlotStyle::create("A"),
                                     PlotStyle::create("B"), PlotStyle::create("a"), PlotStyle::create("c")};
    retain_unique_style_names(styles);
    EXPECT_THAT(styles, ElementsAre(PlotStyle::create("b"), PlotStyle::create("A"), PlotStyle::create("c")));
}

}  // namespace
}  // namespace plandrix::doc
