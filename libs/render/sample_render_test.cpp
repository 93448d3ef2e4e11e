// Whole sample drawings written by another program, read, built into display
// lists and painted to PNG; the decoded pixels must show the drawing.

#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include <gtest/gtest.h>
#include <png.h>

#include "io/open.hpp"
#include "render/build.hpp"
#include "render/raster.hpp"
#include "render/sheet.hpp"

namespace plandrix::render {
namespace {

const std::filesystem::path kSamples = PLANDRIX_SAMPLES_DIR;

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleRender, DrawingsPaintInsideTheirExtents) {
    // The mixed drawing has 10,000 entities: its model space is drawn in chunks.
    for (const char* name : {"rich_R2018.dxf", "rich_R12.dxf", "mixed_10k_R2018.dxf"}) {
        SCOPED_TRACE(name);
        const auto bytes = read_file(kSamples / name);
        ASSERT_FALSE(bytes.empty());
        auto opened = io::open(bytes, (kSamples / name).string());
        ASSERT_TRUE(opened) << opened.error().message();
        const doc::Document& d = opened->document;
        const doc::Extents ext = d.extents(doc::Space::model());
        ASSERT_FALSE(ext.is_empty());

        const DisplayList list = build_display_list(d, doc::Space::model(), RenderSettings{}, false);
        ASSERT_FALSE(list.primitives.empty());
        const FitView fit = fit_view(Rect{ext.min.x, ext.min.y, ext.max.x, ext.max.y}, 640, 480, 0.1);
        const RasterView view{fit.centre_x, fit.centre_y, fit.scale, fit.width, fit.height};
        const auto png_bytes = paint_to_image(list, view, RasterStyle{1.0f, 0.0f, {255, 255, 255}, true});
        ASSERT_TRUE(png_bytes);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png_bytes->data(), png_bytes->size()));
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
        ASSERT_EQ(image.width, 640u);

        // The extents take the middle 90% of the narrower fit; count what is
        // drawn there.
        const double x0 = (ext.min.x - fit.centre_x) * fit.scale + 320, x1 = (ext.max.x - fit.centre_x) * fit.scale + 320;
        const double y0 = 240 - (ext.max.y - fit.centre_y) * fit.scale, y1 = 240 - (ext.min.y - fit.centre_y) * fit.scale;
        std::size_t inside = 0, drawn = 0;
        std::set<std::tuple<int, int, int>> colours;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
                const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * 640 + x) * 4;
                ++inside;
                ASSERT_EQ(p[3], 255);
                if (p[0] != 255 || p[1] != 255 || p[2] != 255) {
                    ++drawn;
                    colours.insert({p[0], p[1], p[2]});
                }
            }
        ASSERT_GT(inside, 1000u);
        EXPECT_GT(drawn, inside / 200) << drawn << " of " << inside;
        EXPECT_GT(colours.size(), 2u);
    }
}

}  // namespace
}  // namespace plandrix::render
