#include "engine/cmd/modify/offset.hpp"

#include <cmath>
#include <limits>

#include "doc/document.hpp"
#include "doc/text.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "geom/arc.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_fit.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

constexpr double kTwoPi = 6.283185307179586;

doc::Vec2 left_normal(doc::Vec2 t) {
    const double len = t.length();
    return len > 1e-9 ? doc::Vec2{-t.y / len, t.x / len} : doc::Vec2{0.0, 0.0};
}

double side_sign(doc::Vec2 t, doc::Vec2 p0, doc::Vec2 s) {
    return (s.y - p0.y) * t.x - (s.x - p0.x) * t.y >= 0.0 ? 1.0 : -1.0;
}

doc::EntityKind offset_line(const doc::Line& line, double d, doc::Vec2 s) {
    const doc::Vec2 a = line.a.xy();
    const doc::Vec2 t = line.b.xy() - a;
    const doc::Vec2 move = left_normal(t) * (d * side_sign(t, a, s));
    const doc::Vec2 a2 = a + move;
    const doc::Vec2 b2 = line.b.xy() + move;
    return doc::Line{{a2.x, a2.y, 0.0}, {b2.x, b2.y, 0.0}};
}

template <class K>
doc::EntityKind offset_rayline(const K& ray, double d, doc::Vec2 s) {
    const doc::Vec2 t = ray.dir.xy();
    const doc::Vec2 base = ray.base.xy() + left_normal(t) * (d * side_sign(t, ray.base.xy(), s));
    K out = ray;
    out.base = {base.x, base.y, 0.0};
    return out;
}

std::optional<double> offset_radius(doc::Vec2 centre, double r, double d, doc::Vec2 s) {
    const double r2 = (s - centre).length() < r ? r - d : r + d;
    if (r2 <= 1e-12) return std::nullopt;
    return r2;
}

std::optional<doc::EntityKind> offset_ellipse(const doc::Ellipse& e, double d, doc::Vec2 s) {
    const doc::Vec2 major = e.major.xy();
    const geom::Ellipse ell{e.center.xy(), major, e.ratio, e.start, e.end};
    std::vector<doc::Vec2> samples;
    geom::ellipse_points(ell, 0.001 * major.length(), samples);
    const double a = major.length();
    const double b = a * std::abs(e.ratio);
    const doc::Vec2 u = a <= 1e-9 ? doc::Vec2{0.0, 0.0} : major * (1.0 / a);
    const doc::Vec2 v = s - e.center.xy();
    const double x = v.dot(u);
    const double y = u.x * v.y - u.y * v.x;
    const bool inside = (b * x) * (b * x) + (a * y) * (a * y) < (a * b) * (a * b);
    const double sweep = norm_angle(e.end - e.start);
    const bool closed = sweep <= 1e-9 || std::abs(sweep - kTwoPi) < 1e-9;
    doc::LwPolyline out;
    for (const doc::Vec2 p : offset_points(samples, inside ? d : -d, closed)) out.vertices.push_back({p, 0, 0, 0});
    out.closed = closed;
    return out;
}

std::optional<doc::EntityKind> offset_spline(const geom::Spline& spline, double d, doc::Vec2 s) {
    const std::vector<doc::Vec2> samples = geom::nurbs::tessellate(spline, 0.001);
    if (samples.empty()) return std::nullopt;
    const std::size_t n = samples.size();
    const doc::Vec2 k = samples[n / 2];
    const doc::Vec2 l = samples[std::min(n / 2 + 1, n - 1)];
    const double e = (l.x - k.x) * (s.y - k.y) - (l.y - k.y) * (s.x - k.x) > 0.0 ? d : -d;
    std::vector<doc::Vec2> moved = offset_points(samples, e, spline.closed);
    if (moved.size() >= 41) {
        const std::size_t m = moved.size();
        std::vector<doc::Vec2> thinned;
        for (std::size_t i = 0; i < 40; ++i) thinned.push_back(moved[i * m / 40]);
        thinned.push_back(moved.back());
        moved = std::move(thinned);
    }
    return geom::spline_fit::fit(moved, spline.closed, geom::FitOptions{geom::KnotParam::Chord, std::nullopt, std::nullopt, 0.0});
}

doc::Vec2 seg_start(const geom::Segment& s) { return s.point_at(0.0); }
doc::Vec2 seg_end(const geom::Segment& s) { return s.point_at(1.0); }

std::optional<doc::EntityKind> offset_polyline(const doc::LwPolyline& pl, double d, doc::Vec2 s) {
    const std::vector<geom::Segment> segs = geom::polyline_segments(geom::Polyline{pl.vertices, pl.closed});
    if (segs.empty()) return std::nullopt;
    // The side is judged on the segment nearest the side point.
    double best = std::numeric_limits<double>::infinity();
    doc::Vec2 foot;
    doc::Vec2 dir;
    for (const geom::Segment& seg : segs) {
        doc::Vec2 f;
        doc::Vec2 t;
        if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape)) {
            const doc::Vec2 dd = line->end - line->start;
            const double l2 = dd.dot(dd);
            const double u = l2 <= 1e-18 ? 0.0 : std::clamp((s - line->start).dot(dd) / l2, 0.0, 1.0);
            f = line->start + dd * u;
            t = dd.length() <= 1e-9 ? doc::Vec2{0, 0} : dd * (1.0 / dd.length());
        } else {
            const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
            f = geom::arc_closest_point(arc.circular(), s);
            const doc::Vec2 mid = seg.point_at(0.5) - arc.centre;
            t = mid.length() <= 1e-9 ? doc::Vec2{0, 0} : doc::Vec2{-mid.y, mid.x} * (1.0 / mid.length());
            if (!arc.ccw) t = -t;
        }
        const double dist = (s - f).length();
        if (dist < best) {
            best = dist;
            foot = f;
            dir = t;
        }
    }
    const double e = dir.x * (s.y - foot.y) > dir.y * (s.x - foot.x) ? d : -d;
    std::vector<geom::Segment> moved;
    for (const geom::Segment& seg : segs) {
        if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape)) {
            const doc::Vec2 shift = left_normal(line->end - line->start) * e;
            moved.push_back({geom::Segment::Line{line->start + shift, line->end + shift}});
        } else {
            geom::Segment::Arc arc = std::get<geom::Segment::Arc>(seg.shape);
            arc.radius = arc.ccw ? arc.radius - e : arc.radius + e;
            if (arc.radius > 1e-9) moved.push_back({arc});
        }
    }
    if (moved.empty()) return std::nullopt;
    const std::size_t m = moved.size();
    std::vector<doc::Vec2> verts;
    for (std::size_t j = 0; j < m; ++j) {
        if (j == 0 && !pl.closed) {
            verts.push_back(seg_start(moved[0]));
            continue;
        }
        const geom::Segment& prev = moved[(j + m - 1) % m];
        const doc::Vec2 prev_end = seg_end(prev);
        if ((prev_end - seg_start(moved[j])).length() <= 1e-9) {
            verts.push_back(seg_start(moved[j]));
            continue;
        }
        std::optional<doc::Vec2> join;
        double nearest = std::numeric_limits<double>::infinity();
        for (const doc::Vec2 p : geom::segment_intersections(prev, moved[j], true)) {
            if ((p - prev_end).length() < nearest) {
                nearest = (p - prev_end).length();
                join = p;
            }
        }
        verts.push_back(join.value_or(seg_start(moved[j])));
    }
    doc::LwPolyline out;
    for (std::size_t k = 0; k < m; ++k) {
        const doc::Vec2 next = k + 1 < m ? verts[k + 1] : (pl.closed ? verts[0] : seg_end(moved[k]));
        double bulge = 0.0;
        if (const auto* arc = std::get_if<geom::Segment::Arc>(&moved[k].shape)) {
            double sweep = 0.0;
            if ((next - verts[k]).length() <= 1e-9) {
                sweep = norm_angle(arc->end_angle - arc->start_angle);
                if (sweep <= 1e-9) sweep = kTwoPi;
            } else {
                const auto angle = [&](doc::Vec2 p) { return norm_angle(std::atan2(p.y - arc->centre.y, p.x - arc->centre.x)); };
                sweep = arc->ccw ? norm_angle(angle(next) - angle(verts[k])) : norm_angle(angle(verts[k]) - angle(next));
                if (!std::isfinite(sweep) || sweep <= 1e-9 || sweep >= kTwoPi) sweep = kTwoPi;
            }
            if (!arc->ccw) sweep = -sweep;
            bulge = std::tan(sweep / 4.0);
        }
        out.vertices.push_back({verts[k], bulge, 0.0, 0.0});
    }
    if (!pl.closed) out.vertices.push_back({seg_end(moved.back()), 0.0, 0.0, 0.0});
    out.closed = pl.closed;
    out.const_width = pl.const_width;
    return out;
}

}  // namespace

std::vector<doc::Vec2> offset_points(std::span<const doc::Vec2> points, double e, bool closed) {
    const std::size_t n = points.size();
    if (n == 0) return {};
    if (n == 1) return {closed ? points[0] : doc::Vec2{points[0].x, points[0].y + e}};
    std::vector<doc::Vec2> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        doc::Vec2 t;
        if (i > 0 && i + 1 < n) {
            t = points[i + 1] - points[i - 1];
        } else if (closed && n > 2) {
            t = points[1] - points[n - 2];
        } else {
            t = i == 0 ? points[1] - points[0] : points[n - 1] - points[n - 2];
        }
        out.push_back(points[i] + left_normal(t) * e);
    }
    return out;
}

std::optional<doc::EntityKind> offset_geometry(const doc::EntityKind& kind, double distance, doc::Vec2 side) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) return offset_line(*line, distance, side);
    if (const auto* ray = doc::get_if<doc::Ray>(&kind)) return offset_rayline(*ray, distance, side);
    if (const auto* xline = doc::get_if<doc::XLine>(&kind)) return offset_rayline(*xline, distance, side);
    if (const auto* circle = doc::get_if<doc::Circle>(&kind)) {
        const auto r = offset_radius(circle->center.xy(), std::abs(circle->radius), distance, side);
        if (!r) return std::nullopt;
        return doc::Circle{{circle->center.x, circle->center.y, 0.0}, *r};
    }
    if (const auto* arc = doc::get_if<doc::Arc>(&kind)) {
        const auto r = offset_radius(arc->center.xy(), std::abs(arc->radius), distance, side);
        if (!r) return std::nullopt;
        return doc::Arc{{arc->center.x, arc->center.y, 0.0}, *r, norm_angle(arc->start), norm_angle(arc->end)};
    }
    if (const auto* ellipse = doc::get_if<doc::Ellipse>(&kind)) return offset_ellipse(*ellipse, distance, side);
    if (const auto* spline = doc::get_if<geom::Spline>(&kind)) return offset_spline(*spline, distance, side);
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) return offset_polyline(*pl, distance, side);
    return std::nullopt;
}

}  // namespace plandrix::engine::cmd::modify

namespace plandrix::engine::cmd::modify {

namespace {

// The heights the result takes back from its source.
void restore_heights(const doc::EntityKind& source, doc::EntityKind& result) {
    if (const auto* line = doc::get_if<doc::Line>(&source)) {
        if (auto* out = doc::get_if<doc::Line>(&result)) {
            out->a.z = line->a.z;
            out->b.z = line->b.z;
        }
    } else if (const auto* circle = doc::get_if<doc::Circle>(&source)) {
        if (auto* out = doc::get_if<doc::Circle>(&result)) out->center.z = circle->center.z;
    } else if (const auto* arc = doc::get_if<doc::Arc>(&source)) {
        if (auto* out = doc::get_if<doc::Arc>(&result)) out->center.z = arc->center.z;
    } else if (const auto* ellipse = doc::get_if<doc::Ellipse>(&source)) {
        if (auto* out = doc::get_if<doc::LwPolyline>(&result)) out->elevation = ellipse->center.z;
    } else if (const auto* pl = doc::get_if<doc::LwPolyline>(&source)) {
        if (auto* out = doc::get_if<doc::LwPolyline>(&result)) out->elevation = pl->elevation;
    } else if (const auto* ray = doc::get_if<doc::Ray>(&source)) {
        if (auto* out = doc::get_if<doc::Ray>(&result)) out->base.z = ray->base.z;
    } else if (const auto* xline = doc::get_if<doc::XLine>(&source)) {
        if (auto* out = doc::get_if<doc::XLine>(&result)) out->base.z = xline->base.z;
    }
}

}  // namespace

std::expected<doc::Handle, CommandError> add_offset_object(Session& session, const doc::Entity& source,
                                                           doc::EntityKind geometry, bool on_current_layer,
                                                           bool erase_source) {
    restore_heights(source.kind, geometry);
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    // The copy goes where its source is, never moved to another space; the
    // holder is checked before anything changes.
    const std::optional<Holder> holder = holder_of(*entry->model, source.handle);
    if (!holder) return std::unexpected(CommandError::plain("no such object"));
    doc::Document& document = doc::make_mut(entry->model);
    doc::Common common = source.common;
    if (doc::holds_alternative<doc::Circle>(geometry) || doc::holds_alternative<doc::Arc>(geometry))
        common.thickness = 0.0;
    if (on_current_layer) common.layer = document.header.get_str("CLAYER", "0");
    auto made = add_to_holder(document, *holder, std::move(common), std::move(geometry));
    if (!made) return made;
    if (erase_source) {
        const doc::Layer* layer = document.layer(source.common.layer);
        if (layer == nullptr || !layer->locked) remove_from_holder(document, *holder, source.handle);
    }
    return made;
}

}  // namespace plandrix::engine::cmd::modify

namespace plandrix::engine::cmd::modify::offset {

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    const auto invalid = [](std::string message) {
        return std::unexpected(CommandError::invalid_params("offset", std::move(message)));
    };
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return invalid("`handle` is required");
    auto distance = required_f64_param("offset", params, "distance");
    if (!distance) return std::unexpected(distance.error());
    if (*distance == 0.0) return invalid("Requires a positive distance.");
    auto side = required_point_param("offset", params, "side");
    if (!side) return std::unexpected(side.error());
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Entity* found = find_anywhere(*entry->model, handles->front());
    if (found == nullptr) return invalid("no such object");
    const doc::Entity source = *found;
    auto geometry = offset_geometry(source.kind, std::abs(*distance), *side);
    if (!geometry) return invalid("cannot offset that object");
    bool current = false;
    if (const auto layer = str_param(params, "layer")) {
        std::string text(*layer);
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (text == "current") {
            current = true;
        } else if (text != "source") {
            return invalid("`layer` is \"source\" or \"current\"");
        }
    }
    const bool erase = bool_param(params, "erase", false);
    auto made = add_offset_object(session, source, std::move(*geometry), current, erase);
    if (!made) return std::unexpected(made.error());
    return nlohmann::json{{"handle", made->to_hex()}};
}

}  // namespace plandrix::engine::cmd::modify::offset
