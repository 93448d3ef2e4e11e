#include "engine/cmd/modify/fillet_curves.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/document.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/curve_query.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline_edit.hpp"

namespace plandrix::engine::cmd::modify::fillet {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr const char* kKinds =
    "Fillet works on lines, arcs, circles, elliptical arcs and splines (and polylines with the Polyline option).";

doc::Vec2 unit(doc::Vec2 v) {
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : doc::Vec2{0, 0};
}

struct Eval {
    doc::Vec2 point;
    doc::Vec2 derivative;
};

Eval evaluate(const FilletCurve& c, double t) {
    if (const auto* l = std::get_if<FilletCurve::Line>(&c.shape)) return {l->start + (l->end - l->start) * t, l->end - l->start};
    if (const auto* ci = std::get_if<FilletCurve::Circle>(&c.shape))
        return {ci->center + doc::Vec2{std::cos(t), std::sin(t)} * ci->radius,
                doc::Vec2{-std::sin(t), std::cos(t)} * ci->radius};
    if (const auto* e = std::get_if<geom::Ellipse>(&c.shape)) return {e->point_at(t), e->derivative_at(t)};
    const auto& s = std::get<geom::Spline>(c.shape);
    const auto [lo, hi] = geom::nurbs::domain(s);
    return {geom::nurbs::point_at(s, t, lo, hi), geom::nurbs::derivative(s, t)};
}

// The parameter range the seeds cover, and whether t is kept inside it.
std::pair<double, double> seed_range(const FilletCurve& c) {
    if (std::holds_alternative<FilletCurve::Line>(c.shape)) return {-1.0, 2.0};
    if (const auto* s = std::get_if<geom::Spline>(&c.shape)) return geom::nurbs::domain(*s);
    return {0.0, kTwoPi};
}

double nearest_param(const FilletCurve& c, doc::Vec2 p) {
    if (const auto* l = std::get_if<FilletCurve::Line>(&c.shape)) {
        const doc::Vec2 d = l->end - l->start;
        return (p - l->start).dot(d) / d.dot(d);
    }
    if (const auto* s = std::get_if<geom::Spline>(&c.shape)) return spline_nearest_param(*s, p);
    double best = 0.0;
    double best_d = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 360; ++i) {
        const double t = kTwoPi * i / 360.0;
        const double d = (evaluate(c, t).point - p).length();
        if (d < best_d) best_d = d, best = t;
    }
    return best;
}

double clamp_param(const FilletCurve& c, double t) {
    if (const auto* s = std::get_if<geom::Spline>(&c.shape)) {
        const auto [lo, hi] = geom::nurbs::domain(*s);
        return std::clamp(t, lo, hi);
    }
    return t;
}

// The point offset by `side` × radius along the curve's left normal.
doc::Vec2 offset_point(const Eval& e, double side, double radius) {
    const doc::Vec2 n = unit(doc::Vec2{-e.derivative.y, e.derivative.x});
    return e.point + n * (side * radius);
}

}  // namespace

std::optional<FilletCurve> fillet_curve_of(const doc::EntityKind& kind) {
    if (const auto* line = doc::get_if<doc::Line>(&kind)) {
        if ((line->b.xy() - line->a.xy()).length() <= 1e-12) return std::nullopt;
        return FilletCurve{FilletCurve::Line{line->a.xy(), line->b.xy()}};
    }
    if (const auto* c = doc::get_if<doc::Circle>(&kind)) return FilletCurve{FilletCurve::Circle{c->center.xy(), std::abs(c->radius)}};
    if (const auto* a = doc::get_if<doc::Arc>(&kind)) return FilletCurve{FilletCurve::Circle{a->center.xy(), std::abs(a->radius)}};
    if (const auto* e = doc::get_if<doc::Ellipse>(&kind))
        return FilletCurve{geom::Ellipse{e->center.xy(), e->major.xy(), e->ratio, 0.0, kTwoPi}};
    if (const auto* s = doc::get_if<doc::Spline>(&kind)) {
        const std::size_t n = s->control.size();
        if (s->degree < 1 || s->degree > 64 || s->degree >= n || s->knots.size() != n + s->degree + 1) return std::nullopt;
        if (!std::is_sorted(s->knots.begin(), s->knots.end())) return std::nullopt;
        return FilletCurve{*s};
    }
    return std::nullopt;
}

std::vector<FilletCandidate> fillet_curves(const FilletCurve& a, const FilletCurve& b, double radius,
                                           doc::Vec2 hint1, doc::Vec2 hint2) {
    const bool round = radius > 0.0;
    std::vector<double> seeds1{nearest_param(a, hint1)};
    std::vector<double> seeds2{nearest_param(b, hint2)};
    constexpr int kSeeds = 24;
    for (auto [c, seeds] : {std::pair{&a, &seeds1}, std::pair{&b, &seeds2}}) {
        const auto [lo, hi] = seed_range(*c);
        for (int i = 0; i <= kSeeds; ++i) seeds->push_back(lo + (hi - lo) * i / kSeeds);
    }
    std::vector<FilletCandidate> out;
    const std::vector<double> sides = round ? std::vector<double>{1.0, -1.0} : std::vector<double>{0.0};
    for (const double s1 : sides) {
        for (const double s2 : sides) {
            const auto residual = [&](double t1, double t2) {
                return offset_point(evaluate(a, t1), s1, radius) - offset_point(evaluate(b, t2), s2, radius);
            };
            for (const double seed1 : seeds1) {
                for (const double seed2 : seeds2) {
                    double t1 = seed1;
                    double t2 = seed2;
                    doc::Vec2 g = residual(t1, t2);
                    for (int it = 0; it < 40 && g.length() > 1e-11; ++it) {
                        const double h1 = 1e-7 * std::max(1.0, std::abs(t1));
                        const double h2 = 1e-7 * std::max(1.0, std::abs(t2));
                        const doc::Vec2 j1 = (residual(t1 + h1, t2) - residual(t1 - h1, t2)) * (0.5 / h1);
                        const doc::Vec2 j2 = (residual(t1, t2 + h2) - residual(t1, t2 - h2)) * (0.5 / h2);
                        const double det = j1.x * j2.y - j1.y * j2.x;
                        if (std::abs(det) < 1e-300 || !std::isfinite(det)) break;
                        t1 = clamp_param(a, t1 - (g.x * j2.y - g.y * j2.x) / det);
                        t2 = clamp_param(b, t2 - (j1.x * g.y - j1.y * g.x) / det);
                        g = residual(t1, t2);
                    }
                    if (!(g.length() <= 1e-8)) continue;
                    const Eval e1 = evaluate(a, t1);
                    const Eval e2 = evaluate(b, t2);
                    FilletCandidate c{e1.point, e2.point, offset_point(e1, s1, radius), t1, t2};
                    if (!round) c.t2 = c.center = c.t1;
                    const bool seen = std::any_of(out.begin(), out.end(), [&](const FilletCandidate& o) {
                        return (o.t1 - c.t1).length() < 1e-7 && (o.t2 - c.t2).length() < 1e-7 &&
                               (o.center - c.center).length() < 1e-7;
                    });
                    if (!seen) out.push_back(c);
                }
            }
        }
    }
    return out;
}

TrimOutcome fillet_trim_curve(const doc::EntityKind& kind, doc::Vec2 pick, double param, doc::Vec2 point) {
    if (const auto* e = doc::get_if<doc::Ellipse>(&kind)) {
        const double b = norm_angle(e->start);
        const double sweep = norm_angle(e->end - e->start);
        const double raw = e->end - e->start;
        if (!std::isfinite(raw) || std::abs(raw) >= kTwoPi || sweep <= 1e-9 || std::abs(sweep - kTwoPi) <= 1e-9 ||
            std::abs(std::abs(raw) - kTwoPi) <= 1e-9)
            return {};
        const geom::Ellipse shape{e->center.xy(), e->major.xy(), e->ratio, 0.0, kTwoPi};
        const double g = norm_angle(param);
        const doc::Vec2 der = unit(shape.derivative_at(g));
        doc::Ellipse out = *e;
        out.center.z = 0;
        out.major.z = 0;
        const double end = norm_angle(e->end);
        const auto keep_to_g = [&] {
            out.start = b;
            out.end = g;
            return TrimOutcome{TrimOutcome::Kind::Changed, doc::EntityKind{out}, der};
        };
        const auto keep_from_g = [&] {
            out.start = g;
            out.end = end;
            return TrimOutcome{TrimOutcome::Kind::Changed, doc::EntityKind{out}, der * -1.0};
        };
        const double gb = norm_angle(g - b);
        if (gb <= sweep + 1e-12 || kTwoPi - gb < 1e-12) {
            const double a = shape.major.length();
            double o = 0.0;
            if (a >= 1e-9) {
                const doc::Vec2 d = pick - shape.center;
                const doc::Vec2 ux = shape.major * (1.0 / a);
                const doc::Vec2 uy{-ux.y, ux.x};
                o = norm_angle(std::atan2(d.dot(uy) / std::max(a * e->ratio, 1e-9), d.dot(ux) / a));
            }
            const double ob = norm_angle(o - b);
            if (kTwoPi - ob < 1e-12) return keep_to_g();
            return ob <= (gb > 1e-9 ? gb : kTwoPi) + 1e-12 ? keep_to_g() : keep_from_g();
        }
        double l = norm_angle(g - end);
        double m = norm_angle(b - g);
        if (l <= 1e-9) l = kTwoPi;
        if (m <= 1e-9) m = kTwoPi;
        return l <= m ? keep_to_g() : keep_from_g();
    }
    if (const auto* s = doc::get_if<doc::Spline>(&kind)) {
        if (s->closed) return {};
        const double q = spline_nearest_param(*s, pick);
        const bool first = param >= q;
        auto halves = geom::spline::split_at(*s, param);
        if (!halves) return {TrimOutcome::Kind::Unsupported, std::nullopt, {}};
        geom::Spline part = first ? std::move(halves->first) : std::move(halves->second);
        part.fit_opts = s->fit_opts;
        const doc::Vec2 d = unit(geom::nurbs::derivative(*s, param));
        return {TrimOutcome::Kind::Changed, doc::EntityKind{std::move(part)}, first ? d : d * -1.0};
    }
    return trim_at_tangent(kind, pick, point);
}

std::expected<std::optional<doc::Handle>, CommandError> fillet_geometry(Session& session, doc::Handle h1,
                                                                        doc::Vec2 p1, doc::Handle h2, doc::Vec2 p2,
                                                                        double radius, const doc::Entity& first,
                                                                        const doc::Entity& second) {
    if (h1 == h2) return std::unexpected(CommandError::plain("Cannot fillet an object to itself."));
    if (!(radius == 0.0 || (radius > 0.0 && std::isfinite(radius))))
        return std::unexpected(CommandError::plain("The fillet radius must be zero or more."));
    const auto c1 = fillet_curve_of(first.kind);
    const auto c2 = fillet_curve_of(second.kind);
    if (!c1 || !c2) return std::unexpected(CommandError::plain(kKinds));
    const std::vector<FilletCandidate> found = fillet_curves(*c1, *c2, radius, p1, p2);
    const FilletCandidate* best = nullptr;
    double best_score = 0.0;
    for (const FilletCandidate& c : found) {
        const double score = (c.t1 - p1).length() + (c.t2 - p2).length();
        if (!std::isfinite(score)) continue;
        if (best == nullptr || score < best_score) best = &c, best_score = score;
    }
    if (best == nullptr)
        return std::unexpected(CommandError::plain(radius > 0.0 ? "No fillet of that radius fits these objects."
                                                                : "The objects do not intersect."));
    const TrimOutcome o1 = fillet_trim_curve(first.kind, p1, best->param1, best->t1);
    const TrimOutcome o2 = fillet_trim_curve(second.kind, p2, best->param2, best->t2);
    if (o1.kind == TrimOutcome::Kind::Unsupported || o2.kind == TrimOutcome::Kind::Unsupported)
        return std::unexpected(CommandError::plain(kKinds));
    std::optional<doc::Arc> arc;
    if (radius > 0.0) {
        const doc::Vec2 c = best->center;
        const double a1 = norm_angle(std::atan2(best->t1.y - c.y, best->t1.x - c.x));
        const double a2 = norm_angle(std::atan2(best->t2.y - c.y, best->t2.x - c.x));
        bool forward = false;
        if (o1.kind == TrimOutcome::Kind::Changed) {
            const doc::Vec2 r1 = best->t1 - c;
            forward = r1.x * o1.direction.y > r1.y * o1.direction.x;
        } else if (o2.kind == TrimOutcome::Kind::Changed) {
            const doc::Vec2 r2 = best->t2 - c;
            forward = r2.y * o2.direction.x > r2.x * o2.direction.y;
        } else {
            const double delta = norm_angle(a2 - a1);
            forward = delta > 1e-9 && delta <= std::numbers::pi;
        }
        arc = doc::Arc{{c.x, c.y, 0}, std::abs(radius), forward ? a1 : a2, forward ? a2 : a1};
    }
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    doc::Document& document = doc::make_mut(entry->model);
    if (auto done = write_outcomes(document, h1, o1, h2, o2); !done) return std::unexpected(done.error());
    if (!arc) return std::optional<doc::Handle>{};
    return add_beside(session, document, h1, first.common, *arc);
}

}  // namespace plandrix::engine::cmd::modify::fillet
