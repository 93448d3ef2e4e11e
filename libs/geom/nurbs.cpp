#include "geom/nurbs.hpp"

#include <algorithm>
#include <array>

#include "geom/affine.hpp"

namespace plandrix::geom::nurbs {

namespace {

using Index = std::ptrdiff_t;

// Degrees up to this one evaluate on stack arrays; above, the rows are
// allocated.
constexpr std::size_t kFixedDegree = 10;

// A knot read by the basis scheme: an index below 0 reads the first knot, one
// past the end reads 0.
double basis_knot(std::span<const double> knots, Index i) {
    if (knots.empty()) return 0.0;
    if (i < 0) return knots[0];
    if (static_cast<std::size_t>(i) >= knots.size()) return 0.0;
    return knots[static_cast<std::size_t>(i)];
}

// A knot read by the derivative: any missing index reads `missing`.
double knot_or(std::span<const double> knots, Index i, double missing) {
    if (i < 0 || static_cast<std::size_t>(i) >= knots.size()) return missing;
    return knots[static_cast<std::size_t>(i)];
}

double clamp_into(double t, double lo, double hi) {
    // max then min, so that a reversed interval still gives an answer.
    return std::min(std::max(t, lo), hi);
}

double weight_at(const Spline& s, std::size_t j) { return j < s.weights.size() ? s.weights[j] : 1.0; }

// The degree-p and degree-(p−1) rows of one evaluation, on the stack for
// the usual degrees.
class BasisRows {
public:
    BasisRows(std::size_t span, double t, std::size_t p, std::span<const double> knots) : p_(p) {
        if (p <= kFixedDegree) {
            n_ = fixed_n_;
            nm1_ = fixed_nm1_;
            basis_functions_fixed(span, t, p, knots, n_, nm1_, fixed_left_, fixed_right_);
        } else {
            heap_.assign(4 * (p + 1), 0.0);
            std::span<double> all(heap_);
            n_ = all.subspan(0, p + 1);
            nm1_ = all.subspan(p + 1, p + 1);
            basis_functions_fixed(span, t, p, knots, n_, nm1_, all.subspan(2 * (p + 1), p + 1),
                                  all.subspan(3 * (p + 1), p + 1));
        }
    }
    BasisRows(const BasisRows&) = delete;
    BasisRows& operator=(const BasisRows&) = delete;

    double n(std::size_t i) const { return n_[i]; }
    double nm1(std::size_t i) const { return i < p_ ? nm1_[i] : 0.0; }

private:
    std::size_t p_;
    std::array<double, kFixedDegree + 1> fixed_n_{}, fixed_nm1_{}, fixed_left_{}, fixed_right_{};
    std::vector<double> heap_;
    std::span<double> n_, nm1_;
};

double control_polygon_length(const Spline& s) {
    double len = 0.0;
    for (std::size_t i = 1; i < s.control.size(); ++i) len += (s.control[i] - s.control[i - 1]).length();
    return len;
}

// Uniform parameter i of m steps over [t0, t1]; the last one is t1 itself.
double step_param(double t0, double t1, std::size_t i, std::size_t m) {
    if (i >= m) return m == 0 ? t0 : t1;
    return t0 + static_cast<double>(i) * (t1 - t0) / static_cast<double>(m);
}

// The number of intervals a tessellation spends: 2·sqrt(L / tolerance)
// within [8, 2000], times the degree, at most 4000. A non-finite polygon
// length gives 0.
std::size_t sample_budget(const Spline& s, double tolerance) {
    const double tol = tolerance > 1e-9 ? tolerance : 1e-9;
    const double c = 2.0 * std::sqrt(control_polygon_length(s) / tol);
    if (std::isnan(c)) return 0;
    const auto count = static_cast<std::size_t>(std::min(std::max(c, 8.0), 2000.0));
    return std::min<std::size_t>(count * s.degree, 4000);
}

// The knot span k as [start, end] and whether it is non-degenerate.
struct KnotSpan {
    double start = 0.0;
    double end = 0.0;
    bool proper() const { return start < end; }
};

KnotSpan knot_span(const Spline& s, std::size_t k) {
    return {s.knots[s.degree + k], s.knots[s.degree + k + 1]};
}

std::size_t span_count(const Spline& s) { return s.control.size() - s.degree; }

std::vector<Vec2> uniform_samples(const Spline& s, std::size_t m) {
    const auto [t0, t1] = domain(s);
    std::vector<Vec2> out;
    out.reserve(m + 1);
    for (std::size_t i = 0; i <= m; ++i) out.push_back(point_at(s, step_param(t0, t1, i, m), t0, t1));
    return out;
}

Extents control_box(const Spline& s) {
    Extents box;
    for (const Vec2& p : s.control) box.add(p);
    return box;
}

}  // namespace

// ---- Evaluation ----

bool is_valid(const Spline& s) {
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    if (p < 1 || p > kMaxDegree || p >= n) return false;
    if (s.knots.size() != n + p + 1) return false;
    for (std::size_t i = 1; i < s.knots.size(); ++i)
        if (!(s.knots[i] >= s.knots[i - 1])) return false;  // NaN fails too
    return true;
}

std::pair<double, double> domain(const Spline& s) {
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    return {p < s.knots.size() ? s.knots[p] : 0.0, n < s.knots.size() ? s.knots[n] : 1.0};
}

std::size_t find_span(double t, std::size_t p, std::size_t n, std::span<const double> knots) {
    if (n == 0) return 0;
    auto at = [&](std::size_t i, double missing) { return i < knots.size() ? knots[i] : missing; };
    if (t >= at(n, 1.0)) return n - 1;
    std::size_t low = p;
    std::size_t high = n;
    std::size_t mid = low / 2 + high / 2 + (low % 2 + high % 2) / 2;
    for (int step = 0; step < 200; ++step) {
        if (t < at(mid, 0.0)) {
            high = mid;
        } else if (t >= at(mid + 1, 1.0)) {
            low = mid;
        } else {
            return mid;
        }
        mid = low / 2 + high / 2 + (low % 2 + high % 2) / 2;
    }
    return mid;
}

bool basis_functions_fixed(std::size_t span, double t, std::size_t p, std::span<const double> knots,
                           std::span<double> out_p, std::span<double> out_pm1, std::span<double> left,
                           std::span<double> right) {
    if (out_p.size() <= p || left.size() <= p || right.size() <= p || out_pm1.size() < p) return false;
    const auto sp = static_cast<Index>(span);
    out_p[0] = 1.0;
    for (std::size_t j = 1; j <= p; ++j) {
        if (j == p) std::copy_n(out_p.begin(), p, out_pm1.begin());
        const auto sj = static_cast<Index>(j);
        left[j] = t - basis_knot(knots, sp + 1 - sj);
        right[j] = basis_knot(knots, sp + sj) - t;
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double temp = std::fabs(d) > 1e-300 ? out_p[r] / d : 0.0;
            out_p[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        out_p[j] = saved;
    }
    return true;
}

Vec2 point_at(const Spline& s, double t, double lo, double hi) {
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    if (n == 0 || p > kMaxDegree) return {};
    const double u = clamp_into(t, lo, hi);
    const std::size_t span = find_span(u, p, n, s.knots);
    const BasisRows basis(span, u, p, s.knots);
    const bool rational = !s.weights.empty();
    Vec2 sum;
    double wsum = 0.0;
    for (std::size_t i = 0; i <= p; ++i) {
        const Index j = static_cast<Index>(span) - static_cast<Index>(p) + static_cast<Index>(i);
        if (j < 0 || j >= static_cast<Index>(n)) continue;
        const auto ju = static_cast<std::size_t>(j);
        const double m = rational ? weight_at(s, ju) * basis.n(i) : basis.n(i);
        sum = sum + s.control[ju] * m;
        wsum += m;
    }
    if (std::fabs(wsum) > 1e-300) return {sum.x / wsum, sum.y / wsum};
    return sum;
}

Vec2 derivative(const Spline& s, double t) {
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    if (n == 0 || p > kMaxDegree) return {};
    const auto [t0, t1] = domain(s);
    const double u = std::isfinite(t) ? clamp_into(t, t0, t1) : t0;
    const std::size_t span = find_span(u, p, n, s.knots);
    const BasisRows basis(span, u, p, s.knots);
    const auto sp = static_cast<Index>(span);
    const auto pi = static_cast<Index>(p);
    auto quotient = [](double num, double den) { return std::fabs(den) > 1e-300 ? num / den : 0.0; };
    Vec2 a, da;
    double w = 0.0, dw = 0.0;
    for (std::size_t i = 0; i <= p; ++i) {
        const auto ii = static_cast<Index>(i);
        const Index j = sp - pi + ii;
        if (j < 0 || j >= static_cast<Index>(n)) continue;
        double left_term = 0.0, right_term = 0.0;
        if (i >= 1)
            left_term = quotient(basis.nm1(i - 1),
                                 knot_or(s.knots, sp + ii, 0.0) - knot_or(s.knots, sp + ii - pi, 0.0));
        if (i < p)
            right_term = quotient(basis.nm1(i), knot_or(s.knots, sp + ii + 1, 0.0) -
                                                    knot_or(s.knots, sp + ii - pi + 1, 0.0));
        const double dn = static_cast<double>(p) * (left_term - right_term);
        const auto ju = static_cast<std::size_t>(j);
        const double wj = weight_at(s, ju);
        const Vec2 pj = s.control[ju];
        a = a + pj * (wj * basis.n(i));
        w += wj * basis.n(i);
        da = da + pj * (wj * dn);
        dw += wj * dn;
    }
    if (std::fabs(w) < 1e-300) return {};
    const Vec2 c{a.x / w, a.y / w};
    const Vec2 num = da - c * dw;
    return {num.x / w, num.y / w};
}

Vec2 unit_tangent(const Spline& s, double t) {
    const bool valid = is_valid(s);
    Vec2 d;
    if (valid) {
        d = derivative(s, t);
        if (!d.is_finite()) d = {};
    }
    const double len = d.length();
    if (len > 1e-9) return {d.x / len, d.y / len};

    const auto [t0, t1] = domain(s);
    const double h = (t1 - t0) * 1e-6;
    auto eval = [&](double u) -> Vec2 {
        if (valid) return point_at(s, u, t0, t1);
        return s.control.empty() ? Vec2{} : s.control.front();
    };
    const Vec2 diff = eval(std::min(t + h, t1)) - eval(std::max(t - h, t0));
    const double dl = diff.length();
    if (dl > 1e-9) return {diff.x / dl, diff.y / dl};
    return {};
}

Spline uniform_knots(std::vector<Vec2> points, std::size_t degree) {
    const std::size_t n = points.size();
    const std::size_t limit = n > 2 ? n - 1 : 1;
    const std::size_t p = std::max<std::size_t>(std::min(degree, limit), 1);
    Spline out;
    out.degree = p;
    out.knots.assign(p + 1, 0.0);
    if (n > p + 1) {
        const double segments = static_cast<double>(n - p);
        for (std::size_t j = 1; j < n - p; ++j) out.knots.push_back(static_cast<double>(j) / segments);
    }
    out.knots.insert(out.knots.end(), p + 1, 1.0);
    out.control = std::move(points);
    return out;
}

void transform(Spline& s, const Affine2& map) {
    for (Vec2& p : s.control) p = map.apply(p);
    for (Vec2& p : s.fit) p = map.apply(p);
    for (std::optional<Vec2>* tangent : {&s.fit_opts.start_tangent, &s.fit_opts.end_tangent}) {
        if (!tangent->has_value()) continue;
        const Vec2 image = map.apply_linear(**tangent);
        const double len = image.length();
        const Vec2 unit = len > 1e-9 ? Vec2{image.x / len, image.y / len} : Vec2{};
        // Only a tangent that is a unit vector again survives.
        if (unit.length() > 0.5)
            *tangent = unit;
        else
            tangent->reset();
    }
}

// ---- Sampling and bounds ----

std::vector<Vec2> tessellate(const Spline& s, double tolerance) {
    if (!is_valid(s)) return s.control;
    return uniform_samples(s, sample_budget(s, tolerance));
}

std::vector<Vec2> tessellate_adaptive(const Spline& s, double tolerance) {
    if (!is_valid(s)) return s.control;
    const std::size_t m = sample_budget(s, tolerance);

    struct Weighted {
        KnotSpan span;
        double z = 0.0;
    };
    std::vector<Weighted> spans;
    double total = 0.0;
    for (std::size_t k = 0; k < span_count(s); ++k) {
        const KnotSpan ks = knot_span(s, k);
        if (!ks.proper()) continue;
        const double z = std::cbrt(span_flatness(s, k));
        spans.push_back({ks, z});
        total += z;
    }
    if (spans.empty()) return uniform_samples(s, m);

    const auto [t0, t1] = domain(s);
    const bool spread = total > 0.0 && std::isfinite(total);
    std::vector<Vec2> out;
    out.reserve((spread ? m : 0) + spans.size() + 1);
    double running = 0.0;
    std::size_t mark = 0;
    for (const Weighted& w : spans) {
        std::size_t samples = 1;
        if (spread) {
            running += w.z;
            const auto c = static_cast<std::size_t>(std::min(running / total, 1.0) * static_cast<double>(m));
            samples = c >= mark ? c - mark + 1 : 1;
            mark = std::max(mark, c);
        }
        const double a = w.span.start;
        const double b = w.span.end;
        for (std::size_t v = 0; v < samples; ++v)
            out.push_back(point_at(s, a + static_cast<double>(v) * (b - a) / static_cast<double>(samples), t0, t1));
    }
    out.push_back(point_at(s, t1, t0, t1));
    return out;
}

double span_flatness(const Spline& s, std::size_t k) {
    const std::size_t p = s.degree;
    const std::size_t n = s.control.size();
    if (p >= n || k >= n - p) return 0.0;  // k + p ≥ n, without overflow
    const std::span<const Vec2> window(s.control.data() + k, p + 1);

    if (s.weights.size() > k + p) {
        for (std::size_t i = k; i <= k + p; ++i) {
            if (!(s.weights[i] > 0.0)) {
                double len = 0.0;
                for (std::size_t q = 1; q < window.size(); ++q) len += (window[q] - window[q - 1]).length();
                return len * len;
            }
        }
    }

    const Vec2 a = window.front();
    Vec2 far = a;
    double far_dist = -1.0;
    for (const Vec2& q : window) {
        const double d = (q - a).length();
        if (d >= far_dist) {
            far_dist = d;
            far = q;
        }
    }
    const Vec2 chord = far - a;
    double best = 0.0;
    for (const Vec2& q : window) {
        const double v = std::fabs((q - a).cross(chord));
        if (v > best) best = v;  // a NaN never wins
    }
    return best;
}

Extents sampled_bounds(const Spline& s, double t0, double t1, std::size_t steps) {
    const auto [lo, hi] = domain(s);
    Extents box;
    for (std::size_t i = 0; i <= steps; ++i) box.add(point_at(s, step_param(t0, t1, i, steps), lo, hi));
    return box;
}

Extents bounds(const Spline& s) {
    const Extents control = control_box(s);
    const double diagonal = (control.max - control.min).length();

    if (!is_valid(s)) return control;
    const bool usable = std::ranges::all_of(s.control, [](Vec2 p) { return p.is_finite(); }) &&
                        std::ranges::all_of(s.weights, [](double w) { return std::isfinite(w); });
    const bool positive = std::ranges::all_of(s.weights, [](double w) { return w > 0.0; });
    const bool diagonal_ok = diagonal > 0.0 && std::isfinite(diagonal);
    if (!usable) return control;
    if (positive && (s.degree == 1 || !diagonal_ok)) return control;

    std::vector<KnotSpan> spans;
    for (std::size_t k = 0; k < span_count(s); ++k)
        if (const KnotSpan ks = knot_span(s, k); ks.proper()) spans.push_back(ks);
    const std::size_t j = spans.size();
    const auto [t0, t1] = domain(s);
    if (j == 0) return control;
    if (j > 2000) return positive ? control : sampled_bounds(s, t0, t1, 4000);

    const std::size_t v = std::min<std::size_t>(4000 / j, 8);
    const std::size_t budget = sample_budget(s, 0.001 * diagonal);
    const double width = t1 - t0;
    auto samples_for = [&](const KnotSpan& ks, std::size_t total) {
        const double share = std::floor((ks.end - ks.start) / width * static_cast<double>(total));
        return std::min(std::max(static_cast<std::size_t>(share), v), std::size_t{4000});
    };
    std::size_t planned = 0;
    for (const KnotSpan& ks : spans) planned += samples_for(ks, budget);
    const std::size_t spend = planned <= 4000 ? budget : 4000 - j * v;

    Extents box;
    for (const KnotSpan& ks : spans) {
        const std::size_t count = samples_for(ks, spend);
        const double len = ks.end - ks.start;
        for (std::size_t i = 0; i < count; ++i)
            box.add(point_at(s, ks.start + static_cast<double>(i) * len / static_cast<double>(count), t0, t1));
    }
    box.add(point_at(s, t1, t0, t1));
    return box;
}

// ---- Arc length ----

Vec2 finite_derivative(const Spline& s, double t) {
    const Vec2 d = derivative(s, t);
    return d.is_finite() ? d : Vec2{};
}

double segment_length(const Spline& s, double a, double b, DerivativeForm form) {
    auto speed = [&](double t) { return form == DerivativeForm::Finite ? finite_derivative(s, t) : derivative(s, t); };
    const double whole = gauss5(speed, a, b);
    return adaptive_gauss(speed, a, b, whole, 10);
}

std::vector<std::pair<double, double>> quarter_spans(std::span<const double> knots, double lo, double hi) {
    std::vector<double> breaks{lo};
    auto add = [&](double b) {
        if (std::fabs(b - breaks.back()) > 1e-15) breaks.push_back(b);
    };
    for (const double k : knots)
        if (lo < k && k < hi) add(k);
    add(hi);

    std::vector<std::pair<double, double>> out;
    out.reserve(4 * (breaks.size() - 1));
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        const double b0 = breaks[i - 1];
        const double step = breaks[i] - b0;
        for (int q = 0; q < 4; ++q) out.emplace_back(b0 + step * q * 0.25, b0 + step * (q + 1) * 0.25);
    }
    return out;
}

double length_between(const Spline& s, double a, double b) {
    if (!is_valid(s) || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
    const auto [t0, t1] = domain(s);
    const double lo = clamp_into(std::min(a, b), t0, t1);
    const double hi = clamp_into(std::max(a, b), t0, t1);
    double sum = 0.0;
    for (const auto& [x, y] : quarter_spans(s.knots, lo, hi)) sum += segment_length(s, x, y, DerivativeForm::Plain);
    return sum;
}

std::optional<double> length(const Spline& s) {
    const auto [t0, t1] = domain(s);
    const double len = length_between(s, t0, t1);
    if (!std::isfinite(len)) return std::nullopt;
    return len;
}

double param_at_distance(const Spline& s, double t, double distance) {
    const auto [t0, t1] = domain(s);
    if (!is_valid(s)) return std::isfinite(t) ? t : t0;
    const double start = std::isfinite(t) ? clamp_into(t, t0, t1) : t0;
    if (distance == 0.0 || !std::isfinite(distance)) return start;

    const bool forward = distance > 0.0;
    auto intervals = forward ? quarter_spans(s.knots, start, t1) : quarter_spans(s.knots, t0, start);
    if (!forward) std::ranges::reverse(intervals);

    const double target = std::fabs(distance);
    double walked = 0.0;
    for (const auto& [a, b] : intervals) {
        const double len = segment_length(s, a, b, DerivativeForm::Finite);
        if (!(len > 0.0 && target <= walked + len)) {
            walked += len;
            continue;
        }
        const double anchor = forward ? a : b;
        const double rest = target - walked;
        double near = anchor;
        double far = forward ? b : a;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (near + far);
            const double l = segment_length(s, std::min(anchor, mid), std::max(anchor, mid), DerivativeForm::Finite);
            if (l < rest)
                near = mid;
            else
                far = mid;
        }
        return 0.5 * (near + far);
    }
    return forward ? t1 : t0;
}

}  // namespace plandrix::geom::nurbs
