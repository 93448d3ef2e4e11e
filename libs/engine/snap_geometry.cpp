#include "engine/snap_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/text.hpp"
#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "render/dim/builder.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;
constexpr double kPi = std::numbers::pi;

geom::Affine2 compose(const geom::Affine2& m, const geom::Affine2& n) {
    // m ∘ n
    return {m.a * n.a + m.c * n.b,       m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d,       m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

geom::Affine2 translation(Vec2 v) { return {1, 0, 0, 1, v.x, v.y}; }

bool meets(const geom::Extents& a, const geom::Extents& b) {
    return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
           b.min.y <= a.max.y;
}

geom::Extents grown(geom::Extents e, double pad) {
    if (e.is_empty()) return e;
    e.min = e.min - Vec2{pad, pad};
    e.max = e.max + Vec2{pad, pad};
    return e;
}

bool layer_frozen(const std::string& layer, const std::vector<std::string>& frozen) {
    return std::ranges::any_of(frozen, [&](const std::string& f) { return doc::text::iequals(f, layer); });
}

void add(SnapCollector& c, std::uint32_t kind, Vec2 p) { c.geometry.points.push_back({kind, p}); }

Vec2 map_point(const std::optional<geom::Affine2>& t, Vec2 p) { return t ? t->apply(p) : p; }

// The point a text or attribute is placed by: its alignment point unless the
// alignment keeps the first point.
Vec2 text_anchor(const doc::Text& t) {
    using H = doc::TextHAlign;
    if (t.align_pt) {
        const bool keeps_first = t.halign == H::Left || t.halign == H::Aligned || t.halign == H::Fit;
        if (!keeps_first || (t.halign == H::Left && t.valign != doc::TextVAlign::Baseline)) return t.align_pt->xy();
    }
    return t.insert.xy();
}

void insertion_points(SnapCollector& c, const doc::EntityKind& kind) {
    if (const auto* t = doc::get_if<doc::Text>(&kind)) {
        add(c, kOsnapInsertion, text_anchor(*t));
    } else if (const auto* a = doc::get_if<doc::AttDef>(&kind)) {
        add(c, kOsnapInsertion, text_anchor(a->text));
    } else if (const auto* m = doc::get_if<doc::MText>(&kind)) {
        add(c, kOsnapInsertion, m->insert.xy());
    } else if (const auto* r = doc::get_if<doc::Insert>(&kind)) {
        add(c, kOsnapInsertion, r->insert.xy());
        for (const doc::Attrib& at : r->attribs) {
            if (!at.invisible) add(c, kOsnapInsertion, text_anchor(at.text));
        }
    } else if (const auto* l = doc::get_if<doc::MLeader>(&kind)) {
        if (l->text) add(c, kOsnapInsertion, l->text->insert.xy());
        if (l->block) add(c, kOsnapInsertion, l->block->insert.xy());
    } else if (const auto* tol = doc::get_if<doc::Tolerance>(&kind)) {
        add(c, kOsnapInsertion, tol->insert.xy());
    }
}

// The area centroid of a closed polygon by the shoelace sums; none for a
// polygon without area.
std::optional<Vec2> polygon_centroid(const std::vector<Vec2>& pts) {
    if (pts.size() < 3) return std::nullopt;
    double twice_area = 0.0, cx = 0.0, cy = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 p = pts[i];
        const Vec2 q = pts[(i + 1) % pts.size()];
        const double cross = p.x * q.y - q.x * p.y;
        twice_area += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
    }
    if (!(std::abs(twice_area) >= 1e-12)) return std::nullopt;
    return Vec2{cx / (3.0 * twice_area), cy / (3.0 * twice_area)};
}

void geometric_center(SnapCollector& c, const doc::EntityKind& kind, const std::optional<geom::Affine2>& t) {
    std::vector<Vec2> pts;
    if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
        if (!pl->closed) return;
        pts = geom::polyline_points(geom::Polyline{pl->vertices, true}, c.aperture / 10.0);
    } else if (const auto* sp = doc::get_if<geom::Spline>(&kind)) {
        if (!sp->closed) return;
        pts = geom::nurbs::tessellate(*sp, 0.001);
    } else {
        return;
    }
    if (const auto centre = polygon_centroid(pts)) add(c, kOsnapGeometricCenter, map_point(t, *centre));
}

Vec2 unit_or_zero(Vec2 v) {
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : Vec2{};
}

}  // namespace

bool angle_on_arc(double t, double start, double end) {
    const double sweep = geom::normalize_angle(end - start);
    const double d = geom::normalize_angle(t - start);
    const double limit = sweep <= 1e-9 ? geom::kTwoPi : sweep;
    return d <= limit + 1e-12 || geom::kTwoPi - d < 1e-12;
}

bool ellipse_closed(const Curve::Ellipse& e) {
    const double sweep = geom::normalize_angle(e.end - e.start);
    return sweep <= 1e-9 || std::abs(sweep - geom::kTwoPi) <= 1e-9;
}

bool spline_knots_valid(const geom::Spline& s) {
    const std::size_t n = s.control.size();
    if (s.degree < 1 || s.degree > 64 || s.degree >= n || s.knots.size() != s.degree + n + 1) return false;
    return std::ranges::is_sorted(s.knots);
}

Curve transform_curve(const Curve& curve, const geom::Affine2& m) {
    const auto circular = [&](Vec2 centre, double radius, double start, double end, bool full,
                              bool ccw) -> Curve {
        const geom::SimilarityTest sim = geom::is_similarity(m.a, m.b, m.c, m.d);
        if (sim.similar) {
            const Vec2 c = m.apply(centre);
            if (full) return Curve{Curve::Circle{c, radius * sim.scale}};
            const Vec2 ps = m.apply(centre + Vec2{std::cos(start), std::sin(start)} * radius);
            const Vec2 pe = m.apply(centre + Vec2{std::cos(end), std::sin(end)} * radius);
            double s = geom::direction_angle(ps.x - c.x, ps.y - c.y);
            double e = geom::direction_angle(pe.x - c.x, pe.y - c.y);
            if (m.determinant() < 0.0) {
                std::swap(s, e);
                ccw = !ccw;
            }
            return Curve{Curve::Segment{geom::Segment{geom::Segment::Arc{ccw, c, radius * sim.scale, s, e}}}};
        }
        const geom::Ellipse el = geom::transform_ellipse(
            geom::Ellipse{centre, {radius, 0.0}, 1.0, full ? 0.0 : start, full ? geom::kTwoPi : end}, m);
        return Curve{Curve::Ellipse{el.center, el.major, el.ratio, el.start, el.end}};
    };
    return std::visit(
        [&](const auto& c) -> Curve {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Curve::Segment>) {
                if (const auto* l = std::get_if<geom::Segment::Line>(&c.segment.shape)) {
                    return Curve{Curve::Segment{geom::Segment{geom::Segment::Line{m.apply(l->start), m.apply(l->end)}}}};
                }
                const auto& a = std::get<geom::Segment::Arc>(c.segment.shape);
                return circular(a.centre, a.radius, a.start_angle, a.end_angle, false, a.ccw);
            } else if constexpr (std::is_same_v<T, Curve::Circle>) {
                return circular(c.center, c.radius, 0.0, 0.0, true, true);
            } else if constexpr (std::is_same_v<T, Curve::Ellipse>) {
                const geom::Ellipse el =
                    geom::transform_ellipse(geom::Ellipse{c.center, c.major, c.ratio, c.start, c.end}, m);
                return Curve{Curve::Ellipse{el.center, el.major, el.ratio, el.start, el.end}};
            } else if constexpr (std::is_same_v<T, Curve::Spline>) {
                Curve::Spline s = c;
                for (Vec2& p : s.spline.control) p = m.apply(p);
                for (Vec2& p : s.spline.fit) p = m.apply(p);
                return Curve{s};
            } else if constexpr (std::is_same_v<T, Curve::Point>) {
                return Curve{Curve::Point{m.apply(c.p)}};
            } else if constexpr (std::is_same_v<T, Curve::Infinite>) {
                return Curve{Curve::Infinite{m.apply(c.base), unit_or_zero(m.apply_linear(c.dir)), c.ray}};
            } else {
                Curve::Polygon p = c;
                for (Vec2& q : p.points) q = m.apply(q);
                return Curve{p};
            }
        },
        curve.value);
}

bool curve_near_box(const Curve& curve, const geom::Extents& box, double pad) {
    if (std::holds_alternative<Curve::Infinite>(curve.value)) return true;
    geom::Extents b;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Curve::Segment>) {
                if (const auto* l = std::get_if<geom::Segment::Line>(&c.segment.shape)) {
                    b.add(l->start);
                    b.add(l->end);
                } else {
                    b = geom::arc_bounds(std::get<geom::Segment::Arc>(c.segment.shape).circular());
                }
            } else if constexpr (std::is_same_v<T, Curve::Circle>) {
                const double r = std::abs(c.radius);
                b.add(c.center - Vec2{r, r});
                b.add(c.center + Vec2{r, r});
            } else if constexpr (std::is_same_v<T, Curve::Ellipse>) {
                b = geom::ellipse_bounds(geom::Ellipse{c.center, c.major, c.ratio, c.start, c.end});
            } else if constexpr (std::is_same_v<T, Curve::Spline>) {
                for (Vec2 p : c.spline.control) b.add(p);
            } else if constexpr (std::is_same_v<T, Curve::Point>) {
                b.add(c.p);
            } else if constexpr (std::is_same_v<T, Curve::Polygon>) {
                for (Vec2 p : c.points) b.add(p);
            }
        },
        curve.value);
    return meets(grown(b, pad), box);
}

std::vector<CurvePiece> curve_pieces(const Curve& curve) {
    std::vector<CurvePiece> out;
    const auto chain = [&](const std::vector<Vec2>& pts, bool closed) {
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.push_back({geom::Segment::Line{pts[i], pts[i + 1]}});
        if (closed && pts.size() > 2) out.push_back({geom::Segment::Line{pts.back(), pts.front()}});
    };
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Curve::Segment>) {
                out.push_back(c.segment);
            } else if constexpr (std::is_same_v<T, Curve::Circle>) {
                out.push_back({geom::Segment::Arc{true, c.center, std::abs(c.radius), 0.0, 0.0}});
            } else if constexpr (std::is_same_v<T, Curve::Ellipse>) {
                std::vector<Vec2> pts;
                geom::ellipse_points(geom::Ellipse{c.center, c.major, c.ratio, c.start, c.end}, 0.001 * c.major.length(),
                                     pts);
                chain(pts, false);
            } else if constexpr (std::is_same_v<T, Curve::Spline>) {
                chain(geom::nurbs::tessellate(c.spline, 0.001), false);
            } else if constexpr (std::is_same_v<T, Curve::Infinite>) {
                // A ray reaches nothing behind its base.
                out.push_back({geom::Segment::Line{c.ray ? c.base : c.base - c.dir * 1e7, c.base + c.dir * 1e7}});
            } else if constexpr (std::is_same_v<T, Curve::Polygon>) {
                // The outline closes back to its first point.
                chain(c.points, true);
            }
        },
        curve.value);
    return out;
}

std::vector<CurvePiece> entity_snap_pieces(const doc::Entity& entity) {
    std::vector<CurvePiece> out;
    for (const Curve& curve : doc::curves(entity.kind)) {
        for (CurvePiece& piece : curve_pieces(curve)) out.push_back(std::move(piece));
    }
    return out;
}

std::optional<Vec2> curve_arc_length_midpoint(const std::function<Vec2(double)>& at, double t0, double t1) {
    constexpr int kSteps = 512;
    std::vector<Vec2> pts(kSteps + 1);
    std::vector<double> ts(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
        ts[i] = t0 + i * (t1 - t0) / kSteps;
        pts[i] = at(ts[i]);
    }
    double total = 0.0;
    for (int i = 0; i < kSteps; ++i) total += (pts[i + 1] - pts[i]).length();
    if (!(std::isfinite(total) && total > 0.0)) return std::nullopt;
    const double half = total / 2.0;
    double run = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        const double len = (pts[i + 1] - pts[i]).length();
        if (len > 0.0 && run + len >= half) {
            const double t = ts[i] + (ts[i + 1] - ts[i]) * ((half - run) / len);
            const Vec2 p = at(t);
            if (p.is_finite()) return p;
            return std::nullopt;
        }
        run += len;
    }
    return std::nullopt;
}

std::optional<Vec2> spline_midpoint(const geom::Spline& s) {
    if (s.closed || !spline_knots_valid(s)) return std::nullopt;
    const double lo = s.knots[s.degree];
    const double hi = s.knots[s.control.size()];
    if (!(std::isfinite(lo) && std::isfinite(hi) && lo < hi)) return std::nullopt;
    return curve_arc_length_midpoint([&](double t) { return geom::nurbs::point_at(s, t, lo, hi); }, lo, hi);
}

std::optional<Vec2> ellipse_midpoint(const Curve::Ellipse& e) {
    if (ellipse_closed(e)) return std::nullopt;
    const geom::Ellipse g{e.center, e.major, e.ratio, e.start, e.end};
    const double sweep = geom::normalize_angle(e.end - e.start);
    return curve_arc_length_midpoint([&](double t) { return g.point_at(t); }, e.start, e.start + sweep);
}

void curve_snap_points(SnapCollector& c, const doc::EntityKind& kind, const Curve& curve) {
    const OsnapMode m = c.modes;
    std::visit(
        [&](const auto& cv) {
            using T = std::decay_t<decltype(cv)>;
            if constexpr (std::is_same_v<T, Curve::Segment>) {
                if (const auto* l = std::get_if<geom::Segment::Line>(&cv.segment.shape)) {
                    if (m & kOsnapEndpoint) {
                        add(c, kOsnapEndpoint, l->start);
                        add(c, kOsnapEndpoint, l->end);
                    }
                    if (m & kOsnapMidpoint) add(c, kOsnapMidpoint, geom::midpoint(l->start, l->end));
                    return;
                }
                const auto& a = std::get<geom::Segment::Arc>(cv.segment.shape);
                const geom::CircularArc arc = a.circular();
                if (m & kOsnapEndpoint) {
                    const Vec2 s = arc.point_at_angle(a.start_angle);
                    const Vec2 e = arc.point_at_angle(a.end_angle);
                    add(c, kOsnapEndpoint, a.ccw ? e : s);
                    add(c, kOsnapEndpoint, a.ccw ? s : e);
                }
                if (m & kOsnapMidpoint) {
                    const double sweep = geom::normalize_angle(a.end_angle - a.start_angle);
                    add(c, kOsnapMidpoint,
                        arc.point_at_angle(sweep <= 1e-9 ? a.start_angle + kPi : a.start_angle + sweep / 2.0));
                }
                if (m & kOsnapCenter) add(c, kOsnapCenter, a.centre);
                if (m & kOsnapQuadrant) {
                    for (int q = 0; q < 4; ++q) {
                        const double t = q * kPi / 2.0;
                        if (angle_on_arc(t, a.start_angle, a.end_angle)) add(c, kOsnapQuadrant, arc.point_at_angle(t));
                    }
                }
            } else if constexpr (std::is_same_v<T, Curve::Circle>) {
                if (m & kOsnapCenter) add(c, kOsnapCenter, cv.center);
                if (m & kOsnapQuadrant) {
                    for (int q = 0; q < 4; ++q) {
                        const double t = q * kPi / 2.0;
                        add(c, kOsnapQuadrant, cv.center + Vec2{std::cos(t), std::sin(t)} * cv.radius);
                    }
                }
            } else if constexpr (std::is_same_v<T, Curve::Ellipse>) {
                const geom::Ellipse g{cv.center, cv.major, cv.ratio, cv.start, cv.end};
                if (m & kOsnapCenter) add(c, kOsnapCenter, cv.center);
                if (m & kOsnapQuadrant) {
                    for (int q = 0; q < 4; ++q) {
                        const double t = q * kPi / 2.0;
                        if (angle_on_arc(t, cv.start, cv.end)) add(c, kOsnapQuadrant, g.point_at(t));
                    }
                }
                if ((m & kOsnapEndpoint) && !ellipse_closed(cv)) {
                    add(c, kOsnapEndpoint, g.point_at(cv.start));
                    add(c, kOsnapEndpoint, g.point_at(cv.end));
                }
                if (m & kOsnapMidpoint) {
                    if (const auto mid = ellipse_midpoint(cv)) add(c, kOsnapMidpoint, *mid);
                }
            } else if constexpr (std::is_same_v<T, Curve::Spline>) {
                const geom::Spline& s = cv.spline;
                if ((m & kOsnapEndpoint) && !s.closed && !s.control.empty()) {
                    if (spline_knots_valid(s)) {
                        const double lo = s.knots[s.degree];
                        const double hi = s.knots[s.control.size()];
                        add(c, kOsnapEndpoint, geom::nurbs::point_at(s, lo, lo, hi));
                        add(c, kOsnapEndpoint, geom::nurbs::point_at(s, hi, lo, hi));
                    } else {
                        add(c, kOsnapEndpoint, s.control.front());
                        add(c, kOsnapEndpoint, s.control.back());
                    }
                }
                if (m & kOsnapMidpoint) {
                    if (const auto mid = spline_midpoint(s)) add(c, kOsnapMidpoint, *mid);
                }
            } else if constexpr (std::is_same_v<T, Curve::Point>) {
                if ((m & kOsnapNode) && std::holds_alternative<doc::Point>(kind)) add(c, kOsnapNode, cv.p);
            } else if constexpr (std::is_same_v<T, Curve::Infinite>) {
                if ((m & kOsnapEndpoint) && cv.ray) add(c, kOsnapEndpoint, cv.base);
            }
        },
        curve.value);
    c.geometry.curves.push_back(curve);
}

void entity_snap_geometry(SnapCollector& c, const doc::Entity& entity, const std::optional<geom::Affine2>& t) {
    const doc::EntityKind& kind = entity.kind;
    if (doc::holds_alternative<doc::Hatch>(kind) && !(c.modes & kOsnapHatch)) return;
    if (c.modes & kOsnapEndpoint) {
        const doc::Solid* solid = doc::get_if<doc::Solid>(&kind);
        if (solid == nullptr) solid = doc::get_if<doc::Trace>(&kind);
        if (solid != nullptr) {
            for (const doc::Vec3& p : solid->corners) add(c, kOsnapEndpoint, map_point(t, p.xy()));
        }
    }
    for (const Curve& curve : doc::curves(kind)) {
        const Curve mapped = t ? transform_curve(curve, *t) : curve;
        if (curve_near_box(mapped, c.near_box, c.aperture)) curve_snap_points(c, kind, mapped);
    }
    if (c.modes & kOsnapGeometricCenter) geometric_center(c, kind, t);
}

void block_snap_geometry(const doc::Document& document, const doc::Insert& ref, const geom::Affine2& parent,
                         int depth, std::int64_t& budget, const std::vector<std::string>& frozen,
                         SnapCollector& c) {
    if (depth >= kSnapBlockDepth || budget <= 0) return;
    const doc::Shared<doc::Block> block = document.find_block(ref.block);
    if (!block || block->entities.len() == 0) return;
    const auto count = [](std::uint32_t n) { return n == 0 ? 1u : std::min<std::uint32_t>(n, 10000); };
    const std::uint32_t cols = count(ref.cols);
    const std::uint32_t rows = count(ref.rows);
    const double cr = std::cos(ref.rotation);
    const double sr = std::sin(ref.rotation);
    const geom::Affine2 rotate{cr, sr, -sr, cr, 0.0, 0.0};
    const geom::Affine2 local = compose(compose(rotate, geom::Affine2{ref.scale.x, 0, 0, ref.scale.y, 0, 0}),
                                        translation(-block->base.xy()));
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t col = 0; col < cols; ++col) {
            if (--budget <= 0) return;
            const Vec2 offset = rotate.apply(Vec2{col * ref.col_spacing, row * ref.row_spacing});
            const geom::Affine2 copy = compose(parent, compose(translation(ref.insert.xy() + offset), local));
            for (const doc::Entity& e : block->entities.iter()) {
                if (--budget <= 0) return;
                if (!e.common.visible) continue;
                if (e.common.layer != "0" && (!document.is_shown(e) || layer_frozen(e.common.layer, frozen))) continue;
                if (doc::holds_alternative<doc::AttDef>(e.kind)) continue;
                if (const auto* nested = doc::get_if<doc::Insert>(&e.kind)) {
                    block_snap_geometry(document, *nested, copy, depth + 1, budget, frozen, c);
                } else {
                    entity_snap_geometry(c, e, copy);
                }
            }
        }
    }
}

std::vector<std::vector<Vec2>> dimension_snap_lines(const doc::Document& document, const doc::Dimension& dimension) {
    return render::dimension_geometry(document, dimension).polylines;
}

namespace {

void dimension_geometry(const doc::Document& document, const doc::Dimension& dim, std::int64_t& budget,
                        const std::vector<std::string>& frozen, SnapCollector& c) {
    doc::Shared<doc::Block> block = dim.block ? document.find_block(*dim.block) : nullptr;
    if (block) {
        doc::Insert ref;
        ref.block = *dim.block;
        ref.insert = block->base;
        block_snap_geometry(document, ref, geom::Affine2::identity(), 0, budget, frozen, c);
    } else {
        for (const std::vector<Vec2>& line : dimension_snap_lines(document, dim)) {
            if (line.empty()) continue;
            if (c.modes & kOsnapEndpoint) {
                add(c, kOsnapEndpoint, line.front());
                add(c, kOsnapEndpoint, line.back());
            }
            if ((c.modes & kOsnapMidpoint) && line.size() == 2) add(c, kOsnapMidpoint, geom::midpoint(line[0], line[1]));
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                Curve seg{Curve::Segment{geom::Segment{geom::Segment::Line{line[i], line[i + 1]}}}};
                if (curve_near_box(seg, c.near_box, c.aperture)) c.geometry.curves.push_back(std::move(seg));
            }
        }
    }
    if (!(c.modes & kOsnapNode)) return;
    std::vector<doc::Vec3> nodes;
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, doc::DimKind::Linear> || std::is_same_v<K, doc::DimKind::Aligned>) {
                nodes = {dim.defpt, dim.p13, dim.p14};
            } else if constexpr (std::is_same_v<K, doc::DimKind::Angular>) {
                nodes = {dim.defpt, dim.p13, dim.p14, dim.p15, dim.p16};
            } else if constexpr (std::is_same_v<K, doc::DimKind::Angular3P>) {
                nodes = {dim.defpt, dim.p13, dim.p14, dim.p15};
            } else if constexpr (std::is_same_v<K, doc::DimKind::Diameter> || std::is_same_v<K, doc::DimKind::Radius>) {
                nodes = {dim.defpt, dim.p15};
            } else if constexpr (std::is_same_v<K, doc::DimKind::Ordinate>) {
                nodes = {dim.p13, dim.p14};
            }
        },
        dim.kind.value);
    for (const doc::Vec3& p : nodes) add(c, kOsnapNode, p.xy());
}

}  // namespace

std::optional<SnapGeometry> gather_snap_geometry(const doc::Document& document, const doc::Space& space,
                                                 const SpaceIndex& index, Vec2 cursor, double aperture,
                                                 OsnapMode modes, const std::vector<std::string>& frozen) {
    const doc::Store* store = document.store(space);
    if (store == nullptr) return std::nullopt;
    SnapCollector c;
    c.aperture = aperture;
    c.modes = modes;
    c.near_box.add(cursor - Vec2{aperture, aperture});
    c.near_box.add(cursor + Vec2{aperture, aperture});
    geom::Extents search;
    search.add(cursor - Vec2{2 * aperture, 2 * aperture});
    search.add(cursor + Vec2{2 * aperture, 2 * aperture});

    std::vector<NearbyEntity> found;
    std::optional<std::vector<NearbyEntity>> indexed;
    if (index) indexed = index(search);
    if (indexed) {
        found = std::move(*indexed);
    } else {
        found.reserve(static_cast<std::size_t>(store->len()));
        for (const doc::Entity& e : store->iter()) found.push_back({&e, std::nullopt, nullptr});
    }

    std::size_t counted = 0;
    std::int64_t budget = kSnapBlockBudget;
    for (const NearbyEntity& near : found) {
        const doc::Entity& e = *near.entity;
        if (!document.is_shown(e)) continue;
        if (layer_frozen(e.common.layer, frozen)) continue;
        const bool unbounded = std::holds_alternative<doc::Ray>(e.kind) || std::holds_alternative<doc::XLine>(e.kind);
        if (!unbounded) {
            const geom::Extents box = near.box ? *near.box : document.entity_extents(e);
            if (box.is_empty() || !meets(grown(box, aperture), c.near_box)) continue;
        }
        if (++counted > kSnapEntityLimit) break;
        if (modes & kOsnapInsertion) insertion_points(c, e.kind);
        entity_snap_geometry(c, e, std::nullopt);
        if (const auto* ref = doc::get_if<doc::Insert>(&e.kind)) {
            block_snap_geometry(document, *ref, geom::Affine2::identity(), 0, budget, frozen, c);
        } else if (const auto* dim = doc::get_if<doc::Dimension>(&e.kind)) {
            dimension_geometry(document, *dim, budget, frozen, c);
        }
    }
    return std::move(c.geometry);
}

}  // namespace plandrix::engine
