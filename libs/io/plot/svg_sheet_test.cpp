#include "io/plot/svg_sheet.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "io/open.hpp"
#include "io/svg/svg_test_support.hpp"

namespace plandrix::io::plot {
namespace {

doc::Document drawing(std::int64_t measurement, double width = 0.0, double height = 0.0) {
    doc::Document d;
    d.header.set("MEASUREMENT", doc::HeaderValue{doc::HeaderValue::Int{measurement}});
    if (width > 0.0) {
        EXPECT_TRUE(d.add_entity(doc::Space::model(), doc::Common{}, doc::Line{{0, 0, 0}, {width, height, 0}}));
    }
    return d;
}

TEST(SvgSheet, LayoutIsFramedByItsPaper) {
    doc::Document d = drawing(0);
    auto& page = d.layouts.front().page;
    page.paper_mm = true;
    page.width_mm = 210.0;
    page.height_mm = 297.0;
    page.landscape = true;
    const auto plan = svg_sheet_plan(d, doc::Space::paper(d.layouts.front().name), PlotOptions{});
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->model);
    ASSERT_TRUE(plan->frame);
    EXPECT_EQ(*plan->frame, (svg::Frame{0, 0, 297, 210}));
    EXPECT_DOUBLE_EQ(plan->render.curve_tolerance, 0.001);
    EXPECT_FALSE(plan->render.lineweights);
    EXPECT_FALSE(plan->keep_plot_style_records);

    const auto missing = svg_sheet_plan(d, doc::Space::paper("Sheet 9"), PlotOptions{});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "no layout `Sheet 9`");
}

TEST(SvgSheet, ModelSpaceToleranceAndStyleScale) {
    struct Case {
        const char* what;
        doc::Document document;
        PlotOptions options;
        double tolerance;
        double style_scale;  // millimetres per drawing unit for a 10 × 5 list
    };
    PlotOptions portrait;
    portrait.landscape = false;
    portrait.margins = {0, 0, 0, 0};
    PlotOptions scaled;
    scaled.fit = false;
    scaled.scale = 2.0;
    PlotOptions wide_margins;
    wide_margins.landscape = false;
    wide_margins.margins = {200, 0, 200, 0};
    PlotOptions window = portrait;
    window.window = std::array<double, 4>{0, 0, 100, 50};
    const std::vector<Case> cases{
        {"imperial 10 x 5 fitted on a portrait letter page", drawing(0, 10, 5), portrait, 0.05 / (0.85 * 25.4),
         0.85 * 25.4},
        {"metric, fit off at scale 2", drawing(1, 10, 5), scaled, 0.025, 2.0},
        {"metric: A4; margins wider than the paper: the whole paper", drawing(1, 10, 5), wide_margins,
         0.05 / std::min(210.0 / 10, 297.0 / 5), std::min(210.0 / 10, 297.0 / 5)},
        {"a window is fitted instead of the extents", drawing(1, 10, 5), window, 0.05 / std::min(210.0 / 100, 297.0 / 50),
         std::min(210.0 / 100, 297.0 / 50)},
        {"an empty drawing fits at scale 1", drawing(0), PlotOptions{}, 0.05 / 25.4, 25.4},
    };
    for (const auto& c : cases) {
        const auto plan = svg_sheet_plan(c.document, doc::Space::model(), c.options);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_TRUE(plan->model) << c.what;
        EXPECT_TRUE(plan->keep_plot_style_records) << c.what;
        EXPECT_TRUE(plan->render.lineweights) << c.what;
        EXPECT_NEAR(plan->render.curve_tolerance, c.tolerance, 1e-12) << c.what;
        render::DisplayList list;
        if (c.document.extents(doc::Space::model()).max.x == 10.0) list.extents = {0, 0, 10, 5};
        EXPECT_NEAR(svg_style_scale(*plan, list), c.style_scale, 1e-9) << c.what;
        EXPECT_EQ(plan->frame.has_value(), c.options.window.has_value()) << c.what;
    }
}

TEST(SvgSheet, FitScaleOfUnusableRegionsIsOne) {
    EXPECT_EQ(fit_scale({0, 0, -1, 5}, {0, 0, 100, 100}), 1.0);
    EXPECT_EQ(fit_scale({0, 0, NAN, 5}, {0, 0, 100, 100}), 1.0);
    EXPECT_EQ(fit_scale({0, 0, 10, 10}, {0, 0, 0, 100}), 1.0);
    EXPECT_DOUBLE_EQ(fit_scale({3, 3, 3, 3}, {0, 0, 1e-3, 1e-3}), 1e9);
}

TEST(SvgSheet, EmptyModelSpaceIsTheEmptyDocument) {
    const auto bytes = svg_sheet(drawing(1), doc::Space::model(), nlohmann::json::object());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), svg::export_svg(render::DisplayList{}));
}

TEST(SvgSheet, SampleDrawingsPlotToWellFormedSvg) {
    for (const char* name : {"rich_R2018.dxf", "rich_R12.dxf", "cyrillic_R2000_cp1251.dxf"}) {
        std::ifstream in(std::filesystem::path(PLANDRIX_SAMPLES_DIR) / name, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto opened = io::open(bytes, name);
        ASSERT_TRUE(opened) << name;
        const auto svg = svg_sheet(opened->document, doc::Space::model(), nlohmann::json::object());
        ASSERT_TRUE(svg) << name;
        const auto elements = svg::testing::parse(std::string(svg->begin(), svg->end()));
        const auto drawn = std::count_if(elements.begin(), elements.end(), [](const svg::testing::Element& e) {
            return e.name == "polyline" || e.name == "path" || e.name == "circle" || e.name == "line";
        });
        EXPECT_GT(drawn, 0) << name;
    }
}

}  // namespace
}  // namespace plandrix::io::plot
