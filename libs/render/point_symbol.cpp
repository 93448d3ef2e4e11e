#include "render/point_symbol.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plandrix::render {

using doc::Vec2;

std::size_t circle_segments(double r, double t) {
    if (!(r > 1e-9)) return 1;
    const double half = std::acos(std::clamp(1.0 - std::min(r, t) / r, -1.0, 1.0));
    if (!(2.0 * half > 1e-6)) return 4096;
    const double n = std::ceil(2.0 * std::numbers::pi / (2.0 * half));
    return static_cast<std::size_t>(std::clamp(n, 1.0, 4096.0));
}

PointSymbol point_symbol(int mode, double size, double x, double y, double rotation, double chord_tolerance) {
    PointSymbol out;
    const int base = mode & 31;
    const double h = size * 0.5;
    if (!(std::isfinite(h) && h > 0.0)) {
        out.dot = base != 1;
        return out;
    }
    if (!std::isfinite(rotation)) rotation = 0.0;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const Vec2 p{x, y};
    const auto at = [&](double u, double v) { return Vec2{p.x + u * c - v * s, p.y + u * s + v * c}; };
    switch (base) {
        case 1: break;
        case 2:
            out.polylines.push_back({at(-h, 0), at(h, 0)});
            out.polylines.push_back({at(0, -h), at(0, h)});
            break;
        case 3:
            out.polylines.push_back({at(-h, -h), at(h, h)});
            out.polylines.push_back({at(-h, h), at(h, -h)});
            break;
        case 4: out.polylines.push_back({p, at(0, h)}); break;
        default: out.dot = true; break;
    }
    if (mode & 32) {
        const double t = std::max({chord_tolerance, 1e-4 * h, 1e-6 * h});
        const std::size_t n = circle_segments(h, t);
        std::vector<Vec2> circle;
        circle.reserve(n + 1);
        for (std::size_t j = 0; j <= n; ++j) {
            const double th = static_cast<double>(j) * 2.0 * std::numbers::pi / static_cast<double>(n);
            circle.push_back({p.x + h * std::cos(th), p.y + h * std::sin(th)});
        }
        out.polylines.push_back(std::move(circle));
    }
    if (mode & 64) out.polylines.push_back({at(-h, -h), at(h, -h), at(h, h), at(-h, h), at(-h, -h)});
    return out;
}

}  // namespace plandrix::render
