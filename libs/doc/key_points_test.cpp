#include "doc/key_points.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

constexpr double kPi = std::numbers::pi;

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " point " << i;
    }
}

PolyVertex vx(double x, double y, double bulge = 0.0) {
    PolyVertex v;
    v.p = {x, y};
    v.bulge = bulge;
    return v;
}

Text text_at(TextHAlign h, TextVAlign v, std::optional<Vec3> align) {
    Text t;
    t.insert = {1, 2, 9};
    t.align_pt = align;
    t.halign = h;
    t.valign = v;
    return t;
}

struct Case {
    std::string what;
    EntityKind kind;
    std::vector<Vec2> want;
};

// One case per rule that is easy to get wrong: order, the z that is
// dropped, mirrored radii, full-turn arcs, span pairing of polylines, text
// anchors and repeated closing points.
TEST(KeyPoints, EachKindInItsGripOrder) {
    Helix cw;
    cw.center = {0, 0, 5};
    cw.base_radius = 1;
    cw.top_radius = 2;
    cw.turns = 0.25;
    cw.ccw = false;

    Insert ins;
    ins.insert = {10, 10, 0};
    Attrib left;
    left.text = text_at(TextHAlign::Left, TextVAlign::Baseline, Vec3{7, 7, 0});
    Attrib centred;
    centred.text = text_at(TextHAlign::Center, TextVAlign::Baseline, Vec3{3, 4, 0});
    ins.attribs = {left, centred};

    MLeader ml;
    ml.leaders = {{{0, 0, 0}, {1, 1, 0}}, {{5, 0, 0}}};
    ml.landing = {2, 2, 0};

    Hatch hatch;
    HatchLoop loop;
    loop.vertices = {vx(0, 0), vx(4, 0), vx(4, std::numeric_limits<double>::quiet_NaN()), vx(4, 2)};
    hatch.loops = {loop};

    Region region;
    HatchLoop half_disc;  // a semicircle above the x axis from (2, 0) to (-2, 0)
    half_disc.vertices = {vx(2, 0, 1.0), vx(-2, 0)};
    region.loops = {half_disc};

    Viewport vp;
    vp.center = {10, 20, 0};
    vp.width = -4;  // a negative size still gives the rectangle lower left first
    vp.height = 2;

    Dimension dim;
    dim.p13 = {1, 0, 0};
    dim.p14 = {2, 0, 0};
    dim.defpt = {3, 0, 0};
    dim.text_mid = {4, 0, 0};

    Solid solid;
    solid.corners = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}};

    Spline with_fit;
    with_fit.control = {{0, 0}, {1, 1}, {2, 0}};
    with_fit.fit = {{0, 0}, {2, 0}};
    Spline control_only;
    control_only.control = {{0, 0}, {1, 1}, {2, 0}};

    AttDef attdef;
    attdef.text = text_at(TextHAlign::Fit, TextVAlign::Baseline, Vec3{8, 8, 0});

    const std::vector<Case> cases = {
        {"line", Line{{0, 0, 3}, {4, 2, 7}}, {{0, 0}, {2, 1}, {4, 2}}},
        {"point", Point{{5, 6, 7}}, {{5, 6}}},
        {"circle with a negative radius mirrors its quadrants",
         Circle{{1, 1, 0}, -2},
         {{1, 1}, {-1, 1}, {1, -1}, {3, 1}, {1, 3}}},
        {"arc a quarter turn", Arc{{0, 0, 0}, -2, 0, kPi / 2}, {{2, 0}, {std::sqrt(2.0), std::sqrt(2.0)}, {0, 2}, {0, 0}}},
        {"arc whose ends coincide is a full turn", Arc{{0, 0, 0}, 1, kPi / 2, kPi / 2 + 2 * kPi},
         {{0, 1}, {0, -1}, {0, 1}, {0, 0}}},
        {"ellipse axis ends whatever its start and end", Ellipse{{1, 0, 0}, {2, 0, 0}, 0.5, 1.0, 2.0},
         {{1, 0}, {3, 0}, {1, 1}, {-1, 0}, {1, -1}}},
        {"helix turning clockwise", cw, {{0, 0}, {1, 0}, {0, -2}}},
        {"spline with fit points", with_fit, {{0, 0}, {2, 0}}},
        {"spline without fit points", control_only, {{0, 0}, {1, 1}, {2, 0}}},
        {"ray", Ray{{{1, 1, 0}, {3, 0, 0}}}, {{1, 1}, {4, 1}}},
        {"left baseline text keeps its insertion point",
         text_at(TextHAlign::Left, TextVAlign::Baseline, Vec3{9, 9, 0}), {{1, 2}}},
        {"centred text takes its alignment point", text_at(TextHAlign::Center, TextVAlign::Baseline, Vec3{9, 8, 0}),
         {{9, 8}}},
        {"top-left text takes its alignment point", text_at(TextHAlign::Left, TextVAlign::Top, Vec3{9, 8, 0}),
         {{9, 8}}},
        {"centred text without an alignment point", text_at(TextHAlign::Center, TextVAlign::Middle, std::nullopt),
         {{1, 2}}},
        {"aligned text keeps its insertion point", text_at(TextHAlign::Aligned, TextVAlign::Baseline, Vec3{9, 8, 0}),
         {{1, 2}}},
        {"attribute definition by the text rule", attdef, {{1, 2}}},
        {"block reference then each attribute's anchor", ins, {{10, 10}, {1, 2}, {3, 4}}},
        {"dimension", dim, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"multileader points leader by leader, then the landing", ml, {{0, 0}, {1, 1}, {5, 0}, {2, 2}}},
        {"hatch: centre of its finite vertices", hatch, {{2, 1}}},
        {"hatch without loops", Hatch{}, {{0, 0}}},
        {"region: centre of its bounds, arcs by their extent", region, {{0, 1}}},
        {"empty region", Region{}, {{0, 0}}},
        {"solid corners in stored order", solid, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"viewport", vp, {{8, 19}, {12, 19}, {12, 21}, {8, 21}}},
        {"wipeout repeating its first point", Wipeout{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"wipeout not repeating it", Wipeout{{{0, 0}, {1, 0}, {1, 1}}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"unknown", Unknown{}, {}},
    };
    for (const Case& c : cases) expect_points(key_points(c.kind), c.want, c.what);
}

TEST(KeyPoints, PolylineVerticesInterleaveSpanMiddles) {
    LwPolyline open;
    // A straight span, then a clockwise half circle: it bulges to the left
    // of its upward travel.
    open.vertices = {vx(0, 0), vx(2, 0, -1.0), vx(2, 2)};
    expect_points(key_points(open), {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 2}}, "open");

    LwPolyline closed = open;
    closed.closed = true;
    closed.vertices = {vx(0, 0), vx(2, 0), vx(2, 2)};
    expect_points(key_points(closed), {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 1}}, "closed");

    // A zero-length span is dropped from the segments but not from the
    // pairing: the later middles move one vertex earlier and the last
    // vertex has none.
    LwPolyline repeated;
    repeated.vertices = {vx(0, 0), vx(0, 0), vx(2, 0), vx(2, 2)};
    expect_points(key_points(repeated), {{0, 0}, {1, 0}, {0, 0}, {2, 1}, {2, 0}, {2, 2}}, "repeated vertex");
}

TEST(KeyPoints, HugeCoordinatesDoNotOverflow) {
    const double big = std::numeric_limits<double>::max();
    const std::vector<Vec2> line = key_points(Line{{big, -big, 0}, {big, -big, 0}});
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[1].x, big);
    EXPECT_EQ(line[1].y, -big);

    Hatch hatch;
    HatchLoop loop;
    loop.vertices = {vx(-big, -big), vx(big, big)};
    hatch.loops = {loop};
    const std::vector<Vec2> centre = key_points(hatch);
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_EQ(centre[0].x, 0.0);
    EXPECT_EQ(centre[0].y, 0.0);
}

}  // namespace
}  // namespace plandrix::doc
