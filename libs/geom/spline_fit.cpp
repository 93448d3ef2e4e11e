#include "geom/spline_fit.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "geom/banded.hpp"
#include "geom/nurbs.hpp"
#include "geom/spline.hpp"

namespace plandrix::geom::spline_fit {

namespace {

// Points closer than this are the same point.
constexpr double kSamePoint = 1e-12;
// Knot values this close match.
constexpr double kKnotMatch = 1e-6;
// Least squares is tried below this many points.
constexpr std::size_t kMaxApproxPoints = 301;
// Interpolation (open or periodic) is solved up to this many points.
constexpr std::size_t kMaxSolvePoints = 4096;
// The kink path is taken up to this many input points.
constexpr std::size_t kMaxKinkPoints = 20000;

// The UTF-8 forms of the Unicode White_Space characters. (This library
// stands below the document library and cannot use its text helpers.)
constexpr std::string_view kWhiteSpace[] = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

std::string_view trim_white_space(std::string_view s) {
    for (bool cut = true; cut;) {
        cut = false;
        for (std::string_view w : kWhiteSpace) {
            if (s.starts_with(w)) {
                s.remove_prefix(w.size());
                cut = true;
            }
            if (s.ends_with(w)) {
                s.remove_suffix(w.size());
                cut = true;
            }
        }
    }
    return s;
}

bool same_point(Vec2 a, Vec2 b) { return (a - b).length() <= kSamePoint; }

double polyline_length(std::span<const Vec2> points) {
    double len = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) len += (points[i] - points[i - 1]).length();
    return len;
}

Vec2 unit_or_zero(Vec2 v) {
    const double len = v.length();
    return len > 1e-9 ? Vec2{v.x / len, v.y / len} : Vec2{};
}

bool knots_match(std::span<const double> a, std::span<const double> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) < kKnotMatch)) return false;
    return true;
}

// A fitted curve: no weights, default fit options.
Spline make_curve(std::size_t degree, std::vector<double> knots, std::vector<Vec2> control,
                  std::span<const Vec2> fit, bool closed) {
    Spline s;
    s.degree = degree;
    s.knots = std::move(knots);
    s.control = std::move(control);
    s.fit.assign(fit.begin(), fit.end());
    s.closed = closed;
    return s;
}

// Whether every point lies within the tolerance of the candidate at its
// parameter (the candidate's first control point stands in for an invalid
// curve).
bool within_tolerance(const Spline& candidate, std::span<const Vec2> points, std::span<const double> params,
                      double tolerance) {
    const bool valid = nurbs::is_valid(candidate);
    const auto [t0, t1] = nurbs::domain(candidate);
    const Vec2 stand_in = candidate.control.empty() ? Vec2{} : candidate.control.front();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec2 on_curve = valid ? nurbs::point_at(candidate, params[i], t0, t1) : stand_in;
        if (!((points[i] - on_curve).length() <= tolerance)) return false;
    }
    return true;
}

using Matrix = std::vector<std::vector<double>>;

// The two coordinate systems A·x = rx and A·y = ry; none when either solve
// fails or a solved point is not finite.
std::optional<std::vector<Vec2>> solve_points(Matrix a, std::vector<double> rx, std::vector<double> ry) {
    auto x = spline::solve_banded(a, std::move(rx));
    if (!x) return std::nullopt;
    auto y = spline::solve_banded(std::move(a), std::move(ry));
    if (!y) return std::nullopt;
    std::vector<Vec2> out(x->size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = {(*x)[i], (*y)[i]};
        if (!out[i].is_finite()) return std::nullopt;
    }
    return out;
}

// The search over control-point counts lo..hi shared by open and closed
// least squares: bisection towards the fewest that meets the tolerance.
template <class Attempt>
std::optional<Spline> least_squares_search(std::size_t lo, std::size_t hi, Attempt&& attempt) {
    std::optional<Spline> best;
    while (lo <= hi) {
        const std::size_t count = (lo + hi) / 2;
        if (auto curve = attempt(count)) {
            best = std::move(curve);
            hi = count - 1;
        } else {
            lo = count + 1;
        }
    }
    return best;
}

// The end data of an open fit: the points, their parameters and the end
// derivatives asked for.
struct OpenProblem {
    std::span<const Vec2> q;
    std::vector<double> u;
    std::optional<Vec2> d0;
    std::optional<Vec2> d1;
};

// One cubic least-squares attempt with n control points.
std::optional<Spline> open_attempt(const OpenProblem& pb, std::size_t n, double tolerance) {
    const std::size_t m = pb.q.size();
    std::vector<double> knots = approximation_knots(pb.u, n, 3);

    std::vector<std::optional<Vec2>> fixed(n);
    fixed[0] = pb.q.front();
    fixed[n - 1] = pb.q.back();
    if (pb.d0) {
        const double a = knots.size() > 4 ? knots[4] : 1.0;
        fixed[1] = pb.q.front() + *pb.d0 * (a / 3.0);
    }
    if (pb.d1) {
        const double b = n - 1 < knots.size() ? knots[n - 1] : 0.0;
        fixed[n - 2] = pb.q.back() - *pb.d1 * ((1.0 - b) / 3.0);
    }
    // Position of each free entry among the unknowns.
    std::vector<std::size_t> slot(n, n);
    std::size_t free_count = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!fixed[i]) slot[i] = free_count++;

    std::vector<Vec2> control(n);
    if (free_count > 0) {
        Matrix a(free_count, std::vector<double>(free_count, 0.0));
        std::vector<double> rx(free_count, 0.0), ry(free_count, 0.0);
        for (std::size_t i = 1; i + 1 < m; ++i) {
            const std::size_t s = nurbs::find_span(pb.u[i], 3, n, knots);
            const std::vector<double> basis = spline::basis_functions(s, pb.u[i], 3, knots);
            std::vector<std::pair<std::size_t, double>> row;  // (control index, basis value)
            for (std::size_t j = 0; j <= 3; ++j) {
                if (s + j < 3 || s + j - 3 >= n) continue;
                row.emplace_back(s + j - 3, basis[j]);
            }
            Vec2 e = pb.q[i];
            for (const auto& [k, v] : row)
                if (fixed[k]) e = e - *fixed[k] * v;
            for (const auto& [ka, va] : row) {
                if (fixed[ka] || va == 0.0) continue;
                rx[slot[ka]] += va * e.x;
                ry[slot[ka]] += va * e.y;
                for (const auto& [kb, vb] : row)
                    if (!fixed[kb]) a[slot[ka]][slot[kb]] += va * vb;
            }
        }
        auto solved = solve_points(std::move(a), std::move(rx), std::move(ry));
        if (!solved) return std::nullopt;
        for (std::size_t i = 0; i < n; ++i)
            if (!fixed[i]) control[i] = (*solved)[slot[i]];
    }
    for (std::size_t i = 0; i < n; ++i)
        if (fixed[i]) control[i] = *fixed[i];

    Spline candidate = make_curve(3, std::move(knots), std::move(control), pb.q, false);
    if (!within_tolerance(candidate, pb.q, pb.u, tolerance)) return std::nullopt;
    return candidate;
}

// The global interpolation through every point, with the end derivatives
// as extra rows.
std::optional<Spline> open_interpolation(const OpenProblem& pb) {
    const std::size_t m = pb.q.size();
    auto [p, knots] = averaged_knots(pb.u, pb.d0.has_value(), pb.d1.has_value());
    if (knots.size() < p + 1) return std::nullopt;
    const std::size_t k = knots.size() - (p + 1);
    if (k < m + (pb.d0 ? 1 : 0) + (pb.d1 ? 1 : 0) || k < 2) return std::nullopt;

    Matrix a(k, std::vector<double>(k, 0.0));
    std::vector<double> rx(k, 0.0), ry(k, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t s = nurbs::find_span(pb.u[i], p, k, knots);
        const std::vector<double> basis = spline::basis_functions(s, pb.u[i], p, knots);
        for (std::size_t j = 0; j <= p; ++j)
            if (s + j >= p && s + j - p < k) a[i][s + j - p] += basis[j];
        rx[i] = pb.q[i].x;
        ry[i] = pb.q[i].y;
    }
    std::size_t row = m;
    if (pb.d0) {
        const double c0 = static_cast<double>(p) / (p + 1 < knots.size() ? std::max(knots[p + 1], 1e-12) : 1.0);
        a[row][0] -= c0;
        a[row][1] += c0;
        rx[row] = pb.d0->x;
        ry[row] = pb.d0->y;
        ++row;
    }
    if (pb.d1) {
        const double last = k - 1 < knots.size() ? knots[k - 1] : 0.0;
        const double c1 = static_cast<double>(p) / std::max(1.0 - last, 1e-12);
        a[row][k - 2] -= c1;
        a[row][k - 1] += c1;
        rx[row] = pb.d1->x;
        ry[row] = pb.d1->y;
    }
    auto control = solve_points(std::move(a), std::move(rx), std::move(ry));
    if (!control) return std::nullopt;
    return make_curve(p, std::move(knots), std::move(*control), pb.q, false);
}

// The stored control list of a periodic cubic: the r distinct points, then
// the first three again.
std::vector<Vec2> wrap_periodic(std::vector<Vec2> distinct) {
    for (std::size_t i = 0; i < 3; ++i) distinct.push_back(distinct[i % distinct.size()]);
    return distinct;
}

// Adds the four basis values at parameter t to row `row` of a periodic
// system with r distinct control points, columns wrapped modulo r.
void add_periodic_row(std::vector<double>& row, double t, std::size_t r, std::span<const double> knots) {
    const std::size_t s = nurbs::find_span(t, 3, r + 3, knots);
    const std::vector<double> basis = spline::basis_functions(s, t, 3, knots);
    for (std::size_t j = 0; j <= 3; ++j)
        if (s + j >= 3) row[(s + j - 3) % r] += basis[j];
}

// One periodic least-squares attempt with r distinct control points.
std::optional<Spline> closed_attempt(std::span<const Vec2> q, std::span<const double> u, std::size_t r,
                                     double tolerance) {
    const std::size_t m = q.size();
    std::vector<double> base(r + 1);
    for (std::size_t j = 0; j <= r; ++j) {
        const double t = static_cast<double>(j) * static_cast<double>(m) / static_cast<double>(r);
        const auto i = std::min(static_cast<std::size_t>(std::floor(t)), m - 1);
        const double a = t - static_cast<double>(i);
        base[j] = (1.0 - a) * u[i] + a * u[i + 1];
    }
    for (std::size_t j = 1; j <= r; ++j)
        if (base[j] - base[j - 1] <= 1e-12) return std::nullopt;
    std::vector<double> knots = periodic_knots(base, r, 3);

    Matrix a(r, std::vector<double>(r, 0.0));
    std::vector<double> rx(r, 0.0), ry(r, 0.0);
    std::vector<double> row(r);
    for (std::size_t i = 0; i < m; ++i) {
        std::ranges::fill(row, 0.0);
        add_periodic_row(row, u[i], r, knots);
        for (std::size_t ca = 0; ca < r; ++ca) {
            if (row[ca] == 0.0) continue;
            rx[ca] += row[ca] * q[i].x;
            ry[ca] += row[ca] * q[i].y;
            for (std::size_t cb = 0; cb < r; ++cb) a[ca][cb] += row[ca] * row[cb];
        }
    }
    auto solved = solve_points(std::move(a), std::move(rx), std::move(ry));
    if (!solved) return std::nullopt;
    Spline candidate = make_curve(3, std::move(knots), wrap_periodic(std::move(*solved)), q, true);
    if (!within_tolerance(candidate, q, u.first(m), tolerance)) return std::nullopt;
    return candidate;
}

// The periodic cubic through every point of the loop.
std::optional<Spline> periodic_interpolation(std::span<const Vec2> q, std::span<const double> u) {
    const std::size_t m = q.size();
    std::vector<double> knots = periodic_knots(u, m, 3);
    Matrix a(m, std::vector<double>(m, 0.0));
    std::vector<double> rx(m), ry(m);
    for (std::size_t i = 0; i < m; ++i) {
        add_periodic_row(a[i], u[i], m, knots);
        rx[i] = q[i].x;
        ry[i] = q[i].y;
    }
    auto solved = solve_points(std::move(a), std::move(rx), std::move(ry));
    if (!solved) return std::nullopt;
    return make_curve(3, std::move(knots), wrap_periodic(std::move(*solved)), q, true);
}

// A single Bézier segment of degree below 3 raised to a cubic over the same
// domain; none for anything else of a degree other than 3.
std::optional<Spline> as_cubic(Spline s) {
    if (s.degree == 3) return s;
    if (s.degree > 3 || s.control.size() != s.degree + 1) return std::nullopt;
    const auto [a, b] = nurbs::domain(s);
    for (std::size_t q = s.degree; q < 3; ++q) {
        std::vector<Vec2> raised(q + 2);
        raised[0] = s.control[0];
        for (std::size_t j = 1; j <= q; ++j) {
            const double f = static_cast<double>(j) / static_cast<double>(q + 1);
            raised[j] = s.control[j - 1] * f + s.control[j] * (1.0 - f);
        }
        raised[q + 1] = s.control[q];
        s.control = std::move(raised);
    }
    s.degree = 3;
    s.knots = {a, a, a, a, b, b, b, b};
    return s;
}

}  // namespace

// ---- Parameters and knot vectors ----

std::optional<KnotParam> parse_knot_param(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    std::string t(trimmed);
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (t == "c" || t == "0" || t == "chord") return KnotParam::Chord;
    if (t == "s" || t == "1" || t == "sqrt" || t == "square root" || t == "squareroot" || t == "centripetal")
        return KnotParam::SqrtChord;
    if (t == "u" || t == "2" || t == "uniform") return KnotParam::Uniform;
    return std::nullopt;
}

FitOptions normalize_options(const FitOptions& options) {
    FitOptions out;
    out.knots = options.knots;
    auto clean = [](const std::optional<Vec2>& t) -> std::optional<Vec2> {
        if (!t || !t->is_finite() || !(t->length() > 1e-12)) return std::nullopt;
        return unit_or_zero(*t);
    };
    out.start_tangent = clean(options.start_tangent);
    out.end_tangent = clean(options.end_tangent);
    out.tolerance = std::isfinite(options.tolerance) ? std::max(options.tolerance, 0.0) : 0.0;
    return out;
}

std::vector<double> parameters(std::span<const Vec2> points, KnotParam knot_param, bool closed) {
    const std::size_t count = points.size();
    const std::size_t n = closed ? count + 1 : count;
    if (n == 0) return {};
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        const double d = (points[i % count] - points[i - 1]).length();
        double step = 1.0;
        if (knot_param == KnotParam::Chord) step = std::fmax(d, 1e-12);
        if (knot_param == KnotParam::SqrtChord) step = std::fmax(std::sqrt(d), 1e-12);
        u[i] = u[i - 1] + step;
    }
    const double total = std::max(u.back(), 1e-300);
    for (double& v : u) v /= total;
    return u;
}

DegreeKnots averaged_knots(std::span<const double> params, bool start_tangent, bool end_tangent) {
    const std::size_t k = params.size() + (start_tangent ? 1 : 0) + (end_tangent ? 1 : 0);
    const std::size_t p = std::min<std::size_t>(k > 2 ? k - 1 : 1, 3);
    std::vector<double> ext;
    if (!params.empty()) {
        if (start_tangent) ext.push_back(params.front());
        ext.insert(ext.end(), params.begin(), params.end());
        if (end_tangent) ext.push_back(params.back());
    }
    DegreeKnots out;
    out.degree = p;
    out.knots.assign(p + 1, 0.0);
    for (std::size_t j = 1; j + p + 1 <= k && j + p - 1 < ext.size(); ++j) {
        double sum = 0.0;
        for (std::size_t i = j; i < j + p; ++i) sum += ext[i];
        out.knots.push_back(sum / static_cast<double>(p));
    }
    out.knots.insert(out.knots.end(), p + 1, 1.0);
    return out;
}

std::vector<double> approximation_knots(std::span<const double> params, std::size_t n, std::size_t p) {
    const std::size_t m = params.size();
    std::vector<double> knots(p + 1, 0.0);
    const double d = static_cast<double>(m) / static_cast<double>(n > p ? n - p : 1);
    auto u = [&](std::ptrdiff_t i, double missing) {
        return i >= 0 && static_cast<std::size_t>(i) < m ? params[static_cast<std::size_t>(i)] : missing;
    };
    for (std::size_t j = 1; j + p + 1 <= n; ++j) {
        const double t = static_cast<double>(j) * d;
        const double top = static_cast<double>(std::max<std::size_t>(m, 2) - 1);
        const double i = std::clamp(std::floor(t), 1.0, top);
        const double a = t - i;
        const auto ii = static_cast<std::ptrdiff_t>(i);
        knots.push_back((1.0 - a) * u(ii - 1, 0.0) + a * u(ii, 1.0));
    }
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

std::vector<double> periodic_knots(std::span<const double> params, std::size_t m, std::size_t p) {
    const auto period = static_cast<std::ptrdiff_t>(std::max<std::size_t>(m, 1));
    const auto pp = static_cast<std::ptrdiff_t>(p);
    std::vector<double> knots;
    knots.reserve(static_cast<std::size_t>(period + 2 * pp + 1));
    for (std::ptrdiff_t k = 0; k <= period + 2 * pp; ++k) {
        const std::ptrdiff_t j = k - pp;
        std::ptrdiff_t q = j / period;
        std::ptrdiff_t r = j % period;
        if (r < 0) {
            r += period;
            --q;
        }
        const double ur = static_cast<std::size_t>(r) < params.size() ? params[static_cast<std::size_t>(r)] : 0.0;
        knots.push_back(static_cast<double>(q) + ur);
    }
    return knots;
}

KnotParam infer_knot_param(const Spline& s) {
    const std::span<const Vec2> fit = s.fit;
    if (fit.size() < 3) return s.fit_opts.knots;
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    const std::size_t kc = s.knots.size();
    if (p >= kc || n >= kc) return KnotParam::Chord;
    const double span = s.knots[n] - s.knots[p];
    if (!std::isfinite(span) || span <= 1e-300) return KnotParam::Chord;
    std::vector<double> v(kc);
    for (std::size_t i = 0; i < kc; ++i) v[i] = (s.knots[i] - s.knots[p]) / span;

    for (const KnotParam candidate : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        if (s.closed) {
            std::size_t m = fit.size();
            if (m > 3 && same_point(fit.front(), fit.back())) --m;
            const std::vector<double> loop = parameters(fit.first(m), candidate, true);
            if (knots_match(periodic_knots(loop, m, p), v)) return candidate;
        }
        const std::vector<double> params = parameters(fit, candidate, s.closed);
        if (!s.closed) {
            const auto avg = averaged_knots(params, s.fit_opts.start_tangent.has_value(),
                                            s.fit_opts.end_tangent.has_value());
            if (knots_match(avg.knots, v)) return candidate;
            if (p < n && n < params.size() && knots_match(approximation_knots(params, n, p), v)) return candidate;
        }
        if (params.size() >= 3) {
            // Every interior parameter is itself a knot.
            std::size_t cursor = 0;
            bool all = true;
            for (std::size_t i = 1; i + 1 < params.size() && all; ++i) {
                const double t = params[i];
                while (cursor < v.size() && t - v[cursor] >= kKnotMatch) ++cursor;
                all = cursor < v.size() && v[cursor] - t < kKnotMatch;
            }
            if (all) return candidate;
        }
    }
    return KnotParam::Chord;
}

// ---- Open fitting ----

Spline fit_open(std::span<const Vec2> points, const FitOptions& options) {
    const std::size_t m = points.size();
    const bool start = options.start_tangent.has_value();
    const bool end = options.end_tangent.has_value();
    if (m <= 1) {
        // Not a valid curve: callers that need one check.
        return make_curve(1, {0.0, 0.0, 1.0, 1.0}, {points.begin(), points.end()}, points, false);
    }
    if (m == 2 && !start && !end) {
        Spline line = nurbs::uniform_knots({points.begin(), points.end()}, 1);
        line.fit.assign(points.begin(), points.end());
        return line;
    }

    OpenProblem pb{points, parameters(points, options.knots, false), std::nullopt, std::nullopt};
    const double total = std::max(polyline_length(points), 1e-12);
    if (start) pb.d0 = *options.start_tangent * total;
    if (end) pb.d1 = *options.end_tangent * total;

    if (options.tolerance > 0.0 && m < kMaxApproxPoints) {
        auto best = least_squares_search(4, m - 1, [&](std::size_t n) { return open_attempt(pb, n, options.tolerance); });
        if (best) return std::move(*best);
    }
    if (m > kMaxSolvePoints) return control_polygon_spline(points);
    if (auto curve = open_interpolation(pb)) return std::move(*curve);
    return control_polygon_spline(points);
}

Spline control_polygon_spline(std::span<const Vec2> points) {
    const std::size_t m = points.size();
    Spline s = nurbs::uniform_knots({points.begin(), points.end()}, m > 1 ? std::min<std::size_t>(m - 1, 3) : 1);
    s.fit.assign(points.begin(), points.end());
    return s;
}

// ---- Closed fitting ----

Spline fit_closed(std::span<const Vec2> points, KnotParam knot_param, double tolerance) {
    std::size_t m = points.size();
    if (m >= 4 && same_point(points.back(), points.front())) --m;
    const std::span<const Vec2> q = points.first(m);
    if (m < 3 || m > kMaxSolvePoints) return fit_closed_fallback(knot_param, q);

    const std::vector<double> u = parameters(q, knot_param, true);
    if (tolerance > 0.0 && m < kMaxApproxPoints) {
        auto best = least_squares_search(4, m - 1, [&](std::size_t r) { return closed_attempt(q, u, r, tolerance); });
        if (best) return std::move(*best);
    }
    if (auto curve = periodic_interpolation(q, u)) return std::move(*curve);
    return fit_closed_fallback(knot_param, q);
}

Spline fit_closed_fallback(KnotParam knot_param, std::span<const Vec2> points) {
    std::vector<Vec2> wrapped(points.begin(), points.end());
    if (!wrapped.empty()) wrapped.push_back(wrapped.front());
    FitOptions options;
    options.knots = knot_param;
    Spline s = fit_open(wrapped, options);
    s.fit.assign(points.begin(), points.end());
    s.closed = true;
    return s;
}

// ---- The fit entry ----

DedupedPoints dedup_fit_points(std::span<const Vec2> points, bool closed) {
    DedupedPoints out;
    for (const Vec2& p : points) {
        if (!out.points.empty() && same_point(p, out.points.back())) {
            out.kinks.back() = true;
            continue;
        }
        out.points.push_back(p);
        out.kinks.push_back(false);
    }
    if (closed && out.points.size() >= 4 && same_point(out.points.back(), out.points.front())) {
        const bool kink = out.kinks.back();
        out.points.pop_back();
        out.kinks.pop_back();
        if (kink) out.kinks.front() = true;
    }
    return out;
}

std::vector<double> section_lengths(std::span<const std::vector<Vec2>> sections) {
    std::vector<double> out;
    out.reserve(sections.size());
    for (const auto& section : sections) out.push_back(std::fmax(polyline_length(section), 1e-12));
    return out;
}

std::optional<Spline> fit_with_kinks(std::span<const Vec2> points, bool closed, const FitOptions& options) {
    auto [q, kink] = dedup_fit_points(points, closed);
    if (q.size() < 2) return std::nullopt;
    if (closed) {
        const auto first = std::ranges::find(kink, true);
        if (first == kink.end()) return std::nullopt;
        const auto f = first - kink.begin();
        std::rotate(q.begin(), q.begin() + f, q.end());
        std::rotate(kink.begin(), kink.begin() + f, kink.end());
        q.push_back(q.front());
        kink.push_back(true);
    } else if (std::find(kink.begin() + 1, kink.end() - 1, true) == kink.end() - 1) {
        return std::nullopt;
    }

    const std::size_t last = q.size() - 1;
    std::vector<std::vector<Vec2>> sections;
    for (std::size_t s = 0; s < last;) {
        std::size_t e = s + 1;
        while (e < last && !kink[e]) ++e;
        sections.emplace_back(q.begin() + static_cast<std::ptrdiff_t>(s), q.begin() + static_cast<std::ptrdiff_t>(e) + 1);
        s = e;
    }

    std::vector<Spline> curves;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        FitOptions section_options;
        section_options.knots = options.knots;
        section_options.tolerance = options.tolerance;
        if (!closed && i == 0) section_options.start_tangent = options.start_tangent;
        if (!closed && i + 1 == sections.size()) section_options.end_tangent = options.end_tangent;
        auto cubic = as_cubic(fit_open(sections[i], section_options));
        if (!cubic) return std::nullopt;
        curves.push_back(std::move(*cubic));
    }

    const std::vector<double> lengths = section_lengths(sections);
    double total = 0.0;
    for (const double l : lengths) total += l;
    total = std::max(total, 1e-300);

    std::vector<double> knots;
    std::vector<Vec2> control;
    double offset = 0.0;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const Spline& c = curves[i];
        const std::size_t n = c.control.size();
        const double a = c.knots.size() > 3 ? c.knots[3] : 0.0;
        const double b = n < c.knots.size() ? c.knots[n] : 1.0;
        const double share = lengths[i] / total;
        const double scale = share / std::max(b - a, 1e-300);
        const std::size_t from = i == 0 ? 0 : 4;
        const std::size_t to = i + 1 == curves.size() ? c.knots.size() : c.knots.size() - 1;
        for (std::size_t k = from; k < to; ++k) knots.push_back((c.knots[k] - a) * scale + offset);
        control.insert(control.end(), c.control.begin() + (i == 0 ? 0 : 1), c.control.end());
        offset += share;
    }
    Spline joined = make_curve(3, std::move(knots), std::move(control), points, closed);
    if (!nurbs::is_valid(joined)) return std::nullopt;
    return joined;
}

Spline fit(std::span<const Vec2> points, bool closed, const FitOptions& options) {
    const FitOptions cleaned = normalize_options(options);
    std::optional<Spline> curve;
    if (points.size() <= kMaxKinkPoints) curve = fit_with_kinks(points, closed, cleaned);
    if (!curve) {
        const std::vector<Vec2> distinct = dedup_fit_points(points, false).points;
        if (closed) {
            curve = fit_closed(distinct, cleaned.knots, cleaned.tolerance);
        } else {
            curve = fit_open(distinct, cleaned);
            if (distinct.size() < points.size()) curve->fit.assign(points.begin(), points.end());
        }
    }
    curve->fit_opts = cleaned;
    if (closed) {
        curve->fit_opts.start_tangent.reset();
        curve->fit_opts.end_tangent.reset();
    }
    return std::move(*curve);
}

}  // namespace plandrix::geom::spline_fit
