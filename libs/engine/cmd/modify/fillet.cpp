#include "engine/cmd/modify/fillet.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/document.hpp"
#include "engine/cmd/modify/chamfer.hpp"
#include "engine/cmd/modify/fillet_curves.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "geom/intersect.hpp"

namespace plandrix::engine::cmd::modify::fillet {

namespace {

constexpr double kTwoPi = 6.283185307179586;

const char* const kKinds =
    "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";

doc::Vec2 ccw_tangent(doc::Vec2 centre, doc::Vec2 p) {
    const doc::Vec2 r = p - centre;
    const double len = r.length();
    return len <= 1e-9 ? doc::Vec2{0, 0} : doc::Vec2{-r.y / len, r.x / len};
}

double angle_of(doc::Vec2 centre, doc::Vec2 p) { return norm_angle(std::atan2(p.y - centre.y, p.x - centre.x)); }

// The corner points of two objects that meet: their intersections.
std::vector<doc::Vec2> corner_points(const TangentObject& a, const TangentObject& b) {
    using L = TangentObject::Line;
    using C = TangentObject::Circle;
    const auto* la = std::get_if<L>(&a.shape);
    const auto* lb = std::get_if<L>(&b.shape);
    const auto* ca = std::get_if<C>(&a.shape);
    const auto* cb = std::get_if<C>(&b.shape);
    std::vector<doc::Vec2> out;
    if (la != nullptr && lb != nullptr) {
        if (const auto hit = geom::line_line_intersection(la->p, la->q, lb->p, lb->q)) out.push_back(hit->point);
    } else if (ca != nullptr && cb != nullptr) {
        out = geom::circle_circle_intersections(ca->c, ca->r, cb->c, cb->r);
    } else {
        const L& line = la != nullptr ? *la : *lb;
        const C& circle = ca != nullptr ? *ca : *cb;
        for (const auto& [p, t] : geom::line_circle_intersections(line.p, line.q, circle.c, circle.r)) out.push_back(p);
    }
    return out;
}

}  // namespace

std::optional<TangentObject> fillet_curve_near(const doc::EntityKind& kind, doc::Vec2 /*pick*/) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        if ((line->b.xy() - line->a.xy()).length() <= 1e-9) return std::nullopt;
        return TangentObject{TangentObject::Line{line->a.xy(), line->b.xy()}};
    }
    if (const auto* circle = doc::get_if<doc::Circle>(&kind))
        return TangentObject{TangentObject::Circle{circle->center.xy(), std::abs(circle->radius)}};
    if (const auto* arc = doc::get_if<doc::Arc>(&kind))
        return TangentObject{TangentObject::Circle{arc->center.xy(), std::abs(arc->radius)}};
    return std::nullopt;
}

TrimOutcome trim_at_tangent(const doc::EntityKind& kind, doc::Vec2 pick, doc::Vec2 t) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        const doc::Vec2 s = line->a.xy();
        const doc::Vec2 e = line->b.xy();
        const bool keep_end = (e - t).dot(pick - t) > (s - t).dot(pick - t);
        const doc::Vec2 d = t - (keep_end ? e : s);
        if (d.length() <= 1e-9) return {};
        const doc::Line out = keep_end ? doc::Line{{t.x, t.y, 0}, {e.x, e.y, 0}} : doc::Line{{s.x, s.y, 0}, {t.x, t.y, 0}};
        return {TrimOutcome::Kind::Changed, out, d * (1.0 / d.length())};
    }
    if (doc::holds_alternative<doc::Circle>(kind)) return {};
    const auto* arc = doc::get_if<doc::Arc>(&kind);
    if (arc == nullptr) return {TrimOutcome::Kind::Unsupported, std::nullopt, {}};
    const doc::Vec2 c = arc->center.xy();
    const double r = std::abs(arc->radius);
    const double s = norm_angle(arc->start);
    const double e = norm_angle(arc->end);
    const double a = angle_of(c, t);
    const double p = angle_of(c, pick);
    const double sweep = norm_angle(e - s);
    const double limit = sweep <= 1e-9 ? kTwoPi + 1e-12 : sweep + 1e-12;
    const doc::Vec2 u = ccw_tangent(c, t);
    const auto from_t = [&] { return TrimOutcome{TrimOutcome::Kind::Changed, doc::Arc{{c.x, c.y, 0}, r, a, e}, -u}; };
    const auto to_t = [&] { return TrimOutcome{TrimOutcome::Kind::Changed, doc::Arc{{c.x, c.y, 0}, r, s, a}, u}; };
    const double dt = norm_angle(a - s);
    if (dt <= limit || kTwoPi - dt < 1e-12) {
        const double dp = norm_angle(p - s);
        const double bound = dt <= 1e-9 ? kTwoPi + 1e-12 : dt + 1e-12;
        return dp > bound && kTwoPi - dp >= 1e-12 ? from_t() : to_t();
    }
    double ge = norm_angle(a - e);
    double gs = norm_angle(s - a);
    if (ge <= 1e-9) ge = kTwoPi;
    if (gs <= 1e-9) gs = kTwoPi;
    return gs < ge ? from_t() : to_t();
}

std::pair<double, double> fillet_arc_angles(doc::Vec2 t1, doc::Vec2 t2, std::optional<doc::Vec2> d1,
                                            std::optional<doc::Vec2> d2, const geom::Circle& circle) {
    const double a1 = angle_of(circle.center, t1);
    const double a2 = angle_of(circle.center, t2);
    bool forward = false;
    if (d1) {
        forward = d1->dot(ccw_tangent(circle.center, t1)) > 0.0;
    } else if (d2) {
        forward = d2->dot(ccw_tangent(circle.center, t2)) < 0.0;
    } else {
        const double sweep = norm_angle(a2 - a1);
        forward = sweep > 1e-9 && sweep <= std::numbers::pi;
    }
    return forward ? std::pair{a1, a2} : std::pair{a2, a1};
}

std::expected<std::optional<doc::Handle>, CommandError> fillet_objects(Session& session, doc::Handle h1, doc::Vec2 p1,
                                                                       doc::Handle h2, doc::Vec2 p2, double radius) {
    DocumentEntry* entry = session.current_document();
    if (entry != nullptr && (entity_locked(session, h1) || entity_locked(session, h2)))
        return std::unexpected(CommandError::plain("The object is on a locked layer."));
    auto first = entity_clone(session, h1);
    if (!first) return std::unexpected(first.error());
    auto second = entity_clone(session, h2);
    if (!second) return std::unexpected(second.error());
    const auto curved = [](const doc::EntityKind& k) {
        return doc::holds_alternative<doc::Ellipse>(k) || doc::holds_alternative<doc::Spline>(k);
    };
    if (curved(first->kind) || curved(second->kind))
        return fillet_geometry(session, h1, p1, h2, p2, radius, *first, *second);
    const auto c1 = fillet_curve_near(first->kind, p1);
    const auto c2 = fillet_curve_near(second->kind, p2);
    if (!c1 || !c2) return std::unexpected(CommandError::plain(kKinds));
    if (h1 == h2) return std::unexpected(CommandError::plain("Cannot fillet an object to itself."));
    doc::Vec2 t1;
    doc::Vec2 t2;
    std::optional<geom::Circle> circle;
    if (radius <= 1e-12) {
        std::optional<doc::Vec2> best;
        double best_sum = std::numeric_limits<double>::infinity();
        for (const doc::Vec2 q : corner_points(*c1, *c2)) {
            const double sum = (q - p1).length() + (q - p2).length();
            if (!best || sum < best_sum) {
                best = q;
                best_sum = sum;
            }
        }
        if (!best) return std::unexpected(CommandError::plain("The objects do not intersect."));
        t1 = t2 = *best;
    } else {
        circle = fillet_arc(*c1, p1, *c2, p2, radius);
        if (!circle) return std::unexpected(CommandError::plain("Radius is too large."));
        t1 = c1->tangent_point(circle->center, circle->radius);
        t2 = c2->tangent_point(circle->center, circle->radius);
    }
    const TrimOutcome o1 = trim_at_tangent(first->kind, p1, t1);
    const TrimOutcome o2 = trim_at_tangent(second->kind, p2, t2);
    const auto direction = [](const TrimOutcome& o) {
        return o.kind == TrimOutcome::Kind::Changed ? std::optional{o.direction} : std::nullopt;
    };
    doc::Document& document = doc::make_mut(entry->model);
    if (auto done = write_outcomes(document, h1, o1, h2, o2); !done) return std::unexpected(done.error());
    if (!circle) return std::optional<doc::Handle>{};
    const auto [start, end] = fillet_arc_angles(t1, t2, direction(o1), direction(o2), *circle);
    return add_beside(session, document, h1, first->common,
                      doc::Arc{{circle->center.x, circle->center.y, 0}, std::abs(circle->radius), start, end});
}

std::expected<void, CommandError> write_outcomes(doc::Document& document, doc::Handle h1, const TrimOutcome& o1,
                                                 doc::Handle h2, const TrimOutcome& o2) {
    for (const auto& [h, o] : {std::pair{h1, &o1}, std::pair{h2, &o2}}) {
        if (o->kind != TrimOutcome::Kind::Changed) continue;
        if (auto done = document.entity_for_edit(h, [&](doc::Entity& e) { e.kind = *o->geometry; }); !done)
            return std::unexpected(CommandError::from_error(done.error()));
    }
    return {};
}

std::expected<std::optional<doc::Handle>, CommandError> add_beside(Session& session, doc::Document& document,
                                                                   doc::Handle beside, doc::Common common,
                                                                   doc::EntityKind kind) {
    const Holder holder = holder_of(document, beside).value_or(Holder{session.target_space(), {}});
    auto added = add_to_holder(document, holder, std::move(common), std::move(kind));
    if (!added) return std::unexpected(added.error());
    return std::optional{*added};
}

std::expected<std::size_t, CommandError> fillet_polyline(Session& session, doc::Handle handle, double radius) {
    DocumentEntry* entry = session.current_document();
    if (entry != nullptr && entity_locked(session, handle))
        return std::unexpected(CommandError::plain("The object is on a locked layer."));
    auto source = entity_clone(session, handle);
    if (!source) return std::unexpected(source.error());
    const auto* pl = doc::get_if<doc::LwPolyline>(&source->kind);
    if (pl == nullptr) return std::unexpected(CommandError::plain("Select a 2D polyline."));
    const std::size_t n = pl->vertices.size();
    if (n < 3) return 0;
    const auto& v = pl->vertices;
    std::vector<double> d(n, 0.0);
    std::vector<double> phi(n, 0.0);
    const auto unit = [](doc::Vec2 w) { return w.length() <= 1e-9 ? doc::Vec2{0, 0} : w * (1.0 / w.length()); };
    const auto test_corner = [&](std::size_t i, std::size_t prev, std::size_t next) {
        if (std::abs(v[prev].bulge) > 1e-12 || std::abs(v[i].bulge) > 1e-12) return;
        const doc::Vec2 a = unit(v[prev].p - v[i].p);
        const doc::Vec2 b = unit(v[next].p - v[i].p);
        if ((a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0)) return;
        const double h = std::acos(std::clamp(a.dot(b), -1.0, 1.0)) / 2.0;
        if (h < 1e-9 || std::abs(std::numbers::pi / 2 - h) < 1e-9) return;
        d[i] = radius > 1e-12 ? radius / std::tan(h) : 0.0;
        phi[i] = std::atan2(a.y * b.x - a.x * b.y, -a.y * b.y - a.x * b.x);
    };
    if (pl->closed) {
        test_corner(0, n - 1, 1);
        for (std::size_t i = 1; i < n; ++i) test_corner(i, i - 1, (i + 1) % n);
    } else {
        for (std::size_t i = 1; i + 1 < n; ++i) test_corner(i, i - 1, i + 1);
    }
    // A side too short for the arcs at both its ends keeps both corners.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        if ((v[next].p - v[k].p).length() + 1e-9 < d[k] + d[next]) d[k] = d[next] = 0.0;
    }
    doc::LwPolyline out = *pl;
    out.vertices.clear();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (d[i] <= 1e-12) {
            out.vertices.push_back(v[i]);
            continue;
        }
        const std::size_t prev = i == 0 ? n - 1 : i - 1;
        const std::size_t next = (i + 1) % n;
        const doc::Vec2 a = unit(v[prev].p - v[i].p);
        const doc::Vec2 b = unit(v[next].p - v[i].p);
        out.vertices.push_back({v[i].p + a * d[i], std::tan(phi[i] / 4.0), v[i].start_width, v[i].end_width});
        out.vertices.push_back({v[i].p + b * d[i], 0.0, v[i].start_width, v[i].end_width});
        ++count;
    }
    doc::Document& document = doc::make_mut(entry->model);
    if (auto done = document.entity_for_edit(handle, [&](doc::Entity& e) { e.kind = out; }); !done)
        return std::unexpected(CommandError::from_error(done.error()));
    return count;
}

std::optional<doc::Handle> handle_value(const nlohmann::json& params, std::string_view key) {
    const nlohmann::json* v = param_value(params, key);
    if (v == nullptr) return std::nullopt;
    if (v->is_string()) {
        if (const auto h = doc::Handle::parse_hex(v->get_ref<const std::string&>())) return doc::Handle{*h};
        return std::nullopt;
    }
    if (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0))
        return doc::Handle{v->get<std::uint64_t>()};
    return std::nullopt;
}

bool trim_param(const nlohmann::json& params) {
    const nlohmann::json* v = param_value(params, "trim");
    return v == nullptr || !v->is_boolean() || v->get<bool>();
}

std::expected<nlohmann::json, CommandError> run_fillet(Session& session, const nlohmann::json& params) {
    const auto invalid = [](std::string message) {
        return std::unexpected(CommandError::invalid_params("fillet", std::move(message)));
    };
    if (!params.is_object() || params.empty()) return invalid("`h1` is required");
    const nlohmann::json* given = param_value(params, "radius");
    const auto radius_now = [&] {
        return given != nullptr && given->is_number() && finite_number(*given) ? *finite_number(*given)
                                                                               : header_number(session, "FILLETRAD");
    };
    if (const nlohmann::json* poly = param_value(params, "polyline"); poly != nullptr && *poly == true) {
        auto handle = handle_value(params, "handle");
        if (!handle) handle = handle_value(params, "h1");
        if (!handle) return invalid("`handle` (polyline) is required");
        if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
        auto count = fillet_polyline(session, *handle, radius_now());
        if (!count) return std::unexpected(count.error());
        return nlohmann::json{{"filleted", *count}};
    }
    const auto h1 = handle_value(params, "h1");
    if (!h1) return invalid("`h1` is required");
    const auto h2 = handle_value(params, "h2");
    if (!h2) return invalid("`h2` is required");
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const double radius = radius_now();
    const doc::Vec2 p1 = point_param(params, "p1").value_or(doc::Vec2{0, 0});
    const doc::Vec2 p2 = point_param(params, "p2").value_or(doc::Vec2{0, 0});
    auto made = fillet_chamfer_objects(session, *h1, p1, *h2, p2, radius, CornerMode::fillet(), trim_param(params));
    if (!made) return std::unexpected(made.error());
    if (!*made) return nlohmann::json{{"arc", nullptr}};
    return nlohmann::json{{"arc", (*made)->to_hex()}};
}

}  // namespace plandrix::engine::cmd::modify::fillet
