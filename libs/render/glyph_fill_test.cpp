#include "render/glyph_fill.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "fonts/font_database.hpp"
#include "fonts/outline.hpp"
#include "render/fill.hpp"

namespace plandrix::render {
namespace {

using doc::Vec2;
using Rings = std::vector<std::vector<Vec2>>;

double area(const std::vector<Vec2>& triangles) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        sum += std::abs((triangles[i + 1] - triangles[i]).cross(triangles[i + 2] - triangles[i])) / 2.0;
    return sum;
}

std::vector<Vec2> square(double x0, double y0, double size, bool clockwise = false) {
    std::vector<Vec2> r{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (clockwise) std::reverse(r.begin(), r.end());
    return r;
}

TEST(TriangulateRings, NonZeroFillsOverlapsAndLeavesOppositeHoles) {
    // Two squares turning the same way overlap: the overlap is covered once.
    EXPECT_NEAR(area(triangulate_rings({square(0, 0, 10), square(5, 5, 10)})), 175.0, 1e-6);
    // A hole turning the other way stays open.
    EXPECT_NEAR(area(triangulate_rings({square(0, 0, 10), square(2, 2, 4, true)})), 84.0, 1e-6);
    // The same-direction inner square does not make a hole.
    EXPECT_NEAR(area(triangulate_rings({square(0, 0, 10), square(2, 2, 4)})), 100.0, 1e-6);
}

TEST(TriangulateRings, SelfCrossingStarIsFilledWhole) {
    // A pentagram drawn in one stroke: its centre winds twice and is filled
    // by the non-zero rule, where even-odd would leave it open. Filled whole
    // it is the ten-cornered star of outer radius R and inner radius r.
    constexpr double R = 100.0;
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back({R * std::cos(a), R * std::sin(a)});
    }
    const double r = R * std::cos(2 * std::numbers::pi / 5) / std::cos(std::numbers::pi / 5);
    EXPECT_NEAR(area(triangulate_rings({star})), 5 * R * r * std::sin(std::numbers::pi / 5), 1e-2);
}

TEST(TriangulateRings, RingsTheSweepCannotTakeGoToTheEvenOddFill) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN point, or a point 1e6 away from the first: the even-odd fill,
    // which leaves the overlap of two same-direction squares open.
    Rings with_nan{square(0, 0, 10), square(5, 5, 10)};
    with_nan[1].push_back({nan, 0});
    EXPECT_EQ(triangulate_rings(with_nan), fill_rings(with_nan));
    Rings far{square(0, 0, 10), square(5, 5, 10), square(2e6, 0, 1)};
    EXPECT_EQ(triangulate_rings(far), fill_rings(far));
    EXPECT_TRUE(triangulate_rings({}).empty());
}

class GlyphFill : public ::testing::Test {
protected:
    void SetUp() override {
        auto found = fonts::find_installed_font("DejaVu Sans");
        ASSERT_TRUE(found);
        face = *found;
        const auto outline = fonts::glyph_outline(face, false, 'O');
        ASSERT_TRUE(outline && !outline->contours.empty());
        record.face = face;
        record.glyph_id = static_cast<std::uint16_t>(outline->glyph_id);
        record.character = 'O';
        clear_glyph_fill_cache();
    }
    static std::array<double, 6> em_map(double em_size) {
        return {em_size / 1000.0, 0.0, 0.0, em_size / 1000.0, 0.0, 0.0};
    }
    static std::size_t ring_points(const TriangulatedGlyph& g) {
        std::size_t n = 0;
        for (const auto& r : g.rings) n += r.size();
        return n;
    }
    fonts::FaceHandle face;
    fonts::GlyphRecord record;
};

TEST_F(GlyphFill, QualityFollowsTheGlyphSizeOnTheOutput) {
    const auto outline = fonts::glyph_outline(face, true, record.glyph_id);
    // Without a tolerance (plots): the outline as it is.
    const auto full = glyph_fill(record, em_map(10.0), 0.0);
    ASSERT_EQ(full->rings.size(), outline->contours.size());
    EXPECT_EQ(ring_points(*full), outline->point_count);
    EXPECT_FALSE(full->triangles.empty());

    // An em of 10 units at a tolerance of 1: r = 0.25 / 0.0141 ≈ 17.7, level 4,
    // so rings simplified at 16 em units.
    const auto coarse = glyph_fill(record, em_map(10.0), 1.0);
    EXPECT_LT(ring_points(*coarse), ring_points(*full));
    EXPECT_NEAR(area(coarse->triangles), area(full->triangles), 0.1 * area(full->triangles));

    // An em two tolerances across or less: its box.
    const auto box = glyph_fill(record, em_map(1.0), 1.0);
    ASSERT_EQ(box->rings.size(), 1u);
    EXPECT_EQ(box->rings[0].size(), 4u);
    EXPECT_EQ(box->triangles.size(), 6u);

    EXPECT_EQ(glyph_fill_cache_entries(), 3u);
    EXPECT_EQ(glyph_fill(record, em_map(10.0), 0.0), full);  // a hit shares the entry
    std::size_t bytes = 0;
    for (const auto& g : {full, coarse, box}) bytes += triangulated_glyph_size(*g);
    EXPECT_EQ(glyph_fill_cache_bytes(), bytes);
}

TEST_F(GlyphFill, TheEntryPastTheBoundEmptiesTheCacheFirst) {
    // Glyphs drawn as boxes keep the entries small, far from the byte bound;
    // ids past the face's last glyph are empty outlines, cached as well.
    fonts::GlyphRecord r = record;
    for (std::uint32_t id = 0; id < kGlyphFillCacheMaxEntries; ++id) {
        r.glyph_id = static_cast<std::uint16_t>(id);
        glyph_fill(r, em_map(1.0), 1.0);
    }
    EXPECT_EQ(glyph_fill_cache_entries(), kGlyphFillCacheMaxEntries);
    r.glyph_id = static_cast<std::uint16_t>(kGlyphFillCacheMaxEntries);
    const auto kept = glyph_fill(r, em_map(1.0), 1.0);
    EXPECT_EQ(glyph_fill_cache_entries(), 1u);
    EXPECT_EQ(glyph_fill_cache_bytes(), triangulated_glyph_size(*kept));
}

TEST_F(GlyphFill, TheByteBoundEmptiesTheCacheToo) {
    // Full outlines of a few thousand glyphs pass 64 MiB before 8192 entries.
    fonts::GlyphRecord r = record;
    std::size_t before = 0;
    for (std::uint32_t id = 0; id < kGlyphFillCacheMaxEntries; ++id) {
        r.glyph_id = static_cast<std::uint16_t>(id);
        const auto g = glyph_fill(r, em_map(10.0), 0.0);
        ASSERT_LE(glyph_fill_cache_bytes(), kGlyphFillCacheMaxBytes);
        const std::size_t now = glyph_fill_cache_entries();
        if (now < before) {
            EXPECT_EQ(now, 1u);
            EXPECT_EQ(glyph_fill_cache_bytes(), triangulated_glyph_size(*g));
            return;
        }
        before = now;
    }
    FAIL() << "the cache was never emptied";
}

TEST_F(GlyphFill, AGlyphOfNoFaceIsEmptyAndNotAnError) {
    fonts::GlyphRecord none;
    const auto g = glyph_fill(none, em_map(10.0), 0.0);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->triangles.empty());
}

}  // namespace
}  // namespace plandrix::render
