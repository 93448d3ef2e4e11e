#include "doc/mline_geometry.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geom/angle.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::doc {
namespace {

using geom::testing_support::NearVec;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

MLineStyle style_with(std::vector<double> offsets) {
    MLineStyle s = MLineStyle::standard();
    s.elements.clear();
    for (double o : offsets) s.elements.push_back(MLineElement{o, Color::by_layer(), "ByLayer"});
    return s;
}

MLine mline(const MLineStyle& style, std::vector<Vec2> points, bool closed = false,
            MLineJustification j = MLineJustification::Top, double scale = 1.0) {
    return make_mline(style, points, closed, j, scale);
}

const geom::Segment::Line& as_line(const geom::Segment& s) { return std::get<geom::Segment::Line>(s.shape); }
const geom::Segment::Arc& as_arc(const geom::Segment& s) { return std::get<geom::Segment::Arc>(s.shape); }

// The point halfway along an arc segment's sweep.
Vec2 arc_middle(const geom::Segment::Arc& a) {
    const double mid = a.start_angle + geom::ccw_sweep(a.start_angle, a.end_angle) / 2.0;
    return a.circular().point_at_angle(mid);
}

TEST(MLineGeometry, MakeCopiesTheStyleAndPlacesVerticesAtZeroHeight) {
    MLineStyle style = MLineStyle::standard();
    style.name = "WIDE";
    const MLine m = mline(style, {{1, 2}, {3, 4}}, true, MLineJustification::Bottom, 2.5);
    EXPECT_EQ(m.style, "WIDE");
    EXPECT_EQ(m.def, style);
    EXPECT_EQ(m.scale, 2.5);
    EXPECT_EQ(m.justification, MLineJustification::Bottom);
    EXPECT_TRUE(m.closed);
    EXPECT_FALSE(m.no_start_caps);
    EXPECT_FALSE(m.no_end_caps);
    EXPECT_THAT(m.vertices, ElementsAre(MLineVertex{{1, 2, 0}, {}}, MLineVertex{{3, 4, 0}, {}}));
}

TEST(MLineGeometry, SanitizedStyle) {
    const double inf = std::numeric_limits<double>::infinity();
    MLineStyle bad = style_with({std::nan(""), inf, 1e12, -2e12});
    bad.start_caps.angle = 0.0;
    bad.end_caps.angle = 3.1;
    bad.joints = true;
    const MLineStyle fixed = sanitized(bad);
    EXPECT_THAT(fixed.elements, ElementsAre(MLineElement{0.0, Color::by_layer(), "ByLayer"}));
    EXPECT_DOUBLE_EQ(fixed.start_caps.angle, 10 * kDeg);
    EXPECT_DOUBLE_EQ(fixed.end_caps.angle, 170 * kDeg);
    EXPECT_TRUE(fixed.joints);

    bad.start_caps.angle = std::nan("");
    bad.end_caps.angle = 1.0;
    EXPECT_DOUBLE_EQ(sanitized(bad).start_caps.angle, kPi / 2);
    EXPECT_DOUBLE_EQ(sanitized(bad).end_caps.angle, 1.0);

    // The first 16 usable elements are kept, then sorted highest first; equal
    // offsets keep their order.
    std::vector<double> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(i);
    MLineStyle many = style_with(twenty);
    many.elements[3].linetype = "DASHED";
    many.elements[4].offset = 3;
    const MLineStyle kept = sanitized(many);
    ASSERT_EQ(kept.elements.size(), 16u);
    EXPECT_EQ(kept.elements.front().offset, 15);
    EXPECT_EQ(kept.elements[11].offset, 3);
    EXPECT_EQ(kept.elements[11].linetype, "DASHED");
    EXPECT_EQ(kept.elements[12].offset, 3);
    EXPECT_EQ(kept.elements.back().offset, 0);
}

TEST(MLineGeometry, ElementOffsetsFollowJustificationAndScale) {
    const MLineStyle s = style_with({0.5, std::nan(""), -1.5});
    struct Case {
        MLineJustification j;
        double scale;
        double top, bottom;
    };
    const Case cases[] = {
        {MLineJustification::Top, 1.0, 0.0, -2.0},
        {MLineJustification::Bottom, 1.0, 2.0, 0.0},
        {MLineJustification::Zero, 2.0, 1.0, -3.0},
        {MLineJustification::Zero, std::numeric_limits<double>::infinity(), 0.5, -1.5},
        {MLineJustification::Top, -1.0, 0.0, 2.0},
    };
    for (const Case& c : cases) {
        const std::vector<double> o = element_offsets(mline(s, {{0, 0}, {1, 0}}, false, c.j, c.scale));
        ASSERT_EQ(o.size(), 3u);
        EXPECT_DOUBLE_EQ(o[0], c.top) << c.scale;
        EXPECT_TRUE(std::isnan(o[1]));
        EXPECT_DOUBLE_EQ(o[2], c.bottom) << c.scale;
    }
}

TEST(MLineGeometry, StraightTopJustifiedLine) {
    const MLine m = mline(MLineStyle::standard(), {{0, 0}, {5, 0}, {10, 0}});
    EXPECT_THAT(element_offsets(m), ElementsAre(0.0, -1.0));
    EXPECT_THAT(segment_directions(m), ElementsAre(Vec2{1, 0}, Vec2{1, 0}));
    for (const Vec2& miter : miters(m)) EXPECT_THAT(miter, NearVec(Vec2{0, 1}, 1e-15));

    const MLineGeometry g = mline_geometry(m);
    ASSERT_EQ(g.spans.size(), 4u);
    EXPECT_THAT(g.spans[0].from, NearVec(Vec2{0, 0}, 1e-15));
    EXPECT_THAT(g.spans[0].to, NearVec(Vec2{5, 0}, 1e-15));
    EXPECT_EQ(g.spans[1].element, 1u);
    EXPECT_THAT(g.spans[1].from, NearVec(Vec2{0, -1}, 1e-15));
    EXPECT_THAT(g.spans[3].to, NearVec(Vec2{10, -1}, 1e-15));
    EXPECT_THAT(g.segments, IsEmpty());  // the standard caps draw nothing
    EXPECT_THAT(g.fill, IsEmpty());
}

TEST(MLineGeometry, MiterLengthAtTurns) {
    const MLineStyle s = MLineStyle::standard();
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        Vec2 miter;  // at vertex 1
    };
    const double a = 179.99 * kDeg;
    const std::vector<Case> cases = {
        {"right angle", {{0, 0}, {1, 0}, {1, 1}}, {-1, 1}},
        {"exact reversal", {{0, 0}, {1, 0}, {0, 0}}, {0, 1}},
        {"zero-length segment takes its neighbours' directions", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, {-1, 1}},
    };
    for (const Case& c : cases) EXPECT_THAT(miters(mline(s, c.points))[1], NearVec(c.miter, 1e-12)) << c.name;

    const Vec2 sharp = miters(mline(s, {{0, 0}, {1, 0}, {1 + std::cos(a), std::sin(a)}}))[1];
    EXPECT_NEAR(sharp.length(), 20.0, 1e-9);

    // Every vertex in one place: the direction (1, 0) stands in.
    EXPECT_THAT(miters(mline(s, {{2, 2}, {2, 2}, {2, 2}})), ElementsAre(NearVec(Vec2{0, 1}, 1e-15),
                                                                        NearVec(Vec2{0, 1}, 1e-15),
                                                                        NearVec(Vec2{0, 1}, 1e-15)));
    EXPECT_THAT(miters(mline(s, {{2, 2}})), ElementsAre(Vec2{0, 1}));
}

TEST(MLineGeometry, CapAnglesSlantTheEnds) {
    MLineStyle s = MLineStyle::standard();
    s.start_caps.angle = 45 * kDeg;
    s.end_caps.angle = 45 * kDeg;
    const std::vector<Vec2> m = miters(mline(s, {{0, 0}, {0, 3}}));
    // Direction (0, 1): at the start d + (−d.y, d.x); at the end the angle
    // is measured back from the last segment.
    EXPECT_THAT(m[0], NearVec(Vec2{-1, 1}, 1e-12));
    EXPECT_THAT(m[1], NearVec(Vec2{-1, -1}, 1e-12));
}

TEST(MLineGeometry, CapLinesAndArcs) {
    struct Case {
        std::vector<double> offsets;
        std::size_t arcs_per_cap;
        double outer_radius;
    };
    const Case cases[] = {{{1, 0, -1}, 1, 1.0}, {{1.5, 0.5, -0.5, -1.5}, 2, 1.5}, {{0.5}, 0, 0}};
    for (const Case& c : cases) {
        MLineStyle s = style_with(c.offsets);
        for (MLineCaps* caps : {&s.start_caps, &s.end_caps}) {
            caps->line = true;
            caps->outer_arc = true;
            caps->inner_arcs = true;
        }
        const MLineGeometry g = mline_geometry(mline(s, {{0, 0}, {10, 0}}, false, MLineJustification::Zero));
        const std::size_t line = c.offsets.size() >= 2 ? 1 : 0;
        ASSERT_EQ(g.segments.size(), 2 * (line + c.arcs_per_cap)) << c.offsets.size();
        if (c.arcs_per_cap == 0) continue;

        const std::size_t end_cap = line + c.arcs_per_cap;
        const geom::Segment::Line& start_line = as_line(g.segments[0]);
        EXPECT_THAT(start_line.start, NearVec(Vec2{0, c.offsets.front()}, 1e-12));
        EXPECT_THAT(start_line.end, NearVec(Vec2{0, c.offsets.back()}, 1e-12));

        const geom::Segment::Arc& start_arc = as_arc(g.segments[1]);
        const geom::Segment::Arc& end_arc = as_arc(g.segments[end_cap + 1]);
        EXPECT_TRUE(start_arc.ccw);
        EXPECT_FALSE(end_arc.ccw);
        EXPECT_NEAR(start_arc.radius, c.outer_radius, 1e-12);
        EXPECT_NEAR(start_arc.start_angle, kPi / 2, 1e-12);
        EXPECT_NEAR(start_arc.end_angle, 3 * kPi / 2, 1e-12);
        // Both bulge away from the multiline.
        EXPECT_LT(arc_middle(start_arc).x, 0.0);
        EXPECT_GT(arc_middle(end_arc).x, 10.0);
        if (c.arcs_per_cap == 2) {
            EXPECT_NEAR(as_arc(g.segments[2]).radius, 0.5, 1e-12);
        }
    }

    // Suppressed caps and degenerate arcs give nothing.
    MLineStyle s = style_with({0.0, 0.0});
    s.start_caps.outer_arc = true;
    EXPECT_THAT(mline_geometry(mline(s, {{0, 0}, {1, 0}})).segments, IsEmpty());
    s = MLineStyle::standard();
    s.start_caps.line = true;
    s.end_caps.line = true;
    MLine suppressed = mline(s, {{0, 0}, {1, 0}});
    suppressed.no_start_caps = true;
    ASSERT_EQ(mline_geometry(suppressed).segments.size(), 1u);
    EXPECT_THAT(as_line(mline_geometry(suppressed).segments[0]).start, NearVec(Vec2{1, 0}, 1e-12));
}

TEST(MLineGeometry, MirroredMultilineCapsStillBulgeOutward) {
    MLineStyle s = MLineStyle::standard();
    s.start_caps.outer_arc = true;
    const MLineGeometry g = mline_geometry(mline(s, {{0, 0}, {10, 0}}, false, MLineJustification::Zero, -1.0));
    ASSERT_EQ(g.segments.size(), 1u);
    EXPECT_LT(arc_middle(as_arc(g.segments[0])).x, 0.0);
}

TEST(MLineGeometry, CutsLeaveGaps) {
    struct Case {
        const char* name;
        std::vector<MLineCut> cuts;
        std::vector<std::pair<double, double>> spans;  // along the element 0 line
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        {"overlapping", {{0, 1, 3}, {0, 2, 5}}, {{0, 1}, {5, 6}}},
        {"ending at the end", {{0, 2, 6}}, {{0, 2}}},
        {"past both ends", {{0, -1, 9}}, {}},
        {"reversed", {{0, 4, 2}}, {{0, 2}, {4, 6}}},
        {"unsorted", {{0, 4, 5}, {0, 1, 2}}, {{0, 1}, {2, 4}, {5, 6}}},
        {"other element or not finite", {{1, 1, 2}, {0, nan, 3}, {7, 1, 2}}, {{0, 6}}},
    };
    for (const Case& c : cases) {
        MLine m = mline(MLineStyle::standard(), {{0, 0}, {6, 0}, {6, 6}});
        m.vertices[0].cuts = c.cuts;
        std::vector<std::pair<double, double>> got;
        for (const MLineSpan& sp : mline_geometry(m).spans)
            if (sp.element == 0 && sp.from.y == 0 && sp.to.y == 0) got.emplace_back(sp.from.x, sp.to.x);
        ASSERT_EQ(got.size(), c.spans.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.spans[i].first, 1e-12) << c.name;
            EXPECT_NEAR(got[i].second, c.spans[i].second, 1e-12) << c.name;
        }
    }
}

TEST(MLineGeometry, ClosedMultilineJointsAndFill) {
    MLineStyle s = MLineStyle::standard();
    s.joints = true;
    s.fill = Color::by_layer();
    s.start_caps.line = true;
    const MLine closed = mline(s, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, MLineJustification::Zero);
    const MLineGeometry g = mline_geometry(closed);
    EXPECT_EQ(g.spans.size(), 8u);  // four segments, two elements
    ASSERT_EQ(g.segments.size(), 4u);  // joints only, no caps
    EXPECT_THAT(as_line(g.segments[0]).start, NearVec(Vec2{0.5, 0.5}, 1e-12));
    EXPECT_THAT(as_line(g.segments[0]).end, NearVec(Vec2{-0.5, -0.5}, 1e-12));
    ASSERT_EQ(g.fill.size(), 2u);
    EXPECT_THAT(g.fill[0], ElementsAre(NearVec(Vec2{0.5, 0.5}, 1e-12), NearVec(Vec2{3.5, 0.5}, 1e-12),
                                       NearVec(Vec2{3.5, 3.5}, 1e-12), NearVec(Vec2{0.5, 3.5}, 1e-12)));
    EXPECT_THAT(g.fill[1][0], NearVec(Vec2{-0.5, -0.5}, 1e-12));

    // Open: joints at the inner vertices only, one fill outline going out
    // along the top line and back along the bottom one.
    const MLineGeometry open = mline_geometry(mline(s, {{0, 0}, {4, 0}, {8, 0}}, false, MLineJustification::Zero));
    ASSERT_EQ(open.segments.size(), 2u);  // the start cap line, then one joint
    EXPECT_THAT(as_line(open.segments[1]).start, NearVec(Vec2{4, 0.5}, 1e-12));
    ASSERT_EQ(open.fill.size(), 1u);
    EXPECT_THAT(open.fill[0], ElementsAre(NearVec(Vec2{0, 0.5}, 1e-12), NearVec(Vec2{4, 0.5}, 1e-12),
                                          NearVec(Vec2{8, 0.5}, 1e-12), NearVec(Vec2{8, -0.5}, 1e-12),
                                          NearVec(Vec2{4, -0.5}, 1e-12), NearVec(Vec2{0, -0.5}, 1e-12)));
}

TEST(MLineGeometry, DegenerateMultilinesHaveNoGeometry) {
    MLineStyle s = MLineStyle::standard();
    s.fill = Color::by_layer();
    s.start_caps.line = true;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(mline_geometry(mline(s, {{1, 1}})), MLineGeometry{});
    EXPECT_EQ(mline_geometry(mline(s, {{0, 0}, {inf, 0}, {2, 2}})), MLineGeometry{});
    EXPECT_EQ(mline_geometry(mline(s, {})), MLineGeometry{});
    // No element: nothing to draw, not even caps or fill.
    EXPECT_EQ(mline_geometry(mline(style_with({}), {{0, 0}, {1, 0}})), MLineGeometry{});
}

}  // namespace
}  // namespace plandrix::doc
