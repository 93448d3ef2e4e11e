#include "doc/transform.hpp"

#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

#include "geom/angle.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::doc {

namespace {

using geom::Affine2;
using geom::normalize_angle;

// The transform with the quantities every rule reads: the determinant (a
// mirroring transform has D < 0), the length factor s = √|D| (the geometric
// mean of the axis factors under a non-uniform scale) and the rotation g of
// the x axis.
struct Frame {
    const Affine2& m;
    double det;
    double s;
    double g;
    bool mirror;

    explicit Frame(const Affine2& transform)
        : m(transform),
          det(transform.determinant()),
          s(std::sqrt(std::abs(det))),
          g(normalize_angle(std::atan2(transform.b, transform.a))),
          mirror(det < 0.0) {}

    void point(Vec3& p) const {
        const Vec2 q = m.apply(p.xy());
        p.x = q.x;
        p.y = q.y;
    }
    void point(Vec2& p) const { p = m.apply(p); }
    void direction(Vec2& v) const { v = m.apply_linear(v); }
    // x and y by the linear part; z becomes 0.
    void plane_direction(Vec3& v) const {
        const Vec2 q = m.apply_linear(v.xy());
        v = Vec3{q.x, q.y, 0.0};
    }
    void length(double& v) const { v *= s; }
    void lengths(std::vector<double>& values) const {
        for (double& v : values) v *= s;
    }
    // An absolute angle turned with the x axis; one that is not finite
    // counts as 0.
    double angle(double a) const { return normalize_angle((std::isfinite(a) ? a : 0.0) + g); }
    // Text keeps its reading direction under a mirror.
    double text_angle(double a) const { return mirror ? normalize_angle(a) : angle(a); }
    // The direction angle of the image of the unit vector at angle a.
    double image_angle(double a) const {
        const Vec2 v = m.apply_linear({std::cos(a), std::sin(a)});
        return geom::direction_angle(v.x, v.y);
    }
};

void transform_arc(Arc& arc, const Frame& f) {
    // The end points' images measured from the new centre, taken through the
    // linear part so that a zero or negative radius (read by its magnitude)
    // keeps the arc where it was drawn.
    const double start = f.image_angle(arc.start);
    const double end = f.image_angle(arc.end);
    f.point(arc.center);
    f.length(arc.radius);
    // A mirrored arc runs the other way; swapping keeps it counter-clockwise.
    arc.start = f.mirror ? end : start;
    arc.end = f.mirror ? start : end;
}

void transform_ellipse(Ellipse& el, const Frame& f) {
    const Vec2 old_center = el.center.xy();
    const Vec2 old_major = el.major.xy();
    f.point(el.center);
    f.plane_direction(el.major);

    const double sweep = el.end - el.start;
    if (!std::isfinite(sweep)) return;
    const double n = normalize_angle(sweep);
    if (n <= 1e-9 || std::abs(n - geom::kTwoPi) <= 1e-9) return;  // a full ellipse keeps its parameters

    const geom::Ellipse old{old_center, old_major, el.ratio, el.start, el.end};
    const Vec2 p = f.m.apply(old.point_at(el.start));
    const Vec2 q = f.m.apply(old.point_at(el.end));
    const geom::Ellipse image{el.center.xy(), el.major.xy(), el.ratio, 0.0, geom::kTwoPi};
    const double as = geom::ellipse_angle_of_point(image, p);
    const double ae = geom::ellipse_angle_of_point(image, q);
    el.start = f.mirror ? ae : as;
    el.end = f.mirror ? as : ae;
}

void transform_helix(Helix& h, const Frame& f) {
    // The direction of the start point from the centre, taken through the
    // linear part so that a helix starting on its axis (base radius 0) or
    // with a negative radius keeps its start where it was.
    h.start_angle = f.image_angle(h.start_angle);
    f.point(h.center);
    f.length(h.base_radius);
    f.length(h.top_radius);
    f.length(h.height);
    if (f.mirror) h.ccw = !h.ccw;
}

void transform_ray(RayLine& r, const Frame& f) {
    f.point(r.base);
    const Vec2 v = f.m.apply_linear(r.dir.xy());
    const double len = v.length();
    const Vec2 unit = len > 1e-9 ? v * (1.0 / len) : Vec2{};
    r.dir = Vec3{unit.x, unit.y, 0.0};
}

void transform_text(Text& t, const Frame& f) {
    f.point(t.insert);
    if (t.align_pt) f.point(*t.align_pt);
    f.length(t.height);
    t.rotation = f.text_angle(t.rotation);
}

// The sizes of a multiline text, without its rotation.
void transform_mtext_box(MText& t, const Frame& f) {
    f.point(t.insert);
    f.length(t.height);
    f.length(t.width);
    if (t.columns) {
        f.length(t.columns->gutter);
        f.length(t.columns->height);
        f.lengths(t.columns->heights);
    }
}

void transform_mtext(MText& t, const Frame& f) {
    transform_mtext_box(t, f);
    t.rotation = f.angle(t.rotation);
}

void transform_attrib_text(Attrib& a, const Frame& f, bool keep_reading_direction) {
    if (keep_reading_direction) {
        transform_text(a.text, f);
    } else {
        f.point(a.text.insert);
        if (a.text.align_pt) f.point(*a.text.align_pt);
        f.length(a.text.height);
        a.text.rotation = f.angle(a.text.rotation);
    }
    // The same as replacing it with its transformed copy, without the copy.
    if (a.multiline) transform_mtext(a.multiline->mtext, f);
}

void transform_insert(Insert& ins, const Frame& f) {
    f.point(ins.insert);
    f.length(ins.scale.x);
    f.length(ins.scale.y);
    f.length(ins.scale.z);
    ins.rotation = f.angle(ins.rotation);
    if (f.mirror) {
        // The block's image is the mirror image of the old one: mirrored in
        // its own x axis, then turned to g + π − (the old rotation).
        const double r1 = ins.rotation;
        ins.scale.x = -ins.scale.x;
        ins.rotation = normalize_angle(f.g + std::numbers::pi + (f.g - r1));
        ins.col_spacing = -ins.col_spacing;
    }
    for (Attrib& a : ins.attribs) transform_attrib_text(a, f, false);
    f.length(ins.col_spacing);
    f.length(ins.row_spacing);
}

void transform_dimension(Dimension& dim, const Frame& f) {
    for (Vec3* p : {&dim.defpt, &dim.text_mid, &dim.p13, &dim.p14, &dim.p15, &dim.p16}) f.point(*p);
    if (auto* linear = std::get_if<DimKind::Linear>(&dim.kind.value)) linear->rotation = f.angle(linear->rotation);
    DimMarks& marks = dim.marks;
    if (marks.oblique) {
        // An absolute direction of the extension lines: under a mirror it is
        // reflected like every other direction, g − angle.
        const double o = std::isfinite(*marks.oblique) ? *marks.oblique : 0.0;
        marks.oblique = f.mirror ? normalize_angle(f.g - o) : f.angle(o);
    }
    if (marks.jog_line) f.point(*marks.jog_line);
    if (marks.jogged) {
        f.point(marks.jogged->center);
        f.point(marks.jogged->jog);
    }
    for (DimBreak& b : marks.breaks) {
        f.point(b.at);
        f.length(b.size);
    }
    // The drawn graphics no longer match; they are made again from the
    // definition points.
    dim.block.reset();
}

void transform_loops(std::vector<HatchLoop>& loops, const Frame& f) {
    for (HatchLoop& loop : loops)
        for (PolyVertex& v : loop.vertices) {
            f.point(v.p);
            if (f.mirror) v.bulge = -v.bulge;
        }
}

void transform_tolerance(Tolerance& t, const Frame& f) {
    f.point(t.insert);
    const double x = t.dir.x;
    const double y = t.dir.y;
    double a = 0.0;
    if (std::isfinite(x) && std::isfinite(y) && std::hypot(x, y) > 1e-12) a = normalize_angle(std::atan2(y, x));
    const double turned = f.mirror ? a : normalize_angle(a + f.g);
    t.dir = Vec3{std::cos(turned), std::sin(turned), 0.0};
}

void transform_table(Table& t, const Frame& f) {
    f.point(t.insert);
    f.lengths(t.col_widths);
    f.lengths(t.row_heights);
    f.length(t.text_height);
    if (t.breaks) {
        f.lengths(t.breaks->heights);
        for (Vec2& o : t.breaks->offsets) f.direction(o);
        f.length(t.breaks->height);
        f.length(t.breaks->spacing);
    }
}

}  // namespace

void transform(EntityKind& kind, const geom::Affine2& m) {
    const Frame f(m);
    doc::visit(
        [&f](auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Line>) {
                f.point(k.a);
                f.point(k.b);
            } else if constexpr (std::is_same_v<K, Point>) {
                f.point(k.p);
            } else if constexpr (std::is_same_v<K, Circle>) {
                f.point(k.center);
                f.length(k.radius);
            } else if constexpr (std::is_same_v<K, Arc>) {
                transform_arc(k, f);
            } else if constexpr (std::is_same_v<K, Ellipse>) {
                transform_ellipse(k, f);
            } else if constexpr (std::is_same_v<K, LwPolyline>) {
                for (PolyVertex& v : k.vertices) {
                    f.point(v.p);
                    f.length(v.start_width);
                    f.length(v.end_width);
                    if (f.mirror) v.bulge = -v.bulge;
                }
                f.length(k.const_width);
            } else if constexpr (std::is_same_v<K, Polyline3d>) {
                for (Vec3& p : k.points) f.point(p);
            } else if constexpr (std::is_same_v<K, Spline>) {
                geom::nurbs::transform(k, f.m);
            } else if constexpr (std::is_same_v<K, Helix>) {
                transform_helix(k, f);
            } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
                transform_ray(k, f);
            } else if constexpr (std::is_same_v<K, Text>) {
                transform_text(k, f);
            } else if constexpr (std::is_same_v<K, MText>) {
                transform_mtext(k, f);
            } else if constexpr (std::is_same_v<K, AttDef>) {
                transform_attrib_text(k, f, true);
            } else if constexpr (std::is_same_v<K, Insert>) {
                transform_insert(k, f);
            } else if constexpr (std::is_same_v<K, Dimension>) {
                transform_dimension(k, f);
            } else if constexpr (std::is_same_v<K, MLine>) {
                for (MLineVertex& v : k.vertices) {
                    f.point(v.p);
                    for (MLineCut& cut : v.cuts) {
                        f.length(cut.start);
                        f.length(cut.end);
                    }
                }
                f.length(k.scale);
                // Left and right trade places under a mirror.
                if (f.mirror) k.scale = -k.scale;
            } else if constexpr (std::is_same_v<K, Leader>) {
                for (Vec3& p : k.vertices) f.point(p);
            } else if constexpr (std::is_same_v<K, MLeader>) {
                for (std::vector<Vec3>& leader : k.leaders)
                    for (Vec3& p : leader) f.point(p);
                f.point(k.landing);
                if (k.text) transform_mtext_box(*k.text, f);
                if (k.block) transform_insert(*k.block, f);
            } else if constexpr (std::is_same_v<K, Hatch>) {
                transform_loops(k.loops, f);
                f.length(k.scale);
                k.angle = f.angle(k.angle);
                f.point(k.origin);
            } else if constexpr (std::is_same_v<K, Solid> || std::is_same_v<K, Trace> ||
                                 std::is_same_v<K, Face3d>) {
                for (Vec3& c : k.corners) f.point(c);
            } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
                for (Vec3& p : k.vertices) f.point(p);
            } else if constexpr (std::is_same_v<K, Region>) {
                transform_loops(k.loops, f);
            } else if constexpr (std::is_same_v<K, Viewport>) {
                f.point(k.center);
                f.length(k.width);
                f.length(k.height);
            } else if constexpr (std::is_same_v<K, Image>) {
                f.point(k.insert);
                f.plane_direction(k.u);
                f.plane_direction(k.v);
            } else if constexpr (std::is_same_v<K, Wipeout>) {
                for (Vec2& p : k.boundary) f.point(p);
            } else if constexpr (std::is_same_v<K, Table>) {
                transform_table(k, f);
            } else if constexpr (std::is_same_v<K, Tolerance>) {
                transform_tolerance(k, f);
            } else {
                static_assert(std::is_same_v<K, Unknown>, "every kind needs its transform rule");
                if (k.is_ole2frame()) extents::transform_ole_frame(k.tags, f.m);
            }
        },
        kind);
}

}  // namespace plandrix::doc
