#include "doc/tables.hpp"

#include <string>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

TEST(LayerRecord, DefaultIsLayerZero) {
    Layer l;
    EXPECT_EQ(l.name, "0");
    EXPECT_EQ(l.color, Color::index(7));
    EXPECT_EQ(l.linetype, "Continuous");
    EXPECT_EQ(l.lineweight, Lineweight{Lineweight::Default{}});
    EXPECT_TRUE(l.on);
    EXPECT_FALSE(l.frozen);
    EXPECT_FALSE(l.locked);
    EXPECT_TRUE(l.plot);
    EXPECT_EQ(l.transparency, 0);
    EXPECT_EQ(l.description, "");
    EXPECT_EQ(l.plot_style, "Normal");
    EXPECT_FALSE(l.vp_freeze_new);
}

TEST(LayerRecord, NamedDiffersFromTheDefaultOnlyInName) {
    for (std::string name : {"Walls", "", "0", "*"}) {
        Layer expected;
        expected.name = name;
        EXPECT_EQ(Layer::named(name), expected) << name;
    }
}

TEST(StyleRecords, StandardTextAndMultileaderStyles) {
    TextStyle t = TextStyle::standard();
    EXPECT_EQ(t.name, "Standard");
    EXPECT_EQ(t.font, "Plandrix Stroke");
    EXPECT_EQ(t.big_font, "");
    EXPECT_EQ(t.height, 0.0);
    EXPECT_EQ(t.width_factor, 1.0);
    EXPECT_EQ(t.oblique, 0.0);
    EXPECT_FALSE(t.backwards || t.upside_down || t.vertical || t.annotative);

    MLeaderStyle m = MLeaderStyle::standard();
    EXPECT_EQ(m.name, "Standard");
    EXPECT_EQ(m.arrow_size, 0.18);
    EXPECT_EQ(m.text_height, 0.18);
    EXPECT_EQ(m.landing_gap, 0.09);
    EXPECT_EQ(m.dogleg, 0.36);
    EXPECT_EQ(m.text_style, "Standard");
    EXPECT_FALSE(m.annotative);
}

TEST(BlockRecord, NamedBlockIsAnonymousExactlyWhenTheNameBeginsWithAnAsterisk) {
    struct Case {
        std::string name;
        bool anonymous;
    };
    const Case cases[] = {{"*U12", true}, {"*", true}, {"A*B", false}, {"DOOR*", false}, {"", false}, {" *U1", false}};
    for (const Case& c : cases) {
        Block b = Block::named(c.name);
        EXPECT_EQ(b.name, c.name);
        EXPECT_EQ(b.anonymous, c.anonymous) << '"' << c.name << '"';
    }
}

TEST(BlockRecord, NamedBlockHasTheDefaults) {
    Block b = Block::named("DOOR");
    EXPECT_FALSE(b.annotative);
    EXPECT_EQ(b.base, (Vec3{0.0, 0.0, 0.0}));
    EXPECT_EQ(b.description, "");
    EXPECT_FALSE(b.xref_overlay);
    EXPECT_EQ(b.xref_status, XrefStatus::NotLoaded);
    EXPECT_FALSE(b.xref_path.has_value());
    EXPECT_TRUE(b.explodable);
    EXPECT_EQ(b.units, 0);
    EXPECT_FALSE(b.array.has_value());
    EXPECT_EQ(b.entities.len(), 0u);
}

TEST(LayoutRecord, NewLayoutHasTheDefaultPage) {
    DrawingLayout l = DrawingLayout::named("Layout2", 2);
    EXPECT_EQ(l.name, "Layout2");
    EXPECT_EQ(l.tab_order, 2u);
    EXPECT_FALSE(l.view.has_value());
    EXPECT_FALSE(l.limits.has_value());
    EXPECT_EQ(l.entities.len(), 0u);
    EXPECT_EQ(l.page, PlotSettings{});

    const PlotSettings& p = l.page;
    EXPECT_EQ(p.device, "None");
    EXPECT_EQ(p.paper, "ANSI A (8.50 x 11.00 Inches)");
    EXPECT_EQ(p.width_mm, 215.9);
    EXPECT_EQ(p.height_mm, 279.4);
    EXPECT_EQ(p.margins_mm, (std::array<double, 4>{6.35, 6.35, 6.35, 6.35}));
    EXPECT_TRUE(p.landscape);
    EXPECT_EQ(p.plot_area, "layout");
    EXPECT_EQ(p.plot_window, (std::array<double, 4>{0.0, 0.0, 0.0, 0.0}));
    EXPECT_FALSE(p.scale_to_fit);
    EXPECT_EQ(p.scale, 1.0);
    EXPECT_EQ(p.plot_style_table, "");
    EXPECT_FALSE(p.center);
    EXPECT_TRUE(p.lineweights);
    EXPECT_FALSE(p.show_plot_styles || p.plot_transparency || p.paper_mm);
    EXPECT_FALSE(p.image_origin.has_value());
}

}  // namespace
}  // namespace plandrix::doc
