#include "doc/transform.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/block_ref.hpp"
#include "doc/curves.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/plane_testing.hpp"

namespace plandrix::doc {
namespace {

using geom::Affine2;
using geom::testing_support::NearVec;

constexpr double kPi = std::numbers::pi;

Affine2 scale_xy(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
Affine2 translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
// Uniform scale k after a rotation by θ, then a move.
Affine2 similarity(double k, double theta, Vec2 move) {
    return {k * std::cos(theta), k * std::sin(theta), -k * std::sin(theta), k * std::cos(theta), move.x, move.y};
}

// Transforms a copy of a record as an entity kind and hands the record back.
template <class K>
K moved(K record, const Affine2& m) {
    EntityKind kind{std::move(record)};
    transform(kind, m);
    return get<K>(kind);
}

// Where an arc segment of a curve list starts, ends and passes halfway, in
// its direction of travel.
struct ArcPoints {
    Vec2 first, middle, last;
};
ArcPoints arc_points(const geom::Segment::Arc& a) {
    const geom::CircularArc c = a.circular();
    const double sweep = geom::ccw_sweep(a.start_angle, a.end_angle);
    const Vec2 s = c.point_at_angle(a.start_angle);
    const Vec2 e = c.point_at_angle(a.start_angle + sweep);
    return {a.ccw ? s : e, c.point_at_angle(a.start_angle + sweep / 2), a.ccw ? e : s};
}
ArcPoints arc_points(const Arc& arc) {
    const std::vector<Curve> c = curves(arc);
    const geom::Segment& seg = std::get<Curve::Segment>(c.front().value).segment;
    return arc_points(std::get<geom::Segment::Arc>(seg.shape));
}

// The transforms under which shapes must land exactly on the images of their
// points: rotations, uniform scales, and mirrors in slanted lines.
std::vector<Affine2> similarities() {
    return {
        similarity(1, 0.7, {3, -2}),
        similarity(2.5, 4.0, {0, 0}),
        geom::mirror_about_line({1, 2}, {4, 3}),
        geom::mirror_about_line({0, 0}, {0, 1}),
        [] {
            Affine2 m = geom::mirror_about_line({-1, 0}, {2, 5});
            m.a *= 3, m.b *= 3, m.c *= 3, m.d *= 3;
            return m;
        }(),
    };
}

TEST(Transform, IdentityOnlyNormalisesAngles) {
    const Affine2 id = Affine2::identity();
    const Arc arc = moved(Arc{{1, 2, 3}, 2.0, -kPi / 2, 7 * kPi / 2}, id);
    EXPECT_EQ(arc.center, (Vec3{1, 2, 3}));
    EXPECT_EQ(arc.radius, 2.0);
    EXPECT_NEAR(arc.start, 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(arc.end, 3 * kPi / 2, 1e-12);

    Text text;
    text.insert = {1, 1, 5};
    text.rotation = -kPi / 2;
    text.height = 2;
    const Text t = moved(text, id);
    EXPECT_EQ(t.insert, text.insert);
    EXPECT_EQ(t.height, 2);
    EXPECT_NEAR(t.rotation, 3 * kPi / 2, 1e-15);

    Dimension dim;
    dim.defpt = {1, 2, 3};
    dim.block = "*D1";
    dim.insertion_point = {4, 4, 0};
    const Dimension d = moved(dim, id);
    EXPECT_FALSE(d.block.has_value());
    EXPECT_EQ(d.defpt, dim.defpt);
    EXPECT_EQ(d.insertion_point, dim.insertion_point);

    for (const EntityKind& k : {EntityKind{Line{{1, 2, 3}, {4, 5, 6}}}, EntityKind{Circle{{1, 1, 1}, 3}},
                                EntityKind{Polyline3d{{{1, 2, 3}}, true}}, EntityKind{Wipeout{{{0, 0}, {1, 2}}}}}) {
        EntityKind copy = k;
        transform(copy, id);
        EXPECT_EQ(copy, k) << k.json_type();
    }
}

TEST(Transform, DerivedAnglesOfReflections) {
    // In the x axis g = 0, in the y axis g = π: a multiline text turns by g,
    // a block reference goes to g + π − its rotation.
    struct Case {
        const char* name;
        Affine2 m;
        double mtext_rotation;  // of an MText at rotation 0.25
        double insert_rotation;  // of a reference at rotation 0.25
    };
    const Case cases[] = {
        {"x axis", {1, 0, 0, -1, 0, 0}, 0.25, kPi - 0.25},
        {"y axis", {-1, 0, 0, 1, 0, 0}, kPi + 0.25, geom::normalize_angle(2 * kPi - 0.25)},
    };
    for (const Case& c : cases) {
        MText mt;
        mt.rotation = 0.25;
        EXPECT_NEAR(moved(mt, c.m).rotation, c.mtext_rotation, 1e-12) << c.name;
        Insert ins;
        ins.rotation = 0.25;
        EXPECT_NEAR(moved(ins, c.m).rotation, c.insert_rotation, 1e-12) << c.name;
    }
}

TEST(Transform, ArcsKeepTheirPointsAndDirectionUnderMirrors) {
    const Arc arc{{1, 1, 7}, 2.0, 0.3, 2.2};
    const ArcPoints before = arc_points(arc);
    for (const Affine2& m : similarities()) {
        const Arc a = moved(arc, m);
        EXPECT_EQ(a.center.z, 7);
        const ArcPoints after = arc_points(a);
        // A mirror makes the counter-clockwise arc run from the image of its
        // old end to the image of its old start.
        const bool mirror = m.determinant() < 0;
        EXPECT_THAT(after.first, NearVec(m.apply(mirror ? before.last : before.first), 1e-9));
        EXPECT_THAT(after.last, NearVec(m.apply(mirror ? before.first : before.last), 1e-9));
        EXPECT_THAT(after.middle, NearVec(m.apply(before.middle), 1e-9));
    }

    // Mirrored in the y axis, the quarter from 0 to π/2 becomes π/2 to π.
    const Arc q = moved(Arc{{0, 0, 0}, 1.0, 0.0, kPi / 2}, Affine2{-1, 0, 0, 1, 0, 0});
    EXPECT_NEAR(q.start, kPi / 2, 1e-12);
    EXPECT_NEAR(q.end, kPi, 1e-12);
}

TEST(Transform, ArcsWithoutRadiusOrWithANegativeOneStayWhereTheyAre) {
    // Both are read by their radius's magnitude; moving them must not turn them.
    const Arc flat = moved(Arc{{0, 0, 0}, 0.0, 1.0, 2.0}, translate(5, 5));
    EXPECT_NEAR(flat.start, 1.0, 1e-12);
    EXPECT_NEAR(flat.end, 2.0, 1e-12);
    const Arc negative = moved(Arc{{0, 0, 0}, -2.0, 1.0, 2.0}, translate(5, 5));
    EXPECT_NEAR(negative.start, 1.0, 1e-12);
    EXPECT_NEAR(negative.end, 2.0, 1e-12);
    EXPECT_EQ(negative.radius, -2.0);
}

TEST(Transform, EllipsesFollowTheirPointsUnderSimilarities) {
    const Ellipse el{{2, 1, 4}, {3, 1, 9}, 0.4, 0.5, 4.0};
    const geom::Ellipse before{{2, 1}, {3, 1}, 0.4, 0.5, 4.0};
    for (const Affine2& m : similarities()) {
        const Ellipse e = moved(el, m);
        EXPECT_EQ(e.center.z, 4);
        EXPECT_EQ(e.major.z, 0);
        EXPECT_EQ(e.ratio, 0.4);
        const geom::Ellipse after{e.center.xy(), e.major.xy(), e.ratio, e.start, e.end};
        const double sweep = geom::ccw_sweep(e.start, e.end);
        const bool mirror = m.determinant() < 0;
        EXPECT_THAT(after.point_at(e.start), NearVec(m.apply(before.point_at(mirror ? 4.0 : 0.5)), 1e-9));
        EXPECT_THAT(after.point_at(e.start + sweep), NearVec(m.apply(before.point_at(mirror ? 0.5 : 4.0)), 1e-9));
        EXPECT_THAT(after.point_at(e.start + sweep / 2), NearVec(m.apply(before.point_at(2.25)), 1e-9));
    }
}

TEST(Transform, EllipseSweepEdgeCases) {
    const Affine2 mirror{-1, 0, 0, 1, 0, 0};
    const Ellipse full = moved(Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, 2 * kPi}, mirror);
    EXPECT_EQ(full.start, 0.0);
    EXPECT_EQ(full.end, 2 * kPi);
    EXPECT_THAT(full.major.xy(), NearVec(Vec2{-2, 0}, 0));

    // The upper half, mirrored in the y axis about a major axis that now
    // points left: measured on the new ellipse the old end comes first.
    const Ellipse half = moved(Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, kPi}, mirror);
    EXPECT_NEAR(half.start, kPi, 1e-12);
    EXPECT_NEAR(half.end, 0.0, 1e-12);

    // A non-uniform scale keeps the ratio, and the parameters stay as they are
    // for a sweep that cannot be measured.
    const Ellipse odd = moved(Ellipse{{0, 0, 0}, {1, 0, 0}, 0.5, 1.0, std::nan("")}, scale_xy(2, 8));
    EXPECT_EQ(odd.ratio, 0.5);
    EXPECT_EQ(odd.start, 1.0);
    EXPECT_TRUE(std::isnan(odd.end));
}

TEST(Transform, NonUniformScaleUsesTheGeometricMean) {
    const Affine2 m = scale_xy(2, 8);  // D = 16, s = 4
    const Circle c = moved(Circle{{1, 1, 0}, 1.0}, m);
    EXPECT_EQ(c.center, (Vec3{2, 8, 0}));
    EXPECT_EQ(c.radius, 4.0);  // still a circle
    EXPECT_EQ(moved(Arc{{0, 0, 0}, 1.0, 0.0, 1.0}, m).radius, 4.0);

    Text t;
    t.height = 1;
    EXPECT_EQ(moved(t, m).height, 4.0);

    LwPolyline p;
    p.vertices = {{{1, 1}, 0.5, 1, 2}};
    p.const_width = 0.5;
    const LwPolyline q = moved(p, m);
    EXPECT_EQ(q.vertices[0], (PolyVertex{{2, 8}, 0.5, 4, 8}));
    EXPECT_EQ(q.const_width, 2.0);
}

TEST(Transform, DegenerateTransform) {
    const Affine2 flat{1, 0, 2, 0, 0, 0};  // D = 0
    EXPECT_EQ(moved(Circle{{0, 0, 0}, 3.0}, flat).radius, 0.0);
    const Ray r = moved(Ray{{{1, 1, 1}, {0, 1, 4}}}, flat);
    EXPECT_THAT(r.dir.xy(), NearVec(Vec2{2, 0} * 0.5, 0));  // (2, 0) made unit
    EXPECT_EQ(r.dir.z, 0.0);
    const XLine x = moved(XLine{{{1, 1, 1}, {2, -1, 4}}}, flat);
    EXPECT_EQ(x.dir, (Vec3{0, 0, 0}));
    EXPECT_EQ(x.base, (Vec3{3, 0, 1}));
}

TEST(Transform, MirrorsFlipBulgesAndMultilineScale) {
    const Affine2 m = geom::mirror_about_line({0, 0}, {1, 1});
    LwPolyline p;
    p.vertices = {{{0, 0}, 1.0}, {{2, 0}, -0.5}, {{2, 2}, 0.0}};
    p.closed = true;
    const LwPolyline q = moved(p, m);
    EXPECT_EQ(q.vertices[0].bulge, -1.0);
    EXPECT_EQ(q.vertices[1].bulge, 0.5);
    // The image of each arc span is the span of the image.
    const std::vector<Curve> before = curves(p);
    const std::vector<Curve> after = curves(q);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto* a = std::get_if<geom::Segment::Arc>(&std::get<Curve::Segment>(before[i].value).segment.shape);
        if (!a) continue;
        const auto& b = std::get<geom::Segment::Arc>(std::get<Curve::Segment>(after[i].value).segment.shape);
        EXPECT_THAT(arc_points(b).middle, NearVec(m.apply(arc_points(*a).middle), 1e-12));
        EXPECT_THAT(arc_points(b).first, NearVec(m.apply(arc_points(*a).first), 1e-12));
    }

    const HatchLoop loop{{{{0, 0}, 0.3}, {{1, 0}, 0.0}}, true, {}};
    Hatch h;
    h.loops = {loop};
    h.angle = 0.5;
    h.scale = 2;
    h.origin = {1, 0};
    const Hatch hm = moved(h, m);
    EXPECT_EQ(hm.loops[0].vertices[0].bulge, -0.3);
    EXPECT_NEAR(hm.angle, geom::normalize_angle(kPi / 2 + 0.5), 1e-12);  // turns by g = π/2
    EXPECT_THAT(hm.origin, NearVec(Vec2{0, 1}, 1e-15));
    EXPECT_EQ(moved(Region{{loop}}, m).loops[0].vertices[0].bulge, -0.3);

    MLine ml;
    ml.scale = 2;
    ml.vertices = {MLineVertex{{1, 0, 3}, {MLineCut{0, 1, 2}}}};
    const MLine mm = moved(ml, similarity(3, 0, {}) );
    EXPECT_EQ(mm.scale, 6);
    EXPECT_EQ(mm.vertices[0].cuts[0], (MLineCut{0, 3, 6}));
    EXPECT_DOUBLE_EQ(moved(ml, m).scale, -2);
    EXPECT_THAT(moved(ml, m).vertices[0].p.xy(), NearVec(Vec2{0, 1}, 1e-15));
}

TEST(Transform, TextsKeepTheirReadingDirectionUnderMirrors) {
    const Affine2 m = geom::mirror_about_line({0, 0}, {1, 1});  // g = π/2
    Text t;
    t.rotation = 0.25;
    t.align_pt = Vec3{1, 0, 0};
    EXPECT_EQ(moved(t, m).rotation, 0.25);
    EXPECT_THAT(moved(t, m).align_pt->xy(), NearVec(Vec2{0, 1}, 1e-15));

    AttDef def;
    def.text.rotation = 0.25;
    def.multiline = MultilineAttrib{MText{}, "x"};
    def.multiline->mtext.rotation = 0.25;
    def.multiline->mtext.height = 2;
    const AttDef d = moved(def, m);
    EXPECT_EQ(d.text.rotation, 0.25);
    EXPECT_NEAR(d.multiline->mtext.rotation, kPi / 2 + 0.25, 1e-12);
    EXPECT_EQ(d.multiline->read_as, "x");

    Tolerance tol;
    tol.dir = {0, 2, 5};
    EXPECT_THAT(moved(tol, m).dir.xy(), NearVec(Vec2{0, 1}, 1e-15));
    EXPECT_EQ(moved(tol, m).dir.z, 0.0);
    EXPECT_THAT(moved(tol, similarity(1, kPi / 2, {})).dir.xy(), NearVec(Vec2{-1, 0}, 1e-15));
    tol.dir = {0, 0, 1};  // no direction counts as angle 0
    EXPECT_THAT(moved(tol, m).dir.xy(), NearVec(Vec2{1, 0}, 0));

    Dimension dim;
    dim.kind.value = DimKind::Linear{0.25};
    dim.marks.oblique = 0.5;
    dim.marks.breaks = {DimBreak{{1, 0, 0}, 2.0, true}};
    const Dimension dm = moved(dim, m);
    EXPECT_NEAR(std::get<DimKind::Linear>(dm.kind.value).rotation, kPi / 2 + 0.25, 1e-12);
    EXPECT_NEAR(*dm.marks.oblique, kPi / 2 - 0.5, 1e-12);  // the mirrored direction
    EXPECT_THAT(dm.marks.breaks[0].at.xy(), NearVec(Vec2{0, 1}, 1e-15));
    EXPECT_NEAR(*moved(dim, similarity(2, 1.0, {})).marks.oblique, 1.5, 1e-12);
}

TEST(Transform, BlockReferenceImageIsTheImageOfTheBlock) {
    Insert ins;
    ins.insert = {10, 5, 2};
    ins.scale = {2, 3, 1};
    ins.rotation = 0.3;
    ins.cols = 2;
    ins.col_spacing = 4;
    ins.row_spacing = 1;
    Attrib att;
    att.text.rotation = 0.2;
    att.text.insert = {11, 5, 0};
    att.text.height = 1;
    ins.attribs = {att};
    const Vec2 base{1, 1};
    const std::vector<Vec2> block_points{{0, 0}, {1, 0}, {0, 1}, {3, -2}};

    for (const Affine2& m : similarities()) {
        const Insert after = moved(ins, m);
        const Affine2 placed_before = block_transform(ins, base);
        const Affine2 placed_after = block_transform(after, base);
        for (const Vec2& p : block_points)
            EXPECT_THAT(placed_after.apply(p), NearVec(m.apply(placed_before.apply(p)), 1e-9));
        const bool mirror = m.determinant() < 0;
        const double k = std::sqrt(std::abs(m.determinant()));
        EXPECT_EQ(after.insert.z, 2);
        EXPECT_NEAR(after.scale.x, (mirror ? -2 : 2) * k, 1e-12);
        EXPECT_NEAR(after.col_spacing, (mirror ? -4 : 4) * k, 1e-12);
        EXPECT_NEAR(after.row_spacing, k, 1e-12);
        // Attributes turn with the transform, mirrored or not.
        const double g = geom::direction_angle(m.a, m.b);
        EXPECT_NEAR(after.attribs[0].text.rotation, geom::normalize_angle(0.2 + g), 1e-12);
        EXPECT_NEAR(after.attribs[0].text.height, k, 1e-12);
        EXPECT_THAT(after.attribs[0].text.insert.xy(), NearVec(m.apply({11, 5}), 1e-12));
    }

    // A multileader's block follows the same rule; its text keeps its rotation.
    MLeader ml;
    ml.block = ins;
    ml.text = MText{};
    ml.text->rotation = 0.4;
    ml.text->height = 1;
    ml.leaders = {{{0, 0, 1}, {1, 0, 1}}};
    const Affine2 mirror = geom::mirror_about_line({0, 0}, {0, 1});
    const MLeader mm = moved(ml, mirror);
    EXPECT_EQ(*mm.block, moved(ins, mirror));
    EXPECT_EQ(mm.text->rotation, 0.4);
    EXPECT_EQ(mm.leaders[0][1], (Vec3{-1, 0, 1}));
}

TEST(Transform, HelixAndSpline) {
    Helix h;
    h.center = {1, 1, 3};
    h.base_radius = 1;
    h.top_radius = 2;
    h.height = 5;
    h.start_angle = 0.5;
    const Affine2 mirror = geom::mirror_about_line({0, 0}, {1, 0});
    const Helix hm = moved(h, similarity(2, 0, {}) );
    EXPECT_EQ(hm.base_radius, 2);
    EXPECT_EQ(hm.height, 10);
    EXPECT_TRUE(hm.ccw);
    const Helix hx = moved(h, mirror);
    EXPECT_FALSE(hx.ccw);
    EXPECT_NEAR(hx.start_angle, 2 * kPi - 0.5, 1e-12);
    EXPECT_EQ(hx.center, (Vec3{1, -1, 3}));
    // The image of the helix's plan view is the plan view of its image.
    const geom::Spline before = to_spline(h);
    const geom::Spline after = to_spline(hx);
    for (std::size_t i = 0; i < before.fit.size(); ++i)
        EXPECT_THAT(after.fit[i], NearVec(mirror.apply(before.fit[i]), 1e-9));

    // A helix that starts on its axis keeps its start angle when moved.
    h.base_radius = 0;
    EXPECT_NEAR(moved(h, translate(3, 4)).start_angle, 0.5, 1e-12);

    Spline s;
    s.control = {{0, 0}, {1, 0}};
    s.fit = {{2, 0}};
    s.fit_opts.start_tangent = Vec2{1, 0};
    s.fit_opts.end_tangent = Vec2{0, 1};
    const Spline sm = moved(s, Affine2{0, 0, 0, 3, 1, 1});  // flattens x
    EXPECT_EQ(sm.control[1], (Vec2{1, 1}));
    EXPECT_EQ(sm.fit[0], (Vec2{1, 1}));
    EXPECT_FALSE(sm.fit_opts.start_tangent.has_value());
    EXPECT_EQ(sm.fit_opts.end_tangent, (Vec2{0, 1}));
}

TEST(Transform, LengthsAndDirectionsOfOtherKinds) {
    const Affine2 m = similarity(2, kPi / 2, {1, 0});
    Image img;
    img.insert = {1, 0, 7};
    img.u = {1, 0, 3};
    img.v = {0, 1, 3};
    const Image im = moved(img, m);
    EXPECT_THAT(im.insert.xy(), NearVec(Vec2{1, 2}, 1e-15));
    EXPECT_EQ(im.insert.z, 7);
    EXPECT_THAT(im.u.xy(), NearVec(Vec2{0, 2}, 1e-15));
    EXPECT_EQ(im.u.z, 0);
    EXPECT_THAT(im.v.xy(), NearVec(Vec2{-2, 0}, 1e-15));

    Table t;
    t.col_widths = {1, 2};
    t.row_heights = {0.5};
    t.text_height = 0.25;
    t.breaks = TableBreak{};
    t.breaks->heights = {3};
    t.breaks->offsets = {{1, 0}};
    t.breaks->height = 4;
    t.breaks->spacing = 1;
    const Table tm = moved(t, m);
    EXPECT_EQ(tm.col_widths, (std::vector<double>{2, 4}));
    EXPECT_EQ(tm.row_heights, (std::vector<double>{1}));
    EXPECT_EQ(tm.text_height, 0.5);
    EXPECT_EQ(tm.breaks->heights, (std::vector<double>{6}));
    EXPECT_THAT(tm.breaks->offsets[0], NearVec(Vec2{0, 2}, 1e-15));
    EXPECT_EQ(tm.breaks->height, 8);
    EXPECT_EQ(tm.breaks->spacing, 2);

    Viewport vp;
    vp.center = {1, 1, 0};
    vp.width = 3;
    vp.height = 2;
    vp.twist = 0.3;
    const Viewport vm = moved(vp, m);
    EXPECT_EQ(vm.width, 6);
    EXPECT_EQ(vm.height, 4);
    EXPECT_EQ(vm.twist, 0.3);

    MText mt;
    mt.columns = MTextColumns{};
    mt.columns->gutter = 1;
    mt.columns->heights = {2, 3};
    mt.width = 5;
    const MText mm = moved(mt, m);
    EXPECT_EQ(mm.columns->gutter, 2);
    EXPECT_EQ(mm.columns->heights, (std::vector<double>{4, 6}));
    EXPECT_EQ(mm.width, 10);
    EXPECT_NEAR(mm.rotation, kPi / 2, 1e-15);
    EXPECT_EQ(transformed(mt, m), mm);

    Point pt{{1, 0, 2}, 0.7};
    EXPECT_EQ(moved(pt, m).angle, 0.7);
}

// ---------------------------------------------------------------------------
// OLE frames

std::string hex_of(const std::vector<std::uint8_t>& bytes, bool upper) {
    std::string out;
    for (std::uint8_t b : bytes) {
        constexpr char kU[] = "0123456789ABCDEF";
        constexpr char kL[] = "0123456789abcdef";
        out += (upper ? kU : kL)[b >> 4];
        out += (upper ? kU : kL)[b & 15];
    }
    return out;
}

void put_f64(std::vector<std::uint8_t>& data, std::size_t at, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (std::size_t k = 0; k < 8; ++k) data[at + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

double get_f64(const std::string& hex, std::size_t at) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 8; ++k)
        bits |= std::stoull(hex.substr(2 * (at + k), 2), nullptr, 16) << (8 * k);
    return std::bit_cast<double>(bits);
}

// The 98-byte header for corners (x1, y1) upper left and (x2, y2) lower
// right, followed by some object data.
std::vector<std::uint8_t> header_bytes(double x1, double y1, double x2, double y2) {
    std::vector<std::uint8_t> data(120, 0xAB);
    const double values[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const std::size_t offsets[8] = {2, 10, 26, 34, 50, 58, 74, 82};
    for (int i = 0; i < 8; ++i) put_f64(data, offsets[i], values[i]);
    return data;
}

std::vector<RawTag> ole_frame(const std::string& binary_first, const std::string& binary_rest) {
    return {{8, "0"},        {102, "{ACAD_XDICTIONARY"}, {10, "99"},  {102, "}"},   {10, "0"},
            {20, "4"},       {11, "2"},                  {21, "0"},   {71, "2"},    {310, binary_first},
            {310, binary_rest}};
}

TEST(OleFrame, CornersUnderRotations) {
    struct Case {
        const char* name;
        double degrees;
        const char *x1, *y1, *x2, *y2;
    };
    // The frame runs from (0, 4) to (2, 0): centre (1, 2), width 2, height 4.
    const Case cases[] = {
        {"90 degrees maps both corners", 90, "-4", "2", "0", "0"},
        {"30 degrees keeps the box about the mapped centre", 30, "-1.133974596215561", "4.232050807568877",
         "0.8660254037844388", "0.2320508075688772"},
        {"60 degrees exchanges width and height", 60, "-3.2320508075688772", "2.866025403784439",
         "0.7679491924311228", "0.8660254037844386"},
    };
    for (const Case& c : cases) {
        std::vector<RawTag> tags = ole_frame("", "");
        tags.resize(9);  // no binary data
        extents::transform_ole_frame(tags, geom::rotation_about({0, 0}, c.degrees * kPi / 180));
        const auto value = [&](std::size_t i) { return std::stod(tags[i].value); };
        EXPECT_NEAR(value(4), std::stod(c.x1), 1e-12) << c.name;
        EXPECT_NEAR(value(5), std::stod(c.y1), 1e-12) << c.name;
        EXPECT_NEAR(value(6), std::stod(c.x2), 1e-12) << c.name;
        EXPECT_NEAR(value(7), std::stod(c.y2), 1e-12) << c.name;
        EXPECT_EQ(tags[2].value, "99") << c.name;  // inside the application group
    }

    // Whole numbers are written without fraction or exponent.
    std::vector<RawTag> tags = ole_frame("", "");
    tags.resize(9);
    extents::transform_ole_frame(tags, Affine2{1e20, 0, 0, 1, 0.5, 0});
    EXPECT_EQ(tags[4].value, "0.5");
    EXPECT_EQ(tags[6].value, "200000000000000000000");
}

TEST(OleFrame, FramesThatCannotBeReadStayAsTheyAre) {
    std::vector<RawTag> no_21 = ole_frame("", "");
    no_21.erase(no_21.begin() + 7);
    const std::vector<RawTag> before = no_21;
    extents::transform_ole_frame(no_21, translate(1, 1));
    EXPECT_EQ(no_21, before);

    std::vector<RawTag> huge = ole_frame("", "");
    const std::vector<RawTag> huge_before = huge;
    extents::transform_ole_frame(huge, Affine2{1e308, 0, 0, 1e308, 0, 0});  // the corners overflow
    EXPECT_EQ(huge, huge_before);
}

TEST(OleFrame, BinaryHeaderFollowsTheCorners) {
  for (const bool upper : {false, true}) {
    const std::vector<std::uint8_t> data = header_bytes(0, 4, 2, 0);
    // Split over two groups, with white space around the first.
    const std::string all = hex_of(data, upper);
    std::vector<RawTag> tags = ole_frame(" " + all.substr(0, 60) + " ", all.substr(60));
    const std::string tail = tags[10].value.substr(2 * 68);  // past the header: untouched
    // Values whose bytes hold letters, so that their case shows.
    const double dx = 10.1, dy = 20.3;
    extents::transform_ole_frame(tags, translate(dx, dy));
    EXPECT_EQ(tags[4].value, "10.1");
    EXPECT_EQ(std::stod(tags[5].value), 4 + dy);
    const std::string first = tags[9].value;
    ASSERT_EQ(first.size(), 62u);
    EXPECT_EQ(first.front(), ' ');
    EXPECT_EQ(first.back(), ' ');
    const std::string joined = first.substr(1, 60) + tags[10].value;
    EXPECT_EQ(get_f64(joined, 2), dx);
    EXPECT_EQ(get_f64(joined, 10), 4 + dy);
    EXPECT_EQ(get_f64(joined, 50), 2 + dx);
    EXPECT_EQ(get_f64(joined, 82), dy);
    EXPECT_EQ(joined.substr(0, 4), upper ? "ABAB" : "abab");  // unchanged bytes stay as they were
    EXPECT_EQ(tags[10].value.substr(2 * 68), tail);
    // New digits take the letter case around them.
    const auto other_case = [upper](char ch) { return upper ? (ch >= 'a' && ch <= 'f') : (ch >= 'A' && ch <= 'F'); };
    EXPECT_EQ(std::count_if(joined.begin(), joined.end(), other_case), 0) << joined;
  }
}

TEST(OleFrame, BinaryHeaderThatDisagreesIsKept) {
    const std::string stale = hex_of(header_bytes(0, 4, 3, 0), true);  // x2 is 3, not 2
    std::vector<RawTag> tags = ole_frame(stale, "");
    extents::transform_ole_frame(tags, translate(1, 0));
    EXPECT_EQ(tags[4].value, "1");
    EXPECT_EQ(tags[9].value, stale);

    // Too short, odd-length or not hexadecimal: the header is not touched.
    for (const std::string& bad : {std::string("ABCD"), hex_of(header_bytes(0, 4, 2, 0), true) + "A",
                                   "ZZ" + hex_of(header_bytes(0, 4, 2, 0), true)}) {
        std::vector<RawTag> t = ole_frame(bad, "");
        extents::transform_ole_frame(t, translate(1, 0));
        EXPECT_EQ(t[9].value, bad);
        EXPECT_EQ(t[4].value, "1");
    }
}

TEST(OleFrame, UnknownEntitiesOtherThanOleFramesAreLeftAlone) {
    std::vector<RawTag> tags = ole_frame("", "");
    tags.resize(9);
    EntityKind proxy{Unknown{"ACAD_PROXY_ENTITY", tags}};
    transform(proxy, translate(1, 1));
    EXPECT_EQ(std::get<Unknown>(proxy).tags, tags);
    EntityKind ole{Unknown{"ole2frame", tags}};
    transform(ole, translate(1, 1));
    EXPECT_EQ(std::get<Unknown>(ole).tags[4].value, "1");
}

}  // namespace
}  // namespace plandrix::doc
