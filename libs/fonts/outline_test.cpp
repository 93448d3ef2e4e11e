#include <gtest/gtest.h>

#include <cmath>

#include "fonts/font_database.hpp"
#include "fonts/font_files_test_support.hpp"
#include "fonts/outline.hpp"
#include "fonts/outline_text.hpp"

namespace plandrix::fonts {
namespace {

using namespace plandrix::fonts::testing;
using P = std::vector<Point>;

TEST(OutlinePen, ContoursAreClosedDroppedOrCapped) {
    OutlinePen pen;
    pen.move_to(0, 0);
    pen.line_to(1, 0);  // two points: dropped at close
    pen.move_to(0, 0);
    pen.line_to(1, 0);
    pen.line_to(0, 1);  // a triangle: first point repeated
    pen.move_to(5, 5);
    pen.line_to(6, 5);
    pen.line_to(5, 6);
    pen.line_to(5, 5);  // already closed: nothing added
    pen.close();
    ASSERT_EQ(pen.contours().size(), 2u);
    EXPECT_EQ(pen.contours()[0], (P{{0, 0}, {1, 0}, {0, 1}, {0, 0}}));
    EXPECT_EQ(pen.contours()[1].size(), 4u);

    OutlinePen q;
    q.move_to(0, 0);
    q.quadratic_to(0, 6, 6, 6);
    q.close();
    ASSERT_EQ(q.contours().size(), 1u);
    EXPECT_EQ(q.contours()[0].size(), 8u);  // start, six curve points, closing point
    EXPECT_NEAR(q.contours()[0][1].x, 1.0 / 6, 1e-12);
    EXPECT_NEAR(q.contours()[0][1].y, 11.0 / 6, 1e-12);
    EXPECT_EQ(q.contours()[0][6], (Point{6, 6}));

    OutlinePen big;
    big.move_to(0, 0);
    for (std::size_t i = 1; i < OutlinePen::kMaxPoints - 2; ++i) big.line_to(double(i), 1);
    big.move_to(0, 0);  // closes the first contour with its 65,536th point
    EXPECT_FALSE(big.overflowed());
    big.line_to(1, 1);  // the 65,537th point
    EXPECT_TRUE(big.overflowed());
    big.close();
    EXPECT_TRUE(big.contours().empty());
}

TEST(OutlinePlacement, ScaleWidthShearAndRecords) {
    const Contours c = {{{100, 200}}};
    EXPECT_EQ(place_glyph_contours(c, 10, 0, 0.01, 2, 0.5)[0][0], (Point{13, 2}));

    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    GlyphOutline g = *glyph_outline(*face, false, 'A');
    EXPECT_TRUE(glyph_record(g, 'A', 1, 0, 0.01, 2, 0.5));
    EXPECT_FALSE(glyph_record(g, U'\u4E2D', 1, 0, 0.01, 2, 0.5));  // the face does not map it
    EXPECT_FALSE(glyph_record(g, 'A', 1, 0, 0, 2, 0.5));
    g.glyph_id = 70000;
    EXPECT_FALSE(glyph_record(g, 'A', 1, 0, 0.01, 2, 0.5));
    auto r = *glyph_record(*glyph_outline(*face, false, 'A'), 'A', 1, 0, 0.01, 2, 0.5);
    EXPECT_EQ(r.x_edge, (Point{20, 0}));
    EXPECT_EQ(r.y_edge, (Point{5, 10}));
}

TEST(OutlineCache, OutlinesMetricsAndBounds) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    auto a = glyph_outline(*face, false, 'A');
    EXPECT_TRUE(a->mapped);
    EXPECT_GT(a->point_count, 3u);
    EXPECT_NEAR(a->cap_height, 729, 1);
    EXPECT_NEAR(*descent_ratio(*face), 236.0 / 729.0, 0.01);
    EXPECT_EQ(glyph_outline(*face, false, 'A'), a);  // served from the cache

    auto missing = glyph_outline(*face, false, U'\u4E2D');
    EXPECT_FALSE(missing->mapped);
    auto notdef = glyph_outline(*face, true, 0);
    EXPECT_TRUE(notdef->mapped);
    EXPECT_EQ(missing->contours, notdef->contours);

    // Two faces of one collection are two entries.
    clear_glyph_outline_cache();
    auto coll = load_font_file(std::make_shared<const FontData>(collection_of(read_bytes(kDejaVuSans), 2)));
    ASSERT_EQ(coll.size(), 2u);
    glyph_outline(coll[0], false, 'A');
    glyph_outline(coll[1], false, 'A');
    EXPECT_EQ(glyph_outline_cache_size(), 2u);

    for (std::uint32_t code = 0x10000; glyph_outline_cache_size() < kOutlineCacheMaxEntries; ++code)
        glyph_outline(coll[0], false, code);
    glyph_outline(coll[0], false, 'Z');
    EXPECT_EQ(glyph_outline_cache_size(), 1u);
}

TEST(OutlineFaces, ContextualFormsAndEmbeddingPermission) {
    EXPECT_TRUE(has_contextual_forms({font_data(kNotoSansArabic), 0}));
    EXPECT_FALSE(has_contextual_forms({font_data(kLiberationSans), 0}));

    auto bytes = read_bytes(kDejaVuSans);
    const std::size_t os2 = table_offset(bytes, "OS/2");
    ASSERT_GT(os2, 0u);
    struct Case {
        std::uint16_t fs_type;
        int answer;
    };
    for (const Case c : {Case{0x0000, 0}, Case{0x0008, 0}, Case{0x0002, 1}, Case{0x0102, 1}, Case{0x0100, 2}, Case{0x0202, 3}}) {
        bytes[os2 + 8] = static_cast<std::uint8_t>(c.fs_type >> 8);
        bytes[os2 + 9] = static_cast<std::uint8_t>(c.fs_type);
        EXPECT_EQ(embedding_permission(bytes, 0), c.answer) << c.fs_type;
    }
    auto no_glyf = read_bytes(kDejaVuSans);
    for (std::size_t i = 12; i + 4 < no_glyf.size() && i < 12 + 16 * 40; i += 16)
        if (std::equal(no_glyf.begin() + i, no_glyf.begin() + i + 4, "glyf")) std::copy_n("xxxx", 4, no_glyf.begin() + i);
    EXPECT_EQ(embedding_permission(no_glyf, 0), 4);
    EXPECT_EQ(embedding_permission(std::vector<std::uint8_t>(64, 7), 0), 4);
}

TEST(OutlineText, WidthAndLayoutRules) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    const double w = *outline_text_width(*face, "AB", 10, 1);
    auto g = *layout_outline_text(*face, "AB", 10, 1, 0, 0);
    EXPECT_NEAR(g.advance, w, 1e-9);
    EXPECT_EQ(g.outlines.size(), 2u);
    EXPECT_EQ(g.glyph_records.size(), 2u);
    EXPECT_NEAR(*outline_text_width(*face, "A\xE2\x80\x8D\xEF\xBB\xBF\xE2\x80\x8E" "B", 10, 1), w, 1e-9);
    for (double wf : {0.0, 1e-7, std::nan("")}) EXPECT_NEAR(*outline_text_width(*face, "AB", 10, wf), w, 1e-9);
    EXPECT_NEAR(*outline_text_width(*face, "AB", 10, -1), -w, 1e-9);
    EXPECT_NEAR(layout_outline_text(*face, "AB", 0, 1, 0, 0)->advance, w / 10, 1e-9);  // height 0 lays out at 1
    EXPECT_DOUBLE_EQ(*outline_text_width(*face, "AB", 0, 1), 0);                      // but measures at 0
    auto sheared = *layout_outline_text(*face, "I", 10, 1, 89.9 * 3.141592653589793 / 180, 0);
    double top_x = -1e9;
    for (const auto& ring : sheared.outlines[0])
        for (const auto& p : ring)
            if (p.y > 9.99) top_x = std::max(top_x, p.x);
    EXPECT_LT(top_x, 120);  // shear limited to 10
    auto under = *layout_outline_text(*face, "a %%ub", 10, 1, 0, 0);
    ASSERT_EQ(under.strokes.size(), 1u);
    EXPECT_LT(under.strokes[0][0].x, under.advance);
    EXPECT_NEAR(under.strokes[0][1].x, under.advance, 1e-9);
    EXPECT_FALSE(layout_outline_text(FaceHandle{}, "AB", 10, 1, 0, 0));
}

}  // namespace
}  // namespace plandrix::fonts
