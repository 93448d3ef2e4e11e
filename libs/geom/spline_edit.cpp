#include "geom/spline_edit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace plandrix::geom {

namespace {

constexpr double kKnotTol = 1e-12;

std::pair<double, double> knot_domain(const Spline& s) {
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    const double lo = p < s.knots.size() ? s.knots[p] : 0.0;
    const double hi = n < s.knots.size() ? s.knots[n] : 1.0;
    return {lo, hi};
}

std::vector<spline::HomogeneousPoint> weighted(const Spline& s) {
    std::vector<spline::HomogeneousPoint> out;
    out.reserve(s.control.size());
    for (std::size_t i = 0; i < s.control.size(); ++i) {
        const double w = i < s.weights.size() ? s.weights[i] : 1.0;
        out.push_back({s.control[i].x * w, s.control[i].y * w, w});
    }
    return out;
}

std::size_t multiplicity(const std::vector<double>& knots, double t) {
    return static_cast<std::size_t>(
        std::ranges::count_if(knots, [t](double k) { return std::fabs(k - t) <= kKnotTol; }));
}

double polygon_length(const std::vector<spline::HomogeneousPoint>& pts) {
    double len = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Vec2 a = pts[i - 1].to_point();
        const Vec2 b = pts[i].to_point();
        len += std::hypot(b.x - a.x, b.y - a.y);
    }
    return len;
}

}  // namespace

Spline line_to_nurbs(Vec2 a, Vec2 b, std::size_t degree) {
    const std::size_t q = degree == 0 ? 1 : std::min<std::size_t>(degree, 25);
    Spline s;
    s.degree = q;
    for (std::size_t i = 0; i <= q; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(q);
        s.control.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
    }
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(len) || len <= kKnotTol) len = 1.0;
    s.knots.assign(q + 1, 0.0);
    s.knots.insert(s.knots.end(), q + 1, len);
    return s;
}

std::optional<Spline> arc_to_nurbs(Vec2 c, Vec2 u, Vec2 v, double theta0, double delta) {
    if (!c.is_finite() || !u.is_finite() || !v.is_finite() || !std::isfinite(theta0) || !std::isfinite(delta))
        return std::nullopt;
    if (std::fabs(delta) > 6.283185308179586 || std::fabs(delta) < 1e-12) return std::nullopt;
    if (std::fabs(u.x * v.y - u.y * v.x) < 1e-300) return std::nullopt;
    const auto spans = static_cast<std::size_t>(
        std::clamp(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9), 1.0, 4.0));
    const double step = delta / static_cast<double>(spans);
    const double h = step / 2;
    const double w = std::cos(h);
    const auto on = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
    Spline s;
    s.degree = 2;
    s.control.push_back(on(theta0));
    s.weights.push_back(1.0);
    for (std::size_t i = 0; i < spans; ++i) {
        const double ti = theta0 + static_cast<double>(i) * step;
        s.control.push_back(w == 0.0 ? c : c + (u * std::cos(ti + h) + v * std::sin(ti + h)) * (1.0 / w));
        s.weights.push_back(w);
        s.control.push_back(on(ti + step));
        s.weights.push_back(1.0);
    }
    const double len = std::max((u.length() + v.length()) * std::fabs(step) / 2, 1e-9);
    std::vector<double> breaks;
    for (std::size_t i = 0; i <= spans; ++i) breaks.push_back(static_cast<double>(i) * len);
    s.knots = nurbs::bezier_knots(breaks, 2);
    if (s.control.size() <= 2 || s.knots.size() != s.control.size() + 3 || !std::ranges::is_sorted(s.knots))
        return std::nullopt;
    return s;
}

}  // namespace plandrix::geom

namespace plandrix::geom::nurbs {

std::vector<double> bezier_knots(const std::vector<double>& breakpoints, std::size_t p) {
    std::vector<double> knots;
    if (breakpoints.empty()) return knots;
    if (breakpoints.size() == 1) return std::vector<double>(p + 1, breakpoints.front());
    for (std::size_t i = 0; i < breakpoints.size(); ++i) {
        const bool end = i == 0 || i + 1 == breakpoints.size();
        knots.insert(knots.end(), end ? p + 1 : p, breakpoints[i]);
    }
    return knots;
}

}  // namespace plandrix::geom::nurbs

namespace plandrix::geom::spline {

Spline from_homogeneous(std::size_t degree, std::vector<double> knots, const std::vector<HomogeneousPoint>& points,
                        bool rational) {
    Spline s;
    s.degree = degree;
    s.knots = std::move(knots);
    for (const HomogeneousPoint& p : points) {
        s.control.push_back(p.to_point());
        if (rational) s.weights.push_back(p.w);
    }
    return s;
}

std::optional<Spline> insert_knot(const Spline& s, double t) {
    if (!nurbs::is_valid(s) || s.control.size() >= 50000 || !std::isfinite(t)) return std::nullopt;
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    const auto [lo, hi] = knot_domain(s);
    const double u = std::min(std::max(t, lo), hi);
    std::size_t k = p;
    for (std::size_t i = p; i <= n - 1; ++i) {
        if (s.knots[i] <= u) k = i;
    }
    const std::vector<HomogeneousPoint> pw = weighted(s);
    std::vector<HomogeneousPoint> q(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        if (i + p <= k) {
            q[i] = pw[i];
        } else if (i > k) {
            q[i] = pw[i - 1];
        } else {
            const double den = s.knots[i + p] - s.knots[i];
            const double a = std::fabs(den) < 1e-300 ? 0.0 : (u - s.knots[i]) / den;
            q[i] = {a * pw[i].x + (1 - a) * pw[i - 1].x, a * pw[i].y + (1 - a) * pw[i - 1].y,
                    a * pw[i].w + (1 - a) * pw[i - 1].w};
        }
    }
    std::vector<double> knots = s.knots;
    knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(k + 1), u);
    return from_homogeneous(p, std::move(knots), q, !s.weights.empty());
}

std::optional<std::pair<Spline, Spline>> split_raw(const Spline& s, double t) {
    Spline c = s;
    c.fit.clear();
    if (c.knots.empty()) return std::nullopt;
    const std::size_t p = c.degree;
    for (int inserted = 0; multiplicity(c.knots, t) < p && inserted < 64; ++inserted) {
        std::optional<Spline> more = insert_knot(c, t);
        if (!more) return std::nullopt;
        more->fit_opts = c.fit_opts;
        c = std::move(*more);
    }
    if (multiplicity(c.knots, t) != p) return std::nullopt;
    const auto first = std::ranges::find_if(c.knots, [t](double k) { return std::fabs(k - t) <= kKnotTol; });
    const std::size_t k = static_cast<std::size_t>(first - c.knots.begin());
    const bool rational = !c.weights.empty();
    if (k == 0 || c.control.size() < k || (rational && c.weights.size() < k)) return std::nullopt;
    if (c.knots.size() < k + p) return std::nullopt;
    Spline left;
    left.degree = p;
    left.knots.assign(c.knots.begin(), c.knots.begin() + static_cast<std::ptrdiff_t>(k));
    left.knots.insert(left.knots.end(), p + 1, t);
    left.control.assign(c.control.begin(), c.control.begin() + static_cast<std::ptrdiff_t>(k));
    if (rational) left.weights.assign(c.weights.begin(), c.weights.begin() + static_cast<std::ptrdiff_t>(k));
    Spline right;
    right.degree = p;
    right.knots.assign(p + 1, t);
    right.knots.insert(right.knots.end(), c.knots.begin() + static_cast<std::ptrdiff_t>(k + p), c.knots.end());
    right.control.assign(c.control.begin() + static_cast<std::ptrdiff_t>(k - 1), c.control.end());
    if (rational) right.weights.assign(c.weights.begin() + static_cast<std::ptrdiff_t>(k - 1), c.weights.end());
    return std::pair{std::move(left), std::move(right)};
}

std::optional<std::pair<Spline, Spline>> split_at(const Spline& s, double t) {
    const auto [lo, hi] = knot_domain(s);
    if (!(t > lo + kKnotTol && t < hi - kKnotTol)) return std::nullopt;
    auto halves = split_raw(s, t);
    if (!halves || !nurbs::is_valid(halves->first) || !nurbs::is_valid(halves->second)) return std::nullopt;
    return halves;
}

std::optional<Spline> split(const Spline& s, double a, double b) {
    const auto [dlo, dhi] = knot_domain(s);
    const double lo = dlo + kKnotTol;
    const double hi = dhi - kKnotTol;
    Spline current = s;
    current.fit.clear();
    current.closed = false;
    if (b < hi) {
        auto halves = split_at(current, b);
        if (!halves) return std::nullopt;
        current = std::move(halves->first);
    }
    if (a > lo) {
        auto halves = split_at(current, a);
        if (!halves) return std::nullopt;
        current = std::move(halves->second);
    }
    return current;
}

std::optional<Spline> clamp(const Spline& s) {
    if (!nurbs::is_valid(s)) return std::nullopt;
    Spline c = s;
    c.fit.clear();
    c.fit_opts = FitOptions{};
    const std::size_t p = s.degree;
    const auto [start, end] = knot_domain(s);
    const bool start_clamped =
        std::all_of(c.knots.begin(), c.knots.begin() + static_cast<std::ptrdiff_t>(p + 1),
                    [start](double k) { return std::fabs(k - start) <= kKnotTol; });
    if (!start_clamped) {
        auto halves = split_raw(c, start);
        if (!halves) return std::nullopt;
        c = std::move(halves->second);
    }
    const std::size_t n = c.control.size();
    const bool end_clamped =
        n <= c.knots.size() && std::all_of(c.knots.begin() + static_cast<std::ptrdiff_t>(n), c.knots.end(),
                                           [end](double k) { return std::fabs(k - end) <= kKnotTol; });
    if (!end_clamped) {
        auto halves = split_raw(c, end);
        if (!halves) return std::nullopt;
        c = std::move(halves->first);
    }
    c.closed = s.closed;
    if (!nurbs::is_valid(c)) return std::nullopt;
    return c;
}

std::optional<Spline> elevate_degree(const Spline& s, std::size_t target) {
    const std::size_t p = s.degree;
    if (target < p || target > 25) return std::nullopt;
    if (target == p) return clamp(s);
    std::optional<Spline> c = clamp(s);
    if (!c) return std::nullopt;
    const auto [u, v] = knot_domain(*c);
    std::vector<double> breaks;
    for (const double k : c->knots) {
        if (k > u + kKnotTol && k < v - kKnotTol && (breaks.empty() || std::fabs(k - breaks.back()) > kKnotTol))
            breaks.push_back(k);
    }
    const std::size_t segments = breaks.size() + 1;
    if (p * segments >= 10000) return std::nullopt;
    for (const double x : breaks) {
        for (int inserted = 0; multiplicity(c->knots, x) < p && inserted <= 26; ++inserted) {
            std::optional<Spline> more = insert_knot(*c, x);
            if (!more) return std::nullopt;
            c = std::move(more);
        }
    }
    const std::vector<HomogeneousPoint> pts = weighted(*c);
    if (pts.size() != p * segments + 1) return std::nullopt;
    std::vector<HomogeneousPoint> out;
    for (std::size_t seg = 0; seg < segments; ++seg) {
        std::vector<HomogeneousPoint> cur(pts.begin() + static_cast<std::ptrdiff_t>(seg * p),
                                          pts.begin() + static_cast<std::ptrdiff_t>(seg * p + p + 1));
        for (std::size_t m = p; m < target; ++m) {
            std::vector<HomogeneousPoint> next(m + 2);
            for (std::size_t i = 0; i <= m + 1; ++i) {
                const double f = static_cast<double>(i) / static_cast<double>(m + 1);
                const HomogeneousPoint before = i == 0 ? HomogeneousPoint{0, 0, 0} : cur[i - 1];
                const HomogeneousPoint here = i == m + 1 ? HomogeneousPoint{0, 0, 0} : cur[i];
                next[i] = {f * before.x + (1 - f) * here.x, f * before.y + (1 - f) * here.y,
                           f * before.w + (1 - f) * here.w};
            }
            cur = std::move(next);
        }
        out.insert(out.end(), cur.begin() + (seg == 0 ? 0 : 1), cur.end());
    }
    std::vector<double> bps{u};
    bps.insert(bps.end(), breaks.begin(), breaks.end());
    bps.push_back(v);
    Spline r = from_homogeneous(target, nurbs::bezier_knots(bps, target), out, !s.weights.empty());
    r.closed = s.closed;
    if (!nurbs::is_valid(r)) return std::nullopt;
    return r;
}

std::optional<Spline> join(const Spline& first, const Spline& second) {
    const std::size_t r = std::max(first.degree, second.degree);
    std::optional<Spline> f = elevate_degree(first, r);
    std::optional<Spline> g = elevate_degree(second, r);
    if (!f || !g) return std::nullopt;
    const std::vector<HomogeneousPoint> a = weighted(*f);
    const std::vector<HomogeneousPoint> b = weighted(*g);
    if (a.empty() || b.empty()) return std::nullopt;
    const double ratio = std::fabs(b.front().w) > 1e-300 ? a.back().w / b.front().w : 1.0;
    if (a.size() + b.size() > 20000 || !std::isfinite(ratio) || !(ratio > 0.0)) return std::nullopt;
    const auto [h, gend] = knot_domain(*f);
    const auto [w0, w1] = knot_domain(*g);
    const double lf = a.size() < 2 ? 1e-9 : std::max(polygon_length(a), 1e-9);
    const double ls = a.size() < 2 ? 0.0 : polygon_length(b);
    const double len = (gend - h) / lf * ls;
    double scale = 1.0;
    if (len > 1e-12 && std::isfinite(len)) scale = w1 - w0 > 1e-300 ? len / (w1 - w0) : 1.0;
    if (f->knots.empty() || g->knots.size() < r + 1) return std::nullopt;
    std::vector<double> knots(f->knots.begin(), f->knots.end() - 1);
    for (std::size_t i = r + 1; i < g->knots.size(); ++i) knots.push_back(gend + (g->knots[i] - w0) * scale);
    const Vec2 ea = a.back().to_point();
    const Vec2 sb = b.front().to_point();
    constexpr double kHalfMax = std::numeric_limits<double>::max() / 2;
    const auto mid = [kHalfMax](double x, double y) {
        if (std::fabs(x) > kHalfMax || std::fabs(y) > kHalfMax) return x / 2 + y / 2;
        return (x + y) / 2;
    };
    const Vec2 m{mid(ea.x, sb.x), mid(ea.y, sb.y)};
    std::vector<HomogeneousPoint> pts(a.begin(), a.end());
    const double wa = a.back().w;
    pts.back() = {m.x * wa, m.y * wa, wa};
    for (std::size_t i = 1; i < b.size(); ++i) pts.push_back({b[i].x * ratio, b[i].y * ratio, b[i].w * ratio});
    Spline joined = from_homogeneous(r, std::move(knots), pts, !f->weights.empty() || !g->weights.empty());
    if (!nurbs::is_valid(joined)) return std::nullopt;
    if (!std::ranges::all_of(joined.control, [](Vec2 p) { return p.is_finite(); })) return std::nullopt;
    return joined;
}

std::optional<Spline> extend_tangent(const Spline& s, bool at_end, double distance) {
    if (!std::isfinite(distance) || !(distance > 0.0) || s.closed) return std::nullopt;
    std::optional<Spline> c = clamp(s);
    if (!c) return std::nullopt;
    const auto [lo, hi] = knot_domain(*c);
    const double t = at_end ? hi : lo;
    const Vec2 p = nurbs::point_at(*c, t, lo, hi);
    Vec2 dir = nurbs::unit_tangent(*c, t);
    if (!at_end) dir = -dir;
    if (dir.x == 0.0 && dir.y == 0.0) return std::nullopt;
    const Vec2 q = p + dir * distance;
    if (at_end) return join(*c, line_to_nurbs(p, q, c->degree));
    return join(line_to_nurbs(q, p, c->degree), *c);
}

Spline reverse(const Spline& s) {
    Spline r = s;
    if (!s.knots.empty()) {
        const double sum = s.knots.front() + s.knots.back();
        r.knots.clear();
        for (auto it = s.knots.rbegin(); it != s.knots.rend(); ++it) r.knots.push_back(sum - *it);
    }
    std::ranges::reverse(r.control);
    std::ranges::reverse(r.weights);
    std::ranges::reverse(r.fit);
    r.fit_opts.start_tangent.reset();
    r.fit_opts.end_tangent.reset();
    if (s.fit_opts.end_tangent) r.fit_opts.start_tangent = -*s.fit_opts.end_tangent;
    if (s.fit_opts.start_tangent) r.fit_opts.end_tangent = -*s.fit_opts.start_tangent;
    return r;
}

}  // namespace plandrix::geom::spline
