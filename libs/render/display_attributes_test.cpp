#include "render/display_attributes.hpp"

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

using doc::Color;
using doc::Lineweight;

doc::Linetype dashes(std::string name, std::vector<double> lengths) {
    doc::Linetype lt{std::move(name), "", {}};
    for (double l : lengths) {
        doc::LinetypeElement e;
        e.length = l;
        lt.pattern.push_back(e);
    }
    return lt;
}

doc::Document drawing_with_walls() {
    doc::Document d;
    doc::Layer walls = doc::Layer::named("Walls");
    walls.color = Color::index(1);
    walls.lineweight = Lineweight{Lineweight::Mm100{50}};
    walls.linetype = "Dashed";
    walls.plot = false;
    walls.transparency = 30;
    walls.plot_style = "Thick";
    d.layers.push_back(walls);
    d.linetypes.push_back(dashes("DASHED", {0.5, -0.25}));
    return d;
}

DrawContext context(const doc::Document& d) {
    DrawContext c;
    c.document = &d;
    return c;
}

TEST(DisplayAttributes, LayerZeroInsideABlockTakesTheBlockLayer) {
    const auto d = drawing_with_walls();
    auto ctx = context(d);
    ctx.layer = "Walls";
    doc::Common c;  // layer "0", all ByLayer
    const auto a = display_attributes(ctx, c, false);
    EXPECT_EQ(a.color, (ResolvedColor{false, 255, 0, 0, 1}));
    EXPECT_FLOAT_EQ(a.width_mm, 0.5f);
    ASSERT_TRUE(a.linetype);
    EXPECT_EQ(a.linetype->name, "DASHED");
    EXPECT_EQ(a.layer_transparency, 30);
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(display_attributes(ctx, c, true).visible);  // not plotted
}

TEST(DisplayAttributes, MissingLayerDrawsInTheContrastColourWithTheDefaultWidth) {
    const auto d = drawing_with_walls();
    doc::Common c;
    c.layer = "Nowhere";
    const auto a = display_attributes(context(d), c, true);
    EXPECT_TRUE(a.visible);
    EXPECT_TRUE(a.color.follow_background);
    EXPECT_EQ(a.color.index, 7);
    EXPECT_FLOAT_EQ(a.width_mm, 0.25f);
    EXPECT_FALSE(a.linetype);  // ByLayer of a missing layer: continuous
    c.linetype = "dashed";
    EXPECT_TRUE(display_attributes(context(d), c, true).linetype);
}

TEST(DisplayAttributes, ByBlockTrueColourAndFrozenInViewport) {
    const auto d = drawing_with_walls();
    auto ctx = context(d);
    ctx.color = Color::true_color({10, 20, 30});
    ctx.frozen_layers = {"WALLS"};
    doc::Common c;
    c.layer = "walls";
    c.color = Color::by_block();
    const auto a = display_attributes(ctx, c, false);
    EXPECT_EQ(a.color, (ResolvedColor{false, 10, 20, 30, 0}));
    EXPECT_FALSE(a.visible);
    ctx.color = Color::by_layer();  // nothing behind it
    EXPECT_TRUE(display_attributes(ctx, c, false).color.follow_background);
}

TEST(DisplayAttributes, DefaultWidthAndLinetypeScaleFromTheHeader) {
    struct Case {
        doc::HeaderValue lwdefault;
        float width;
    };
    for (const Case& k : {Case{doc::HeaderValue::Int{25}, 0.25f}, Case{doc::HeaderValue::Int{211}, 2.11f},
                          Case{doc::HeaderValue::Int{300}, 0.25f}, Case{doc::HeaderValue::Int{-3}, 0.25f},
                          Case{doc::HeaderValue::Text{"abc"}, 0.25f}, Case{doc::HeaderValue::Int{0}, 0.0f}}) {
        doc::Document d;
        d.header.set("LWDEFAULT", k.lwdefault);
        doc::Common c;
        c.lineweight = Lineweight{Lineweight::Default{}};
        EXPECT_FLOAT_EQ(display_attributes(context(d), c, false).width_mm, k.width);
    }
    doc::Document d;
    doc::Common c;
    c.ltscale = 2.0;
    d.header.set("LTSCALE", doc::HeaderValue::Text{"  2.5 "});
    auto ctx = context(d);
    ctx.ltscale = 3.0;
    EXPECT_DOUBLE_EQ(display_attributes(ctx, c, false).linetype_scale, 15.0);
    d.header.set("LTSCALE", doc::HeaderValue::Point{});
    EXPECT_DOUBLE_EQ(display_attributes(ctx, c, false).linetype_scale, 6.0);
}

std::shared_ptr<doc::PlotStyleTable> color_table(std::size_t n) {
    auto t = std::make_shared<doc::PlotStyleTable>();
    t->kind = doc::PlotStyleKind::ColorDependent;
    for (std::size_t i = 0; i < n; ++i) t->styles.push_back(doc::PlotStyle::create("Color_" + std::to_string(i + 1)));
    return t;
}

TEST(PlotStyles, ColourDependentStyleChoiceScreeningAndGrayscale) {
    doc::Document d;
    auto t = color_table(3);
    t->styles[0].screening = 50;
    const ResolvedColor red{false, 255, 0, 0, 1};
    auto ctx = PlotStyleContext::create(d, t);
    EXPECT_EQ(apply_plot_style(ctx, red, false, 0, 0.25f, true).first, (ResolvedColor{false, 255, 128, 128, 1}));
    const ResolvedColor true_red{false, 255, 0, 0, 0};  // palette colour of index 1
    EXPECT_EQ(apply_plot_style(ctx, true_red, false, 0, 0.25f, true).first.g, 128);
    const ResolvedColor index5{false, 0, 0, 255, 5};
    EXPECT_EQ(apply_plot_style(ctx, index5, false, 0, 0.25f, true).first, index5);

    t->styles[0].screening = 100;
    t->styles[0].grayscale = true;
    t->styles[0].lineweight = 300;
    ctx = PlotStyleContext::create(d, t);
    auto [grey, width] = apply_plot_style(ctx, red, false, 0, 0.25f, true);
    EXPECT_EQ(grey, (ResolvedColor{false, 54, 54, 54, 1}));
    EXPECT_FLOAT_EQ(width, 2.11f);
    EXPECT_FLOAT_EQ(apply_plot_style(ctx, red, false, 0, 0.25f, false).second, 0.25f);
}

TEST(PlotStyles, BackgroundColourUnderAStyle) {
    doc::Document d;
    auto t = color_table(7);
    const ResolvedColor white{true, 255, 255, 255, 7};
    auto ctx = PlotStyleContext::create(d, t);
    EXPECT_EQ(apply_plot_style(ctx, white, false, 0, 0.25f, true).first, white);  // nothing set
    t->styles[6].grayscale = true;
    ctx = PlotStyleContext::create(d, t);
    EXPECT_EQ(apply_plot_style(ctx, white, false, 0, 0.25f, true).first, (ResolvedColor{false, 0, 0, 0, 7}));
}

TEST(PlotStyles, NamedStyleByEntityLayerAndBlock) {
    const auto d = drawing_with_walls();
    auto t = std::make_shared<doc::PlotStyleTable>();
    t->kind = doc::PlotStyleKind::Named;
    t->styles = {doc::PlotStyle::create("Normal"), doc::PlotStyle::create("Thick"), doc::PlotStyle::create("Thin")};
    const auto styles = PlotStyleContext::create(d, t);
    auto ctx = context(d);
    doc::Common c;
    c.layer = "Walls";
    EXPECT_EQ(named_plot_style_index(styles, ctx, c), (NamedPlotStyle{true, 1}));  // ByLayer
    c.plot_style = " thin ";
    EXPECT_EQ(named_plot_style_index(styles, ctx, c), (NamedPlotStyle{true, 2}));
    c.plot_style = "Missing";
    EXPECT_EQ(named_plot_style_index(styles, ctx, c), (NamedPlotStyle{true, 0}));
    c.plot_style = "ByBlock";
    ctx.plot_style_index = 2;
    EXPECT_EQ(named_plot_style_index(styles, ctx, c), (NamedPlotStyle{true, 2}));

    t->styles.erase(t->styles.begin());  // no Normal
    const auto no_normal = PlotStyleContext::create(d, t);
    c.plot_style = "Missing";
    const NamedPlotStyle none = named_plot_style_index(no_normal, ctx, c);
    EXPECT_EQ(none, (NamedPlotStyle{false, 2}));
    const ResolvedColor red{false, 255, 0, 0, 1};
    EXPECT_EQ(apply_plot_style(no_normal, red, none.found, none.index, 0.25f, true).first, red);
    EXPECT_EQ(named_plot_style_index(PlotStyleContext::create(d, color_table(2)), ctx, c), (NamedPlotStyle{}));
}

TEST(PlotStyles, LinetypeOverridesPerStyle) {
    doc::Document d = drawing_with_walls();
    doc::PlotStyleTable t;
    t.styles = {doc::PlotStyle::create("a"), doc::PlotStyle::create("b"), doc::PlotStyle::create("c"),
                doc::PlotStyle::create("d"), doc::PlotStyle::create("e")};
    t.styles[1].linetype = "Solid";
    t.styles[2].linetype = "dashed";
    t.styles[3].linetype = "BORDER";  // built-in only
    t.styles[4].linetype = "nothing like it";
    const auto o = plot_style_linetypes(d, t);
    using K = LinetypeOverride::Kind;
    ASSERT_EQ(o.size(), 5u);
    EXPECT_EQ(o[0].kind, K::None);
    EXPECT_EQ(o[1].kind, K::Continuous);
    EXPECT_EQ(o[2].linetype.name, "DASHED");
    EXPECT_EQ(o[3].linetype.name, "BORDER");
    EXPECT_EQ(o[4].kind, K::None);
}

}  // namespace
}  // namespace plandrix::render
