// A rendered sample of Latin, Cyrillic, CJK, Arabic and Thai text: the glyph
// geometry is painted with cairo and the pixels are checked where each line
// must be.

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>

#include "fonts/font_database.hpp"
#include "fonts/text_layout.hpp"

namespace plandrix::fonts {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 330;

struct Raster {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight), &cairo_surface_destroy};

    // Drawing y runs up; the image's rows run down.
    void paint(const TextLayout& layout) {
        cairo_t* cr = cairo_create(surface.get());
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (const auto& run : layout.runs) {
            for (const auto& outline : run.geometry.outlines) {
                for (const auto& ring : outline) {
                    for (std::size_t i = 0; i < ring.size(); ++i) {
                        if (i == 0) cairo_move_to(cr, ring[i].x, kHeight - ring[i].y);
                        else cairo_line_to(cr, ring[i].x, kHeight - ring[i].y);
                    }
                    cairo_close_path(cr);
                }
                cairo_fill(cr);
            }
            cairo_set_line_width(cr, 1.0);
            for (const auto& s : run.geometry.strokes) {
                for (std::size_t i = 0; i < s.size(); ++i) {
                    if (i == 0) cairo_move_to(cr, s[i].x, kHeight - s[i].y);
                    else cairo_line_to(cr, s[i].x, kHeight - s[i].y);
                }
                cairo_stroke(cr);
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
    }

    bool ink(int x, int row) const {
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + row * stride) + x;
        return (*px >> 24) > 128;  // alpha of the painted black
    }

    // Ink count and box in drawing coordinates over a band of drawing y.
    struct Ink {
        int count = 0;
        int min_x = kWidth, max_x = -1;
        int min_y = kHeight, max_y = -1;
    };
    Ink ink_in(double y_lo, double y_hi) const {
        Ink out;
        for (int row = 0; row < kHeight; ++row) {
            const double y = kHeight - row - 0.5;
            if (y < y_lo || y > y_hi) continue;
            for (int x = 0; x < kWidth; ++x) {
                if (!ink(x, row)) continue;
                ++out.count;
                out.min_x = std::min(out.min_x, x);
                out.max_x = std::max(out.max_x, x);
                out.min_y = std::min(out.min_y, static_cast<int>(y));
                out.max_y = std::max(out.max_y, static_cast<int>(y));
            }
        }
        return out;
    }
};

TEST(RenderedSample, EveryScriptDrawsInItsOwnLine) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    struct Line {
        const char* name;
        const char* text;
    };
    const Line lines[] = {
        {"Latin", "Hello"},
        {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"CJK", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"},
        {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        {"Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},
    };
    constexpr double h = 20;
    constexpr double spacing = 60;
    Raster raster;
    std::vector<TextLayout> layouts;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        TextParams p;
        p.font = Font{Font::Face{*face}};
        p.height = h;
        p.attachment = 7;  // the baseline on the insertion point
        p.insertion_point = {10, 30 + spacing * static_cast<double>(std::size(lines) - 1 - i)};
        layouts.push_back(layout_text(lines[i].text, p));
        raster.paint(layouts.back());
    }
    int total = 0;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i].name);
        const double base = 30 + spacing * static_cast<double>(std::size(lines) - 1 - i);
        const auto ink = raster.ink_in(base - 0.6 * h, base + 1.6 * h);
        total += ink.count;
        const auto& box = layouts[i].bounding_box;
        EXPECT_GT(ink.count, 40);
        EXPECT_NEAR(ink.min_x, 10, 3);                    // the line starts at its insertion point
        EXPECT_LE(ink.max_x, box.max_x + 2);              // and ends within its advance
        EXPECT_GT(ink.max_x - ink.min_x, 1.5 * h);        // several glyphs wide
        EXPECT_GE(ink.max_y, base + 0.55 * h);            // ink reaches up to about the cap height
        EXPECT_LE(ink.min_y, base + 0.1 * h);             // and down to the baseline
    }
    // Nothing is painted outside the five line bands.
    EXPECT_EQ(raster.ink_in(-1e9, 1e9).count, total);

    // The CJK glyphs are em-high squares: their ink is about as tall as h.
    const double cjk_base = 30 + spacing * 2;
    const auto cjk = raster.ink_in(cjk_base - 0.6 * h, cjk_base + 1.6 * h);
    EXPECT_GT(cjk.max_y - cjk.min_y, 0.8 * h);
}

TEST(RenderedSample, ArabicRunsRightToLeft) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    // "ب" then a wide Latin run: in a right-to-left paragraph the Arabic
    // letter stands right of the Latin word.
    TextParams p;
    p.font = Font{Font::Face{*face}};
    p.height = 20;
    p.attachment = 7;
    p.insertion_point = {10, 100};
    Raster raster;
    raster.paint(layout_text("\xD8\xA8 WWW", p));
    const auto all = raster.ink_in(80, 130);
    ASSERT_GT(all.count, 0);
    // The tall W strokes are in the left part; the beh (a low, wide letter)
    // at the right end reaches no higher than about half the cap height.
    const auto top = raster.ink_in(100 + 12, 100 + 20);
    EXPECT_LT(top.max_x, all.max_x - 5);
    EXPECT_NEAR(top.min_x, all.min_x, 3);
}

}  // namespace
}  // namespace plandrix::fonts
