#include "io/payload/plot_styles.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

TEST(PlotStylesPayload, StylesWriteOnlyWhatDiffersFromDefaults) {
    doc::PlotStyleTable t;
    t.name = "Site";
    t.kind = doc::PlotStyleKind::Named;
    doc::PlotStyle plain = doc::PlotStyle::create("Normal");
    doc::PlotStyle full = doc::PlotStyle::create("Full");
    full.description = "all set";
    full.color = doc::Rgb{255, 128, 0};
    full.grayscale = true;
    full.screening = 50;
    full.linetype = "DASHED";
    full.lineweight = 35;
    full.end = doc::EndStyle::Round;
    full.join = doc::JoinStyle::Miter;
    full.fill = doc::FillStyle::HorizontalBars;
    t.styles = {plain, full};
    const auto text = plot_styles_payload({t});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"version":1,"tables":[{"name":"Site","description":"","kind":"named","styles":[)"
                     R"({"name":"Normal"},{"name":"Full","description":"all set","color":"#ff8000","grayscale":true,)"
                     R"("screening":50,"linetype":"DASHED","lineweight":35,"end":"round","join":"miter",)"
                     R"("fill":"horizontalBars"}]}]})");
    EXPECT_EQ(*parse_plot_styles(*text), std::vector<doc::PlotStyleTable>{t});
    EXPECT_FALSE(plot_styles_payload({}));
}

TEST(PlotStylesPayload, RefusalsAndAcceptedForms) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"version":1})", true},
        {R"({"version":1,"tables":[{"styles":[{"name":"a","end":{"round":null}}]}]})", true},
        {R"({"version":1,"tables":[{"styles":[{"name":"a","end":"Round"}]}]})", false},
        {R"({"version":1,"tables":[{"kind":"other"}]})", false},
        {R"({"version":1,"tables":[{"styles":[{"color":"#f80"}]}]})", false},
        {R"({"version":1,"tables":[{"styles":[{"color":[1,2,3],"linetype":null,"lineweight":null}]}]})", true},
        {R"({"version":1,"tables":[{"styles":[{"lineweight":70000}]}]})", false},
        {R"({"version":2})", false},
        {R"({"tables":[]})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_plot_styles(c.text).has_value(), c.ok) << c.text;
    std::string many = R"({"version":1,"tables":[)";
    for (int i = 0; i < 1000; ++i) many += (i ? "," : "") + std::string("{}");
    EXPECT_TRUE(parse_plot_styles(many + "]}"));
    EXPECT_FALSE(parse_plot_styles(many + ",{}]}"));
}

TEST(PlotStylesPayload, ReadingNormalisesAndDropsUnnamedTables) {
    doc::Document d;
    const auto out = read_plot_styles(
        d, R"({"version":1,"tables":[{"name":"  ","styles":[]},{"name":" Mono ","kind":"colorDependent"}]})");
    EXPECT_TRUE(out.applied);
    ASSERT_EQ(d.plot_style_tables.size(), 1u);
    EXPECT_EQ(d.plot_style_tables[0].name, "Mono");
    EXPECT_EQ(d.plot_style_tables[0].styles.size(), 255u);
    EXPECT_FALSE(read_plot_styles(d, "{").applied);
    EXPECT_EQ(d.plot_style_tables.size(), 1u);
}

}  // namespace
}  // namespace plandrix::io::payload
