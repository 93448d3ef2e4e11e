#include "io/plot/sheets.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::plot {
namespace {

doc::Document with_measurement(std::int64_t measurement) {
    doc::Document d;
    d.header.set("MEASUREMENT", doc::HeaderValue{doc::HeaderValue::Int{measurement}});
    return d;
}

TEST(SheetSetup, PaperOrientationAndMargins) {
    PlotOptions custom;
    custom.paper_size = std::array<double, 2>{420, 297};
    custom.landscape = false;
    const auto user = sheet_setup(with_measurement(0), doc::Space::model(), custom);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->paper, "User (420.00 x 297.00 MM)");
    EXPECT_EQ(user->width_mm, 420.0);
    EXPECT_EQ(user->height_mm, 297.0);
    EXPECT_FALSE(user->landscape);

    PlotOptions huge;
    huge.paper_size = std::array<double, 2>{6000, 6000};
    const auto big = sheet_setup(with_measurement(0), doc::Space::model(), huge);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->paper, "User (6000.00 x 6000.00 MM)");
    EXPECT_EQ(big->width_mm, 5080.0);
    EXPECT_EQ(big->height_mm, 5080.0);

    const auto metric = sheet_setup(with_measurement(1), doc::Space::model(), PlotOptions{});
    ASSERT_TRUE(metric);
    EXPECT_DOUBLE_EQ(metric->width_mm, 210.0);
    EXPECT_DOUBLE_EQ(metric->height_mm, 297.0);
    EXPECT_TRUE(metric->landscape);

    const auto imperial = sheet_setup(with_measurement(0), doc::Space::model(), PlotOptions{});
    ASSERT_TRUE(imperial);
    EXPECT_DOUBLE_EQ(imperial->width_mm, 215.9);

    PlotOptions margins;
    margins.margins = std::array<double, 4>{1, 2, 3, 4};
    doc::Document d = with_measurement(1);
    const auto model = sheet_setup(d, doc::Space::model(), margins);
    const auto layout = sheet_setup(d, doc::Space::paper("layout1"), margins);
    ASSERT_TRUE(model && layout);
    EXPECT_EQ(model->margins_mm, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(layout->margins_mm, d.layouts.front().page.margins_mm);
}

TEST(SheetSetup, Failures) {
    PlotOptions unknown;
    unknown.paper = "Napkin";
    unknown.paper_size = std::array<double, 2>{100, 100};
    const auto paper = sheet_setup(with_measurement(1), doc::Space::model(), unknown);
    ASSERT_FALSE(paper);
    EXPECT_EQ(paper.error().message(), "unknown paper size `Napkin`");
    const auto layout = sheet_setup(with_measurement(1), doc::Space::paper("Sheet 9"), PlotOptions{});
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error().message(), "no layout `Sheet 9`");
}

}  // namespace
}  // namespace plandrix::io::plot
