#include "io/export_png.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/raster/load_image.hpp"

namespace plandrix::io {
namespace {

TEST(ExportWindow, ChecksInOrderWithExactMessages) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string finite = "export window: coordinates must be finite numbers";
    const std::string bound = "export window: coordinates must lie within ±1e12";
    const auto size = [](const char* w, const char* h) {
        return std::string("export window: width and height must be positive (got ") + w + " x " + h + ")";
    };
    const std::pair<ExportWindow, std::string> refused[] = {
        {{nan, 0, -5, -5}, finite},  // the first failing step speaks
        {{0, 0, INFINITY, 1}, finite},
        {{0, 0, 1.0000001e12, 1}, bound},
        {{3, 0, 3, 1}, size("0", "1")},
        {{10, 0, 0, 1}, size("-10", "1")},
        {{0, 0, 5e-10, 1}, size("0.0000000005", "1")},
        {{1e6, 0, 1e6 + 0.0005, 1}, size("0.0004999999655410647", "1")},
    };
    for (const auto& [window, message] : refused) {
        auto checked = svg::check_export_window(window);
        ASSERT_FALSE(checked) << message;
        EXPECT_EQ(checked.error(), message);
    }
    for (const ExportWindow& ok : {ExportWindow{0, 0, 1e12, 1e12}, ExportWindow{1e6, 0, 1e6 + 0.002, 1},
                                   ExportWindow{-10, -5, 10, 5}})
        EXPECT_TRUE(svg::check_export_window(ok));
}

doc::Document rectangle(double width, double height) {
    doc::Document d;
    const double pts[][4] = {{0, 0, width, 0}, {width, 0, width, height}, {width, height, 0, height}, {0, height, 0, 0}};
    for (const auto& p : pts)
        EXPECT_TRUE(d.add_entity(doc::Space::model(), doc::Common{}, doc::Line{{p[0], p[1], 0}, {p[2], p[3], 0}}));
    return d;
}

// Columns and rows of the pixels that differ from the background.
std::array<std::uint32_t, 4> drawn_box(const raster::RasterImage& image) {
    std::array<std::uint32_t, 4> box{image.width, image.height, 0, 0};
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::size_t i = (std::size_t{y} * image.width + x) * 4;
            if (image.pixels[i] == kExportPngBackground[0] && image.pixels[i + 1] == kExportPngBackground[1] &&
                image.pixels[i + 2] == kExportPngBackground[2])
                continue;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}

TEST(ExportPng, FitsTheExtentsOrShowsTheWindow) {
    // Extents 240 × 100: 9.5 pixels a unit, centred on (120, 50).
    auto fitted = export_png(rectangle(240, 100), doc::Space::model(), 2400, 1600, std::nullopt);
    ASSERT_TRUE(fitted) << fitted.error().message();
    auto image = raster::load_image(*fitted);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2400u);
    EXPECT_EQ(image->height, 1600u);
    auto box = drawn_box(*image);
    EXPECT_NEAR(box[0], 1200 - 120 * 9.5, 2);
    EXPECT_NEAR(box[2], 1200 + 120 * 9.5, 2);
    EXPECT_NEAR(box[1], 800 - 50 * 9.5, 2);

    // A 100 × 100 window: 16 pixels a unit, its full height fills the image.
    auto window = export_png(rectangle(100, 100), doc::Space::model(), 2400, 1600, ExportWindow{0, 0, 100, 100});
    ASSERT_TRUE(window);
    box = drawn_box(*raster::load_image(*window));
    EXPECT_NEAR(box[0], 1200 - 50 * 16, 2);
    EXPECT_NEAR(box[2], 1200 + 50 * 16, 2);

    // An empty drawing is the background alone.
    auto empty = export_png(doc::Document{}, doc::Space::model(), 2400, 1600, std::nullopt);
    ASSERT_TRUE(empty);
    image = raster::load_image(*empty);
    EXPECT_EQ(drawn_box(*image)[0], 2400u);

    EXPECT_EQ(export_png(doc::Document{}, doc::Space::model(), 0, 1600, std::nullopt).error().message(),
              "render failed");
}

TEST(ExportImage, WindowIsCheckedBeforeAnyFormat) {
    const doc::Document d = rectangle(10, 10);
    for (const char* ext : {"svg", "png", "pdf"}) {
        auto r = export_image(d, ext, ExportWindow{0, 0, 0, 5});
        ASSERT_FALSE(r) << ext;
        EXPECT_EQ(r.error().message(), "export window: width and height must be positive (got 0 x 5)");
        EXPECT_TRUE(export_image(d, ext, ExportWindow{0, 0, 5, 5})) << ext;
    }
    auto svg = export_image(d, "svg", ExportWindow{0, 0, 5, 5});
    const std::string text(svg->begin(), svg->end());
    EXPECT_NE(text.find("viewBox=\"0 0 5.000000 5.000000\""), std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(export_image(d, "svgz", std::nullopt).error().message(), "unsupported file type `svgz`");
}

}  // namespace
}  // namespace plandrix::io
