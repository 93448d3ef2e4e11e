#include "render/raster.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <png.h>

namespace plandrix::render {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Px {
    int r, g, b, a;
    friend bool operator==(const Px&, const Px&) = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

Px at(const RasterImage& img, int x, int y) {
    const std::uint8_t* b = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {b[0], b[1], b[2], b[3]};
}

// A display list written by hand, so that the painter is tried on exactly
// the primitives a test names.
struct ListWriter {
    DisplayList list;

    Primitive& add(PrimitiveKind kind, std::vector<Vec2> pts, std::array<std::uint8_t, 3> rgb = {0, 0, 0}) {
        Primitive p;
        p.kind = kind;
        auto& dst = kind == PrimitiveKind::Triangles || kind == PrimitiveKind::BackgroundFill ? list.fill_points
                                                                                               : list.stroke_points;
        p.first = static_cast<std::uint32_t>(dst.size());
        p.count = static_cast<std::uint32_t>(pts.size());
        dst.insert(dst.end(), pts.begin(), pts.end());
        p.r = rgb[0];
        p.g = rgb[1];
        p.b = rgb[2];
        list.primitives.push_back(p);
        return list.primitives.back();
    }
    // Two triangles covering the rectangle.
    Primitive& rect(double x0, double y0, double x1, double y1, std::array<std::uint8_t, 3> rgb,
                    PrimitiveKind kind = PrimitiveKind::Triangles) {
        return add(kind, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}}, rgb);
    }
};

// 100 × 100 pixels showing drawing units 0 … 100 one to one; pixel row r
// covers drawing y from 100 - r - 1 to 100 - r.
RasterView view100() { return RasterView{50, 50, 1.0, 100, 100}; }

RasterStyle white() { return RasterStyle{1.0f, 0.0f, {255, 255, 255}, true}; }

RasterImage paint(const DisplayList& list, RasterStyle style = white(), RasterView view = view100()) {
    auto img = paint_raster(list, view, style);
    EXPECT_TRUE(img);
    return img ? *img : RasterImage{};
}

TEST(RasterPainter, EmptyListGivesTheOpaqueBackground) {
    const RasterImage img = paint({}, RasterStyle{1, 0, {33, 40, 48}, true}, RasterView{0, 0, 2.0, 7, 5});
    ASSERT_EQ(img.pixels.size(), 7u * 5 * 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(at(img, x, y), (Px{33, 40, 48, 255}));
}

TEST(RasterPainter, SizeLimits) {
    const DisplayList empty;
    for (auto [w, h] : {std::pair{0u, 10u}, {10u, 0u}, {16385u, 10u}, {10u, 16385u}})
        EXPECT_FALSE(paint_raster(empty, RasterView{0, 0, 1, w, h}, white())) << w << "x" << h;
    EXPECT_FALSE(paint_to_image(empty, RasterView{0, 0, 1, 16385, 16385}, white()));
    // The largest image is painted, not refused and not fatal.
    const auto big = paint_raster(empty, RasterView{0, 0, 1, 16384, 16384}, white());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->pixels.size(), std::size_t{16384} * 16384 * 4);
    EXPECT_EQ(at(*big, 16383, 16383), (Px{255, 255, 255, 255}));
}

TEST(RasterPainter, FollowBackgroundContrastsWithTheBackground) {
    struct Case {
        std::array<std::uint8_t, 3> bg;
        int grey;
    };
    for (const Case& c : {Case{{0, 0, 0}, 255}, Case{{255, 255, 255}, 0}, Case{{128, 128, 128}, 0},
                          Case{{20, 30, 200}, 255}}) {
        ListWriter w;
        w.rect(10, 10, 90, 90, {200, 0, 0}).follow_background = true;
        const RasterImage img = paint(w.list, RasterStyle{1, 0, c.bg, true});
        EXPECT_EQ(at(img, 50, 50), (Px{c.grey, c.grey, c.grey, 255})) << int(c.bg[0]);
        EXPECT_EQ(at(img, 2, 2), (Px{c.bg[0], c.bg[1], c.bg[2], 255}));
    }
}

TEST(RasterPainter, TransparencyBlendsOverTheBackgroundAndIsCappedAt90) {
    // Black over white at alpha a leaves 255 - a.
    for (auto [t, expected] : {std::pair{0, 0}, {50, 255 - 128}, {90, 255 - 26}, {95, 255 - 26}}) {
        ListWriter w;
        w.rect(10, 10, 90, 90, {0, 0, 0}).transparency = static_cast<std::uint8_t>(t);
        const Px p = at(paint(w.list), 50, 50);
        EXPECT_NEAR(p.r, expected, 1) << t;
        EXPECT_EQ(p.a, 255);
    }
}

TEST(RasterPainter, BackgroundFillIgnoresColourAndTransparency) {
    ListWriter w;
    w.rect(0, 0, 100, 100, {0, 0, 255});
    Primitive& bg = w.rect(20, 20, 80, 80, {255, 0, 0}, PrimitiveKind::BackgroundFill);
    bg.transparency = 80;
    bg.follow_background = true;
    const RasterImage img = paint(w.list, RasterStyle{1, 0, {10, 20, 30}, true});
    EXPECT_EQ(at(img, 50, 50), (Px{10, 20, 30, 255}));
    EXPECT_EQ(at(img, 5, 5), (Px{0, 0, 255, 255}));
}

// The rows of column x that the image changed from white.
std::vector<int> dark_rows(const RasterImage& img, int x) {
    std::vector<int> rows;
    for (int y = 0; y < static_cast<int>(img.height); ++y)
        if (at(img, x, y).r < 250) rows.push_back(y);
    return rows;
}

TEST(RasterPainter, StrokeWidthFromMillimetresWithRoundEnds) {
    // A horizontal stroke along pixel row 50's centre, from x 20 to 80.
    ListWriter w;
    w.add(PrimitiveKind::Stroke, {{20, 49.5}, {80, 49.5}}).width = 0.3f;

    const RasterImage thin = paint(w.list);  // no scaling: the base width of 1 pixel
    EXPECT_EQ(dark_rows(thin, 50), (std::vector<int>{50}));

    RasterStyle hard = white();  // zero width without anti-aliasing: one solid pixel row
    hard.base_width = 0;
    hard.anti_alias = false;
    const RasterImage aliased = paint(w.list, hard);
    EXPECT_EQ(dark_rows(aliased, 50), (std::vector<int>{50}));
    EXPECT_EQ(at(aliased, 50, 50), (Px{0, 0, 0, 255}));

    RasterStyle scaled = white();
    scaled.px_per_mm = 10;
    const RasterImage wide = paint(w.list, scaled);
    EXPECT_EQ(dark_rows(wide, 50), (std::vector<int>{49, 50, 51}));
    EXPECT_EQ(at(wide, 50, 50), (Px{0, 0, 0, 255}));
    // The round cap reaches past the end; a butt end would leave column 80 white.
    EXPECT_LT(at(wide, 80, 50).r, 128);
    EXPECT_EQ(at(wide, 83, 50).r, 255);
}

TEST(RasterPainter, HairlinesOfOneColourArePaintedAsOnePath) {
    // Two half-transparent hairlines crossing at (50, 50.5): painted as one
    // path the crossing is covered once, painted apart it is covered twice.
    auto crossing = [](bool triangle_between) {
        ListWriter w;
        w.add(PrimitiveKind::Stroke, {{10, 49.5}, {90, 49.5}}).transparency = 50;
        if (triangle_between) w.rect(0, 95, 5, 100, {0, 0, 255});
        w.add(PrimitiveKind::Stroke, {{50.5, 10}, {50.5, 90}}).transparency = 50;
        return at(paint(w.list), 50, 50).r;
    };
    const int together = crossing(false);
    const int apart = crossing(true);
    EXPECT_NEAR(together, 127, 2);
    EXPECT_NEAR(apart, 63, 2);
}

TEST(RasterPainter, PendingHairlinesArePaintedBeforeTheNextFill) {
    ListWriter w;
    w.add(PrimitiveKind::Stroke, {{10, 49.5}, {90, 49.5}}, {255, 0, 0});
    w.rect(40, 40, 60, 60, {0, 0, 255});
    const RasterImage img = paint(w.list);
    EXPECT_EQ(at(img, 50, 50), (Px{0, 0, 255, 255}));  // the fill lies over the earlier line
    EXPECT_EQ(at(img, 20, 50), (Px{255, 0, 0, 255}));
}

TEST(RasterPainter, FarAndNonFiniteCoordinatesNeitherVanishNorSpoilLaterDrawing) {
    ListWriter w;
    // Far beyond the batch limit and beyond the rasteriser's own range: the
    // part in view is drawn in the right place.
    w.add(PrimitiveKind::Stroke, {{-1e12, 79.5}, {1e12, 79.5}});
    w.add(PrimitiveKind::Stroke, {{50.5, 50}, {50.5, 1e9}});
    // Points that are not finite are dropped, not handed on.
    w.add(PrimitiveKind::Stroke, {{10, 9.5}, {kNaN, 20}, {90.5, 9.5}, {90.5, 30}});
    w.add(PrimitiveKind::Triangles, {{0, 0}, {kNaN, 1}, {1, 1}});
    w.add(PrimitiveKind::InfiniteLine, {{kNaN, 0}, {1, 0}});
    w.add(PrimitiveKind::Point, {{1e300, 1e300}});
    w.rect(60, 60, 70, 70, {0, 0, 255});
    const RasterImage img = paint(w.list);
    EXPECT_EQ(dark_rows(img, 5), (std::vector<int>{20}));
    EXPECT_EQ(at(img, 50, 30).r, 0);
    EXPECT_EQ(at(img, 50, 1).r, 0);
    EXPECT_EQ(at(img, 90, 80).r, 0);                        // after the NaN the stroke goes on
    EXPECT_EQ(at(img, 50, 90).r, 255);                      // the segments touching NaN are gone
    EXPECT_EQ(at(img, 65, 35), (Px{0, 0, 255, 255}));       // later drawing still happens
}

TEST(RasterPainter, PointDrawsItsFirstPointAsASquare) {
    ListWriter w;
    w.add(PrimitiveKind::Point, {{50.5, 49.5}, {10, 10}, {90, 90}});
    const RasterImage img = paint(w.list);
    // The square spans pixels 50 … 51.5 on both axes.
    EXPECT_EQ(at(img, 50, 50).r, 0);
    EXPECT_GT(at(img, 51, 51).r, 0);
    EXPECT_LT(at(img, 51, 51).r, 255);
    EXPECT_EQ(at(img, 49, 50).r, 255);
    EXPECT_EQ(at(img, 10, 90).r, 255);
    EXPECT_EQ(at(img, 90, 10).r, 255);
}

TEST(RasterPainter, InfiniteLinesAndRays) {
    for (bool ray : {false, true}) {
        ListWriter w;
        w.add(PrimitiveKind::InfiniteLine, {{50, 49.5}, {1, 0}}).ray = ray;
        const RasterImage img = paint(w.list);
        EXPECT_EQ(at(img, 99, 50).r, 0) << ray;
        EXPECT_EQ(at(img, 0, 50).r, ray ? 255 : 0) << ray;
    }
    // Far from the view, a line through it is still drawn across it.
    ListWriter far;
    far.add(PrimitiveKind::InfiniteLine, {{1e15, 49.5}, {-1, 0}});
    EXPECT_EQ(dark_rows(paint(far.list), 3), (std::vector<int>{50}));
}

TEST(RasterPainter, TrianglesTakeThreePointsAtATime) {
    ListWriter w;
    w.add(PrimitiveKind::Triangles, {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {100, 0}});
    const RasterImage img = paint(w.list);
    EXPECT_EQ(at(img, 10, 90).r, 0);
    EXPECT_EQ(at(img, 90, 10).r, 255);
}

// A uniform picture of 2 × 2 pixels placed over drawing 20 … 80 on both axes.
Primitive& add_image(ListWriter& w, std::array<std::uint8_t, 4> rgba, bool premultiplied,
                     std::vector<std::vector<Vec2>> clips = {}, std::uint8_t fade = 0) {
    auto pic = std::make_shared<Picture>();
    pic->width = 2;
    pic->height = 2;
    for (int i = 0; i < 4; ++i) pic->pixels.insert(pic->pixels.end(), rgba.begin(), rgba.end());
    pic->premultiplied = premultiplied;
    ImageItem item;
    item.picture = pic;
    item.placement = {20, 80, 30, 0, 0, -30};
    item.clip_polygons = std::move(clips);
    item.display_flags = fade;
    w.list.images.push_back(item);
    Primitive& p = w.add(PrimitiveKind::Image, {{20, 20}, {80, 20}, {80, 80}, {20, 80}});
    p.image_index = static_cast<std::uint32_t>(w.list.images.size() - 1);
    return p;
}

TEST(RasterPainter, ImagesWithFadeTransparencyAndStraightAlpha) {
    struct Case {
        std::array<std::uint8_t, 4> rgba;
        bool premultiplied;
        std::uint8_t fade, transparency;
        Px centre;
    };
    const Case cases[] = {
        {{255, 0, 0, 255}, false, 0, 0, {255, 0, 0, 255}},
        {{255, 0, 0, 255}, false, 100, 0, {255, 255, 255, 255}},   // fully faded: not visible
        {{255, 0, 0, 255}, false, 50, 0, {255, 127, 127, 255}},
        {{255, 0, 0, 255}, false, 0, 50, {255, 127, 127, 255}},
        {{0, 0, 255, 128}, false, 0, 0, {127, 127, 255, 255}},     // straight alpha is premultiplied first
        {{0, 0, 128, 128}, true, 0, 0, {127, 127, 255, 255}},
    };
    for (const Case& c : cases) {
        ListWriter w;
        add_image(w, c.rgba, c.premultiplied, {}, c.fade).transparency = c.transparency;
        const RasterImage img = paint(w.list);
        const Px p = at(img, 50, 50);
        SCOPED_TRACE(testing::Message() << "fade " << int(c.fade) << " t " << int(c.transparency));
        EXPECT_NEAR(p.r, c.centre.r, 2);
        EXPECT_NEAR(p.g, c.centre.g, 2);
        EXPECT_NEAR(p.b, c.centre.b, 2);
        EXPECT_EQ(at(img, 10, 10), (Px{255, 255, 255, 255}));
    }
}

TEST(RasterPainter, ImageShowsOnlyInsideAllItsClipPolygons) {
    const std::vector<Vec2> lower_left{{20, 20}, {50, 20}, {50, 50}, {20, 50}};
    const std::vector<Vec2> upper_right{{50, 50}, {80, 50}, {80, 80}, {50, 80}};
    ListWriter one;
    add_image(one, {255, 0, 0, 255}, false, {lower_left});
    const RasterImage clipped = paint(one.list);
    EXPECT_EQ(at(clipped, 30, 70), (Px{255, 0, 0, 255}));   // drawing (30, 30)
    EXPECT_EQ(at(clipped, 70, 30), (Px{255, 255, 255, 255}));

    ListWriter two;
    add_image(two, {255, 0, 0, 255}, false, {lower_left, upper_right});
    const RasterImage none = paint(two.list);
    for (auto [x, y] : {std::pair{30, 70}, {70, 30}, {50, 50}}) EXPECT_EQ(at(none, x, y).g, 255) << x << "," << y;
}

TEST(RasterPainter, UnusableImagesAreSkipped) {
    ListWriter w;
    add_image(w, {255, 0, 0, 255}, false).image_index = 7;  // no such image
    auto short_pic = std::make_shared<Picture>(Picture{4, 4, std::vector<std::uint8_t>(8, 0), true});
    ImageItem item;
    item.picture = short_pic;  // fewer bytes than 4 × 4 pixels need
    item.placement = {20, 80, 15, 0, 0, -15};
    w.list.images.push_back(item);
    w.add(PrimitiveKind::Image, {{20, 20}, {80, 20}, {80, 80}, {20, 80}}).image_index = 1;
    ListWriter flat;  // a placement that cannot be inverted
    add_image(flat, {255, 0, 0, 255}, false);
    flat.list.images[0].placement = {20, 80, 30, 0, 60, 0};
    for (const DisplayList* list : {&w.list, &flat.list})
        EXPECT_EQ(at(paint(*list), 50, 50), (Px{255, 255, 255, 255}));
}

TEST(WhitenOutside, PaintsOnlyOutsideTheRectangle) {
    ListWriter w;
    w.rect(0, 0, 100, 100, {0, 0, 0});
    const RasterImage black = paint(w.list, white(), RasterView{50, 50, 0.1, 10, 10});
    RasterImage img = black;
    whiten_outside(img, 0, 0, 10, 10);
    EXPECT_EQ(img.pixels, black.pixels);
    whiten_outside(img, 1.5, 2.4, 8.2, 7);  // columns 2 … 7, rows 2 … 6 stay
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 2 && y < 7;
            EXPECT_EQ(at(img, x, y).r, inside ? 0 : 255) << x << "," << y;
        }
    img = black;
    whiten_outside(img, 11, -5, 20, 20);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(at(img, 9, y), (Px{255, 255, 255, 255}));
}

// Decodes PNG bytes into straight RGBA.
std::optional<RasterImage> decode(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    RasterImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
    return out;
}

TEST(RasterPng, DecodesToThePaintedPixels) {
    ListWriter w;
    w.rect(0, 0, 50, 100, {200, 10, 20});
    const RasterView view{50, 50, 0.2, 20, 20};
    const auto bytes = paint_to_image(w.list, view, white());
    ASSERT_TRUE(bytes);
    const auto decoded = decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 20u);
    EXPECT_EQ(decoded->pixels, paint_raster(w.list, view, white())->pixels);
    EXPECT_EQ(at(*decoded, 3, 10), (Px{200, 10, 20, 255}));
    EXPECT_EQ(at(*decoded, 16, 10), (Px{255, 255, 255, 255}));
}

TEST(RasterPng, PremultipliedPixelsAreWrittenWithStraightAlpha) {
    RasterImage img{{64, 32, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255}, 3, 1};
    const auto bytes = encode_png(img);
    ASSERT_TRUE(bytes);
    const auto decoded = decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(at(*decoded, 0, 0), (Px{128, 64, 0, 128}));
    EXPECT_EQ(at(*decoded, 1, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(*decoded, 2, 0), (Px{255, 255, 255, 255}));
}

}  // namespace
}  // namespace plandrix::render
