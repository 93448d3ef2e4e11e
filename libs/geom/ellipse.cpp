#include "geom/ellipse.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/circle.hpp"
#include "geom/nurbs.hpp"

namespace plandrix::geom {

Vec2 Ellipse::point_at(double t) const { return center + major * std::cos(t) + minor() * std::sin(t); }

Vec2 Ellipse::derivative_at(double t) const { return major * -std::sin(t) + minor() * std::cos(t); }

void ellipse_points(const Ellipse& ellipse, double tolerance, std::vector<Vec2>& out) {
    const double sweep = ccw_sweep(ellipse.start, ellipse.end);
    const std::size_t n = chord_count(ellipse.major.length(), sweep, tolerance, 8);
    out.reserve(out.size() + n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
        out.push_back(ellipse.point_at(ellipse.start + static_cast<double>(i) * sweep / static_cast<double>(n)));
    }
}

Ellipse transform_ellipse(const Ellipse& ellipse, const Affine2& transform) {
    const Vec2 u = transform.apply_linear(ellipse.major);
    const Vec2 v = transform.apply_linear(ellipse.minor());
    // The parameter at which |U cos t + V sin t| is largest becomes the new
    // major axis; Q is the image direction a quarter turn later.
    const double theta0 = 0.5 * std::atan2(2.0 * u.dot(v), u.dot(u) - v.dot(v));
    const double cs = std::cos(theta0);
    const double sn = std::sin(theta0);
    const Vec2 p = u * cs + v * sn;
    const Vec2 q = v * cs - u * sn;
    const double p_len = p.length();
    const double ratio = p_len == 0.0 ? 1.0 : std::min(q.length() / p_len, 1.0);

    Ellipse out{transform.apply(ellipse.center), p, ratio, 0.0, kTwoPi};
    const double s = normalize_angle(ellipse.end - ellipse.start);
    const bool full = !std::isfinite(s) || s <= 1e-9 || std::abs(s - kTwoPi) < 1e-9;
    if (full) return out;
    if (p.cross(q) >= 0.0 || std::isnan(p.cross(q))) {
        out.start = normalize_angle(ellipse.start - theta0);
        out.end = normalize_angle(ellipse.end - theta0);
    } else {
        // A mirror reverses the parameter direction: old t becomes θ0 − t, so
        // the arc's ends swap to keep it counter-clockwise.
        out.start = normalize_angle(theta0 - ellipse.end);
        out.end = normalize_angle(theta0 - ellipse.start);
    }
    return out;
}

Extents ellipse_bounds(const Ellipse& ellipse) {
    Extents box;
    box.add(ellipse.point_at(ellipse.start));
    box.add(ellipse.point_at(ellipse.end));
    const Vec2 minor = ellipse.minor();
    const double tx = std::atan2(minor.x, ellipse.major.x);
    const double ty = std::atan2(minor.y, ellipse.major.y);
    const double s = normalize_angle(ellipse.end - ellipse.start);
    const double limit = s <= 1e-9 ? kTwoPi + 1e-12 : s + 1e-12;
    for (const double theta : {tx, tx + std::numbers::pi, ty, ty + std::numbers::pi}) {
        const double o = normalize_angle(theta - ellipse.start);
        if (o <= limit || kTwoPi - o < 1e-12) box.add(ellipse.point_at(theta));
    }
    return box;
}

Vec2 ellipse_closest_point(const Ellipse& ellipse, Vec2 p) {
    std::vector<Vec2> pts;
    ellipse_points(ellipse, 0.001 * ellipse.major.length(), pts);
    if (pts.empty()) return ellipse.center;
    if (pts.size() == 1) return pts.front();
    Vec2 best = segment_closest_point(pts[0], pts[1], p);
    double best_dist = (p - best).length();
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        const Vec2 q = segment_closest_point(pts[i], pts[i + 1], p);
        const double dist = (p - q).length();
        if (dist < best_dist) {
            best = q;
            best_dist = dist;
        }
    }
    return best;
}

double ellipse_angle_of_point(const Ellipse& ellipse, Vec2 p) {
    const double a = ellipse.major.length();
    if (!(a >= 1e-9)) return 0.0;
    const Vec2 u = ellipse.major * (1.0 / a);
    const Vec2 g = p - ellipse.center;
    const double x = u.dot(g) / a;
    const double y = u.cross(g) / std::max(ellipse.ratio * a, 1e-9);
    return normalize_angle(std::atan2(y, x));
}

namespace {

// Integration intervals for a parameter span: 128 per full turn, 1 to 512.
std::size_t interval_count(double span) {
    const double n = std::ceil(span / kTwoPi * 128.0);
    if (!(n >= 1.0)) return 1;
    return n >= 512.0 ? 512 : static_cast<std::size_t>(n);
}

// ∫ |E'(t)| dt over [a, b] in n equal intervals, each a five-point Gauss rule
// refined by adaptive halving.
double speed_integral(const Ellipse& ellipse, double a, double b, std::size_t n) {
    const auto speed = [&ellipse](double t) { return ellipse.derivative_at(t); };
    const double h = (b - a) / static_cast<double>(n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double lo = a + static_cast<double>(i) * h;
        const double hi = a + static_cast<double>(i + 1) * h;
        sum += nurbs::adaptive_gauss(speed, lo, hi, nurbs::gauss5(speed, lo, hi), 10);
    }
    return sum;
}

}  // namespace

double ellipse_arc_length(const Ellipse& ellipse) {
    if (!std::isfinite(ellipse.start)) return 0.0;
    const double sweep = ccw_sweep(ellipse.start, ellipse.end);
    const double len = speed_integral(ellipse, ellipse.start, ellipse.start + sweep, interval_count(sweep));
    return std::isfinite(len) ? len : 0.0;
}

std::optional<double> ellipse_param_at_length(const Ellipse& ellipse, double t0, double length) {
    double perimeter = speed_integral(ellipse, 0.0, kTwoPi, 128);
    if (!std::isfinite(perimeter)) perimeter = 0.0;
    if (!std::isfinite(t0) || !std::isfinite(length) || std::abs(length) >= perimeter || perimeter <= 1e-9) {
        return std::nullopt;
    }
    const bool forward = length >= 0.0;
    const double target = std::abs(length);
    // Length walked over a parameter distance u from t0 in the walking direction.
    const auto walked = [&](double u) {
        if (!(u > 0.0) || !std::isfinite(u)) return 0.0;
        const double a = forward ? t0 : t0 - u;
        const double b = forward ? t0 + u : t0;
        if (!std::isfinite(a)) return 0.0;
        const double len = speed_integral(ellipse, a, b, interval_count(u));
        return std::isfinite(len) ? len : 0.0;
    };
    double lo = 0.0;
    double hi = kTwoPi;
    for (int step = 0; step < 80; ++step) {
        const double mid = (lo + hi) / 2.0;
        if (walked(mid) < target) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const double u = (lo + hi) / 2.0;
    return forward ? t0 + u : t0 - u;
}

}  // namespace plandrix::geom
