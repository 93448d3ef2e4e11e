#include "engine/tangent_circle.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "doc/entity_kinds.hpp"
#include "engine/cmd/draw/circle.hpp"
#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/arc.hpp"
#include "geom/intersect.hpp"
#include "geom/segment.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;

// The left unit normal of p→q; zero for a line of length 1e-9 or less.
Vec2 left_normal(Vec2 p, Vec2 q) {
    const Vec2 u = geom::segment_direction(p, q);
    return Vec2{-u.y, u.x};
}

// Distance from v to the infinite line through p and q.
double line_distance(const TangentObject::Line& line, Vec2 v) {
    const Vec2 n = left_normal(line.p, line.q);
    return std::abs(n.dot(v - line.p));
}

// How far a circle (v, r) is from touching the object.
double tangency_miss(const TangentObject& object, Vec2 v, double r) {
    if (const auto* line = std::get_if<TangentObject::Line>(&object.shape)) {
        return std::abs(line_distance(*line, v) - r);
    }
    const auto& circle = std::get<TangentObject::Circle>(object.shape);
    const double d = (v - circle.c).length();
    return std::min(std::abs(d - (circle.r + r)), std::abs(d - std::abs(circle.r - r)));
}

// The curves on which the centre of a circle of radius r touching the object
// lies.
struct Offset {
    bool is_line = false;
    Vec2 a;  // line start, or circle centre
    Vec2 b;  // line end
    double radius = 0.0;
};

std::vector<Offset> offset_for_fillet(const TangentObject& object, double r) {
    if (const auto* line = std::get_if<TangentObject::Line>(&object.shape)) {
        const Vec2 n = left_normal(line->p, line->q) * r;
        return {Offset{true, line->p + n, line->q + n, 0.0}, Offset{true, line->p - n, line->q - n, 0.0}};
    }
    const auto& circle = std::get<TangentObject::Circle>(object.shape);
    std::vector<Offset> out{Offset{false, circle.c, {}, std::abs(circle.r + r)}};
    if (std::abs(circle.r - r) > 1e-9) out.push_back(Offset{false, circle.c, {}, std::abs(circle.r - r)});
    return out;
}

Vec2 project_on_line(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    const double dd = d.dot(d);
    if (!(dd > 1e-18)) return a;
    return a + d * ((p - a).dot(d) / dd);
}

// Candidate centres where two offsets meet, appended in order.
void offset_crossings(const Offset& x, const Offset& y, Vec2 pick_a, Vec2 pick_b, double tolerance,
                      std::vector<Vec2>& out) {
    if (x.is_line && y.is_line) {
        if (auto hit = geom::line_line_intersection(x.a, x.b, y.a, y.b)) {
            out.push_back(hit->point);
            return;
        }
        // Parallel offsets meet only when they are one line: every point of
        // it is a centre, and those opposite the picks are the ones to try.
        const Vec2 n = left_normal(x.a, x.b);
        if (n == Vec2{} || !(std::abs(n.dot(y.a - x.a)) <= tolerance)) return;
        out.push_back(project_on_line(x.a, x.b, pick_a));
        out.push_back(project_on_line(x.a, x.b, pick_b));
        return;
    }
    if (x.is_line || y.is_line) {
        const Offset& line = x.is_line ? x : y;
        const Offset& circle = x.is_line ? y : x;
        for (const auto& [p, t] : geom::line_circle_intersections(line.a, line.b, circle.a, circle.radius)) {
            (void)t;
            out.push_back(p);
        }
        return;
    }
    for (const Vec2& p : geom::circle_circle_intersections(x.a, x.radius, y.a, y.radius)) out.push_back(p);
}

double pick_score(const TangentObject& object, Vec2 pick, Vec2 center, double radius) {
    return (object.tangent_point(center, radius) - pick).length();
}

// The 3×3 system J·x = −f by Cramer's rule; none when the determinant is
// not finite or below 1e-14 in size.
std::optional<std::array<double, 3>> solve3(const std::array<std::array<double, 3>, 3>& j,
                                            const std::array<double, 3>& rhs) {
    const auto det3 = [](const std::array<std::array<double, 3>, 3>& m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double det = det3(j);
    if (!std::isfinite(det) || std::abs(det) < 1e-14) return std::nullopt;
    std::array<double, 3> x{};
    for (std::size_t col = 0; col < 3; ++col) {
        auto m = j;
        for (std::size_t row = 0; row < 3; ++row) m[row][col] = rhs[row];
        x[col] = det3(m) / det;
    }
    return x;
}

struct NewtonStart {
    Vec2 center;
    double radius = 0.0;
};

// Newton's method on the three residuals from one start; the converged
// (centre, radius), or none.
std::optional<NewtonStart> newton(const std::array<const TangencyCondition*, 3>& conditions, NewtonStart start,
                                  double limit) {
    Vec2 v = start.center;
    double r = start.radius;
    for (int step = 0;; ++step) {
        std::array<double, 3> f{};
        double largest = 0.0;
        for (std::size_t i = 0; i < 3; ++i) {
            f[i] = conditions[i]->residual(v, r);
            largest = std::max(largest, std::abs(f[i]));
        }
        if (largest < limit) return NewtonStart{v, r};
        if (step == 60) return std::nullopt;
        std::array<std::array<double, 3>, 3> jacobian{};
        for (std::size_t i = 0; i < 3; ++i) jacobian[i] = conditions[i]->gradient(v);
        const auto delta = solve3(jacobian, {-f[0], -f[1], -f[2]});
        if (!delta) return std::nullopt;
        v = Vec2{v.x + (*delta)[0], v.y + (*delta)[1]};
        r += (*delta)[2];
        if (!v.is_finite() || !std::isfinite(r)) return std::nullopt;
    }
}

}  // namespace

// --- Objects and their tangency conditions ----------------------------------

Vec2 TangentObject::tangent_point(Vec2 center, double radius) const {
    if (const auto* line = std::get_if<Line>(&shape)) {
        const Vec2 d = line->q - line->p;
        const double dd = d.dot(d);
        const double t = dd <= 1e-18 ? 0.0 : (center - line->p).dot(d) / dd;
        return line->p + d * t;
    }
    const auto& circle = std::get<Circle>(shape);
    const Vec2 g = center - circle.c;
    const double len = g.length();
    const Vec2 w = len <= 1e-9 ? Vec2{1.0, 0.0} : g * (1.0 / len);
    const Vec2 near = circle.c + w * circle.r;
    const Vec2 far = circle.c - w * circle.r;
    const double miss_near = std::abs((near - center).length() - radius);
    const double miss_far = std::abs((far - center).length() - radius);
    return miss_far < miss_near ? far : near;
}

double TangencyCondition::residual(Vec2 v, double r) const {
    if (kind == Kind::LineSide) return point.dot(v) + constant + r_coeff * r;
    return (v - point).length() + constant + r_coeff * r;
}

std::array<double, 3> TangencyCondition::gradient(Vec2 v) const {
    if (kind == Kind::LineSide) return {point.x, point.y, r_coeff};
    const Vec2 g = v - point;
    const double len = std::max(g.length(), 1e-12);
    return {g.x / len, g.y / len, r_coeff};
}

std::vector<TangencyCondition> tangency_variants(const TangentObject& object) {
    using Kind = TangencyCondition::Kind;
    if (const auto* line = std::get_if<TangentObject::Line>(&object.shape)) {
        const Vec2 n = left_normal(line->p, line->q);
        const double k = -n.dot(line->p);
        return {TangencyCondition{Kind::LineSide, n, k, -1.0}, TangencyCondition{Kind::LineSide, n, k, 1.0}};
    }
    const auto& c = std::get<TangentObject::Circle>(object.shape);
    return {
        // |V − c| − (R + r): outside each other.
        TangencyCondition{Kind::Circle, c.c, -c.r, -1.0},
        // |V − c| − (R − r): the new circle inside the given one.
        TangencyCondition{Kind::Circle, c.c, -c.r, 1.0},
        // |V − c| + R − r: the given circle inside the new one.
        TangencyCondition{Kind::Circle, c.c, c.r, -1.0},
    };
}

std::optional<TangentObject> tangent_object_of(const doc::EntityKind& kind, Vec2 pick) {
    if (const auto* line = std::get_if<doc::Line>(&kind)) {
        const Vec2 p = line->a.xy();
        const Vec2 q = line->b.xy();
        if (!((q - p).length() > 1e-9)) return std::nullopt;
        return TangentObject{TangentObject::Line{p, q}};
    }
    if (const auto* circle = std::get_if<doc::Circle>(&kind)) {
        return TangentObject{TangentObject::Circle{circle->center.xy(), std::abs(circle->radius)}};
    }
    if (const auto* arc = std::get_if<doc::Arc>(&kind)) {
        return TangentObject{TangentObject::Circle{arc->center.xy(), std::abs(arc->radius)}};
    }
    if (const auto* ray = std::get_if<doc::Ray>(&kind)) {
        return TangentObject{TangentObject::Line{ray->base.xy(), ray->base.xy() + ray->dir.xy()}};
    }
    if (const auto* xline = std::get_if<doc::XLine>(&kind)) {
        return TangentObject{TangentObject::Line{xline->base.xy(), xline->base.xy() + xline->dir.xy()}};
    }
    if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
        std::optional<TangentObject> best;
        double best_distance = std::numeric_limits<double>::infinity();
        for (const geom::Segment& piece : geom::polyline_segments(geom::Polyline{pl->vertices, pl->closed})) {
            double d = 0.0;
            TangentObject object;
            if (const auto* l = std::get_if<geom::Segment::Line>(&piece.shape)) {
                d = geom::segment_point_distance(l->start, l->end, pick);
                object.shape = TangentObject::Line{l->start, l->end};
            } else {
                const auto& a = std::get<geom::Segment::Arc>(piece.shape);
                d = (geom::arc_closest_point(a.circular(), pick) - pick).length();
                object.shape = TangentObject::Circle{a.centre, std::abs(a.radius)};
            }
            if (!best || d < best_distance) {
                best = object;
                best_distance = d;
            }
        }
        return best;
    }
    return std::nullopt;
}

// --- Solvers ------------------------------------------------------------------

std::optional<geom::Circle> fillet_arc(const TangentObject& a, Vec2 pick_a, const TangentObject& b, Vec2 pick_b,
                                       double radius) {
    if (!std::isfinite(radius) || !(radius > 1e-9)) return std::nullopt;
    const double r = radius;
    const double tolerance = std::max(1.0, r) * 1e-6;

    std::vector<Vec2> candidates;
    for (const Offset& x : offset_for_fillet(a, r)) {
        for (const Offset& y : offset_for_fillet(b, r)) offset_crossings(x, y, pick_a, pick_b, tolerance, candidates);
    }

    std::optional<Vec2> best;
    double best_score = 0.0;
    for (const Vec2& v : candidates) {
        if (!v.is_finite()) continue;
        if (tangency_miss(a, v, r) > tolerance || tangency_miss(b, v, r) > tolerance) continue;
        const double score = pick_score(a, pick_a, v, r) + pick_score(b, pick_b, v, r);
        if (!best || score < best_score) {
            best = v;
            best_score = score;
        }
    }
    if (!best) return std::nullopt;
    return geom::Circle{*best, std::abs(radius)};
}

std::optional<geom::Circle> circle_tangent_to_three(const std::array<std::pair<TangentObject, Vec2>, 3>& objects) {
    const Vec2 p1 = objects[0].second;
    const Vec2 p2 = objects[1].second;
    const Vec2 p3 = objects[2].second;
    const Vec2 g{(p1.x + p2.x + p3.x) / 3.0, (p1.y + p2.y + p3.y) / 3.0};
    const double m = ((g - p1).length() + (g - p2).length() + (g - p3).length()) / 3.0;

    std::vector<NewtonStart> seeds{NewtonStart{g, std::max(m, 0.001)}};
    if (auto through = geom::circle_through_3_points(p1, p2, p3)) seeds.push_back({through->center, through->radius});

    const double scale = std::max({m, (p1 - p2).length(), 1e-6});
    const double limit = 1e-11 * scale;
    const double smallest = 1e-9 * scale;
    const double largest = 1e6 * scale;

    const std::vector<TangencyCondition> c1 = tangency_variants(objects[0].first);
    const std::vector<TangencyCondition> c2 = tangency_variants(objects[1].first);
    const std::vector<TangencyCondition> c3 = tangency_variants(objects[2].first);

    std::optional<geom::Circle> best;
    double best_score = 0.0;
    for (const TangencyCondition& a : c1) {
        for (const TangencyCondition& b : c2) {
            for (const TangencyCondition& c : c3) {
                for (const NewtonStart& seed : seeds) {
                    const std::optional<NewtonStart> found = newton({&a, &b, &c}, seed, limit);
                    if (!found || !(found->radius > smallest && found->radius <= largest)) continue;
                    const double r = std::abs(found->radius);
                    double score = 0.0;
                    for (const auto& [object, pick] : objects) score += pick_score(object, pick, found->center, r);
                    if (!best || score < best_score - 1e-12) {
                        best = geom::Circle{found->center, r};
                        best_score = score;
                    }
                }
            }
        }
    }
    return best;
}

std::expected<TangentObject, CommandError> tangent_reference(const Session& session, doc::Handle handle, Vec2 pick) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    std::optional<TangentObject> object;
    if (const std::optional<doc::EntityKind> kind = entity_kind_by_handle(session, handle)) {
        object = tangent_object_of(*kind, pick);
    }
    if (!object) return std::unexpected(CommandError::plain("Select a line, circle, arc or polyline segment."));
    return *object;
}

// --- The command ----------------------------------------------------------------

Prompt TangentCircleCommand::prompt(const Session& session) const {
    static constexpr const char* kTttMessages[3] = {"Specify first point on circle: _tan to",
                                                    "Specify second point on circle: _tan to",
                                                    "Specify third point on circle: _tan to"};
    if (mode_ == Mode::Ttt) return Prompt(kTttMessages[std::min<std::size_t>(picks_.size(), 2)], draw::accept_point());
    if (picks_.empty()) return Prompt("Specify point on object for first tangent of circle", draw::accept_point());
    if (picks_.size() == 1) return Prompt("Specify point on object for second tangent of circle", draw::accept_point());
    return draw::circle_radius_prompt(session, "Specify radius of circle", picks_.back().point);
}

StepResult TangentCircleCommand::step(Session& session, const Input& input) {
    const std::size_t needed = mode_ == Mode::Ttt ? 3 : 2;
    if (picks_.size() < needed) return pick_step(session, input);
    return radius_step(session, input);
}

StepResult TangentCircleCommand::pick_step(Session& session, const Input& input) {
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Cancelled;
    const auto* p = std::get_if<Input::Point>(&input.value);
    if (p == nullptr) return std::unexpected(CommandError::plain("Select an object."));

    const std::optional<doc::Handle> picked = pick_at(session, p->point.x, p->point.y);
    if (!picked) return std::unexpected(CommandError::plain("*Invalid selection*"));
    auto object = tangent_reference(session, *picked, p->point);
    if (!object) return std::unexpected(object.error());
    picks_.push_back(Pick{*object, p->point});

    if (mode_ != Mode::Ttt || picks_.size() < 3) return StepOutcome::Continue;
    const std::optional<geom::Circle> circle = circle_tangent_to_three(
        {std::pair{picks_[0].object, picks_[0].point}, std::pair{picks_[1].object, picks_[1].point},
         std::pair{picks_[2].object, picks_[2].point}});
    if (!circle) {
        // Start again from the first object.
        picks_.clear();
        return std::unexpected(CommandError::plain("Circle does not exist."));
    }
    auto added = session.add_entity(doc::Circle{{circle->center.x, circle->center.y, 0.0}, std::abs(circle->radius)});
    if (!added) {
        // The third object is picked again.
        picks_.pop_back();
        return std::unexpected(added.error());
    }
    return StepOutcome::Done;
}

StepResult TangentCircleCommand::radius_step(Session& session, const Input& input) {
    double radius = 0.0;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        radius = (p->point - picks_.back().point).length();
    } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::optional<double> d = units::parse_distance(t->text);
        if (!d) return std::unexpected(CommandError::plain("Requires numeric distance or second point."));
        radius = *d;
    } else if (std::holds_alternative<Input::Enter>(input.value)) {
        if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
        radius = draw::circle_radius_default(session);
    } else {
        return StepOutcome::Continue;
    }
    if (!(radius > 0.0)) return std::unexpected(CommandError::plain("Value must be positive and nonzero."));

    const std::optional<geom::Circle> circle =
        fillet_arc(picks_[0].object, picks_[0].point, picks_[1].object, picks_[1].point, radius);
    if (!circle) {
        session.message("Circle does not exist.");
        return StepOutcome::Done;
    }
    auto added = draw::add_circle_remembering_radius(session, circle->center, circle->radius);
    if (!added) return std::unexpected(added.error());
    return StepOutcome::Done;
}

}  // namespace plandrix::engine
