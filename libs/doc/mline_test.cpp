#include "doc/mline.hpp"

#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

Curve line_curve(Vec2 a, Vec2 b) { return Curve{Curve::Segment{geom::Segment{geom::Segment::Line{a, b}}}}; }

TEST(MLineCurves, SpansAsLinesThenSegmentsAndNoFill) {
    MLineGeometry g;
    g.spans = {MLineSpan{{0, 0.5}, 0, {4, 0.5}}, MLineSpan{{0, -0.5}, 1, {4, -0.5}}};
    const geom::Segment cap{geom::Segment::Line{{0, 0.5}, {0, -0.5}}};
    const geom::Segment arc{geom::Segment::Arc{false, {4, 0}, 0.5, 3 * std::numbers::pi / 2, std::numbers::pi / 2}};
    g.segments = {cap, arc};
    g.fill = {{{0, 0.5}, {4, 0.5}, {4, -0.5}, {0, -0.5}}};

    const std::vector<Curve> expected{
        line_curve({0, 0.5}, {4, 0.5}),
        line_curve({0, -0.5}, {4, -0.5}),
        Curve{Curve::Segment{cap}},
        Curve{Curve::Segment{arc}},
    };
    EXPECT_EQ(mline_curves(g), expected);
    EXPECT_TRUE(mline_curves(MLineGeometry{}).empty());
}

TEST(MLineCurves, FilledClosedMultilineGivesItsOutlineOnly) {
    MLineStyle style = MLineStyle::standard();
    style.fill = Color::index(1);
    style.joints = true;
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const MLine ml = make_mline(style, square, true, MLineJustification::Zero, 1.0);
    const MLineGeometry g = mline_geometry(ml);
    ASSERT_EQ(g.fill.size(), 2u);

    const std::vector<Curve> curves = mline_curves(ml);
    EXPECT_EQ(curves.size(), g.spans.size() + g.segments.size());
    EXPECT_EQ(curves.front(), line_curve(g.spans.front().from, g.spans.front().to));
    EXPECT_EQ(curves.back(), Curve{Curve::Segment{g.segments.back()}});
}

}  // namespace
}  // namespace plandrix::doc
