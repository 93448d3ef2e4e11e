#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fonts/place.hpp"
#include "fonts/text_codes.hpp"

namespace plandrix::fonts {
namespace {

const Font kStroke{};

std::pair<double, double> x_range(const GlyphGeometry& g) {
    double lo = 1e300, hi = -1e300;
    for (const auto& s : g.strokes)
        for (const auto& p : s) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
    return {lo, hi};
}

TextPlacement placement(std::uint8_t h, std::uint8_t v) {
    TextPlacement p;
    p.insertion_point = {1, 2};
    p.alignment_point = Point{10, 20};
    p.height = 6;
    p.horizontal_justification = h;
    p.vertical_justification = v;
    return p;
}

void expect_near(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(PlaceText, BasePointByJustification) {
    expect_near(place_text_origin(kStroke, "A", placement(0, 0)), Point{1, 2});
    expect_near(place_text_origin(kStroke, "A", placement(0, 3)), Point{10, 14});  // top: hangs from the point
    expect_near(place_text_origin(kStroke, "A", placement(0, 1)), Point{10, 22});  // bottom: lifted by h / 3
    expect_near(place_text_origin(kStroke, "A", placement(2, 0)), Point{6, 20});   // right: -W
    expect_near(place_text_origin(kStroke, "A", placement(5, 3)), Point{1, 2});    // fit: the insertion point
}

TEST(PlaceText, AlignedAndFitScaleToTheTwoPoints) {
    const double w = layout_stroke_text("ABC", 6, 1, 0, 0).advance;
    TextPlacement fit = placement(5, 0);
    fit.insertion_point = {0, 0};
    fit.alignment_point = Point{2 * w, 0};
    auto f = place_text(kStroke, "ABC", fit);
    EXPECT_NEAR(f.geometry.advance, 2 * w, 1e-9);
    EXPECT_NEAR(f.box.max_y, 6, 1e-9);  // the height stays

    TextPlacement aligned = fit;
    aligned.horizontal_justification = 3;
    auto a = place_text(kStroke, "ABC", aligned);
    EXPECT_NEAR(a.box.max_y, 12, 1e-9);  // the height doubles
    EXPECT_NEAR(a.box.max_x, 2 * w, 1e-9);

    TextPlacement same = aligned;
    same.alignment_point = Point{0, 0};
    same.rotation = 1.0;
    auto s = place_text(kStroke, "ABC", same);
    EXPECT_NEAR(s.box.max_y, 6, 1e-9);  // nothing scaled, rotation 0
    EXPECT_NEAR(s.box.max_x, w, 1e-9);
}

TEST(PlaceText, MiddleCentresTheInk) {
    auto m = place_text(kStroke, "xx", placement(4, 0));
    const auto [lo, hi] = GlyphGeometry::y_range(m.geometry, {1e300, -1e300});
    EXPECT_NEAR((lo + hi) / 2, 20, 1e-9);  // lower-case letters centred on their own extent
    auto empty = place_text(kStroke, "", placement(4, 0));
    EXPECT_NEAR(empty.box.max_y, 20 + 3, 1e-9);  // an empty text centres on h / 2
}

TEST(PlaceText, MirroringAndRotation) {
    TextPlacement back = placement(1, 0);
    back.backward = true;
    auto b = place_text(kStroke, "AB", back);
    const auto [lo, hi] = x_range(b.geometry);
    EXPECT_NEAR(10 - lo, hi - 10, 1e-9);

    TextPlacement upside = placement(0, 3);
    upside.upside_down = true;
    auto u = place_text(kStroke, "A", upside);
    EXPECT_NEAR(u.box.min_y, 20, 1e-9);  // top-justified upside-down text hangs above the base point

    TextPlacement turned = placement(0, 0);
    turned.rotation = std::numbers::pi / 2;
    auto t = place_text(kStroke, "A", turned);
    EXPECT_NEAR(t.box.min_x, 1 - 6, 1e-9);
    EXPECT_NEAR(t.box.max_x, 1 + 2, 1e-9);  // the descent (h / 3) is in the box
    EXPECT_NEAR(t.box.max_y, 2 + 4, 1e-9);
}

}  // namespace
}  // namespace plandrix::fonts
