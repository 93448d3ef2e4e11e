#include "render/hatch.hpp"

#include "doc/hatch_patterns.hpp"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

doc::HatchLoop square_loop(double x0, double y0, double x1, double y1, bool reverse = false) {
    doc::HatchLoop loop;
    std::vector<Vec2> pts{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (reverse) std::reverse(pts.begin(), pts.end());
    for (Vec2 p : pts) {
        doc::PolyVertex v;
        v.p = p;
        loop.vertices.push_back(v);
    }
    return loop;
}

doc::PatternLine family(double angle, Vec2 delta, std::vector<double> dashes = {}) {
    doc::PatternLine f;
    f.angle = angle;
    f.delta = {delta.x, delta.y};
    f.dashes = std::move(dashes);
    return f;
}

double fill_area(const DisplayList& l) {
    double a = 0.0;
    for (const auto& p : l.primitives) {
        if (p.kind != PrimitiveKind::Triangles) continue;
        const auto pts = l.points(p);
        for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
            a += std::abs((pts[i + 1] - pts[i]).cross(pts[i + 2] - pts[i])) * 0.5;
    }
    return a;
}

const ResolvedColor kColor{false, 10, 20, 30, 0};

TEST(HatchContours, DuplicateLoopsFillOnce) {
    doc::Hatch h;
    h.solid = true;
    h.loops = {square_loop(0, 0, 2, 2), square_loop(0, 0, 2, 2), square_loop(0, 0, 2, 2, true)};
    EXPECT_EQ(hatch_boundary_contours(h, 0.01).size(), 1u);
    PrimitiveBuilder b(std::make_shared<RenderSettings>());
    draw_hatch(b, DrawContext{}, doc::Common{}, h, kColor, 0.0, 0.01);
    EXPECT_NEAR(fill_area(b.list), 4.0, 1e-12);
}

TEST(HatchContours, IslandStyles) {
    doc::Hatch h;
    h.loops = {square_loop(0, 0, 10, 10), square_loop(2, 2, 8, 8), square_loop(4, 4, 6, 6)};
    for (auto [style, count] : {std::pair{0, 3u}, std::pair{1, 2u}, std::pair{2, 1u}}) {
        h.style = static_cast<std::uint8_t>(style);
        EXPECT_EQ(hatch_boundary_contours(h, 0.01).size(), count) << style;
    }
}

TEST(HatchPatternLines, OwnFamiliesThenNamedPatternThenAnsi31) {
    doc::Document d;
    doc::Hatch h;
    h.pattern = "NO-SUCH-PATTERN";
    const auto ansi31 = doc::builtin_hatch_pattern_for_drawing(d, "ANSI31");
    ASSERT_TRUE(ansi31);
    EXPECT_EQ(hatch_pattern_lines(d, h), ansi31->lines);
    h.pattern_lines.assign(1500, family(0, {0, 1}));
    EXPECT_EQ(hatch_pattern_lines(d, h).size(), 1024u);
}

TEST(DrawHatch, ContinuousLinesAcrossASquare) {
    doc::Hatch h;
    h.pattern = "USER";
    h.loops = {square_loop(0, 0, 1, 1)};
    h.pattern_lines = {family(0, {0, 0.25})};
    PrimitiveBuilder b(std::make_shared<RenderSettings>());
    draw_hatch(b, DrawContext{}, doc::Common{}, h, kColor, 0.13, 0.01);
    ASSERT_EQ(b.list.primitives.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& p = b.list.primitives[i];
        EXPECT_EQ(p.kind, PrimitiveKind::Stroke);
        EXPECT_FLOAT_EQ(p.width, 0.13f);
        EXPECT_EQ(p.b, 30);
        const auto pts = b.list.points(p);
        const double y = 0.25 * static_cast<double>(i);
        EXPECT_EQ(std::vector<Vec2>(pts.begin(), pts.end()), (std::vector<Vec2>{{0, y}, {1, y}}));
    }
}

TEST(HatchPatternSegments, DashesShiftFromLineToLine) {
    doc::Hatch h;
    const std::vector<Contour> square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    const auto segs = pattern_segments({family(0, {0.25, 1}, {0.5, -0.5})}, h, square, 0.0, std::nullopt, nullptr);
    const SegmentList expected{{{0, 0}, {0.5, 0}},     {{1, 0}, {1.5, 0}},
                               {{0.25, 1}, {0.75, 1}}, {{1.25, 1}, {1.75, 1}}};
    EXPECT_EQ(segs, expected);
    EXPECT_TRUE(pattern_segments({family(0, {0, 1}, {-1, -1})}, h, square, 0.0, std::nullopt, nullptr).empty());
    const auto dots = pattern_segments({family(0, {0, 1}, {0, -0.5})}, h, square, 0.0, std::nullopt, nullptr);
    EXPECT_EQ(dots.size(), 8u);
    ASSERT_FALSE(dots.empty());
    EXPECT_TRUE(std::all_of(dots.begin(), dots.end(), [](const auto& s) { return s.size() == 1; }));
}

TEST(HatchPatternSegments, FamilyWithTooManyLinesIsSkippedAlone) {
    doc::Hatch h;
    const std::vector<Contour> square{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}};
    const auto segs = pattern_segments({family(0, {0, 0.001}), family(90, {0, 50})}, h, square, 0.0,
                                       std::nullopt, nullptr);
    // The vertical family only.
    ASSERT_FALSE(segs.empty());
    for (const auto& seg : segs) EXPECT_NEAR(seg[0].x, seg[1].x, 1e-9);
}

TEST(DrawHatch, DenseWhenLinesAreUnderHalfAPixelUnlessFillsAreOff) {
    doc::Hatch h;
    h.pattern = "USER";
    h.loops = {square_loop(0, 0, 1, 1)};
    h.pattern_lines = {family(45, {0, 0.01})};
    auto settings = std::make_shared<RenderSettings>();
    settings->detail_size = 0.1;
    PrimitiveBuilder dense(settings);
    draw_hatch(dense, DrawContext{}, doc::Common{}, h, kColor, 0.0, 0.01);
    ASSERT_EQ(dense.list.primitives.size(), 1u);
    EXPECT_EQ(dense.list.primitives[0].kind, PrimitiveKind::Triangles);

    auto no_fills = std::make_shared<RenderSettings>(*settings);
    no_fills->fills = false;
    PrimitiveBuilder lines(no_fills);
    draw_hatch(lines, DrawContext{}, doc::Common{}, h, kColor, 0.0, 0.01);
    EXPECT_GT(lines.list.primitives.size(), 100u);
    h.solid = true;
    PrimitiveBuilder solid(no_fills);
    draw_hatch(solid, DrawContext{}, doc::Common{}, h, kColor, 0.0, 0.01);
    EXPECT_TRUE(solid.list.primitives.empty());
}

std::map<int, std::size_t> band_points(const std::string& name) {
    doc::Hatch h;
    h.loops = {square_loop(0, 0, 10, 10)};
    doc::Gradient g;
    g.name = name;
    g.color1 = doc::Color::true_color({0, 0, 0});
    g.color2 = doc::Color::true_color({255, 255, 255});
    h.gradient = g;
    PrimitiveBuilder b(std::make_shared<RenderSettings>());
    draw_hatch(b, DrawContext{}, doc::Common{}, h, kColor, 0.0, 0.01);
    std::map<int, std::size_t> out;
    for (std::size_t i = 1; i < b.list.primitives.size(); ++i)  // after the mean fill
        out[b.list.primitives[i].r] += b.list.primitives[i].count;
    EXPECT_EQ(b.list.primitives.at(0).r, 128);
    return out;
}

TEST(DrawHatch, GradientKinds) {
    const auto spherical = band_points("SPHERICAL");
    const auto inverted = band_points("invspherical");
    ASSERT_GT(spherical.size(), 5u);
    for (auto [r, n] : spherical) EXPECT_EQ(inverted.count(255 - r) ? inverted.at(255 - r) : 0u, n) << r;
    EXPECT_EQ(band_points("NOT-A-KIND"), band_points("LINEAR"));
    EXPECT_NE(band_points("CYLINDER"), band_points("LINEAR"));
}

TEST(PatternPreview, SwatchOfZeroIsEmpty) {
    const std::vector<doc::PatternLine> fam{family(45, {0, 0.125})};
    EXPECT_TRUE(pattern_preview_segments(fam, 0.0).empty());
    EXPECT_FALSE(pattern_preview_segments(fam, 32.0).empty());
}

}  // namespace
}  // namespace plandrix::render
