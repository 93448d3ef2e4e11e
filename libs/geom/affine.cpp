#include "geom/affine.hpp"

#include <algorithm>
#include <cmath>

namespace plandrix::geom {

Affine2 rotation_about(Vec2 p, double angle) {
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    return {cs, sn, -sn, cs, p.x - (cs * p.x - sn * p.y), p.y - (sn * p.x + cs * p.y)};
}

Affine2 mirror_about_line(Vec2 p1, Vec2 p2) {
    const Vec2 v = p2 - p1;
    const double len = v.length();
    if (!(len > 1e-9)) return Affine2::identity();
    const Vec2 u = v * (1.0 / len);
    const double l = u.x * u.x - u.y * u.y;
    const double h = 2.0 * u.x * u.y;
    return {l, h, h, -l, p1.x - (l * p1.x + h * p1.y), p1.y - (h * p1.x - l * p1.y)};
}

SimilarityTest is_similarity(double a, double b, double c, double d) {
    const double s1 = std::hypot(a, b);
    const double s2 = std::hypot(c, d);
    // A NaN second column leaves s1 as the reference length; the comparisons
    // below then fail on their own.
    const double g = std::isnan(s2) ? s1 : std::max(s1, s2);
    const double h = 1e-9 * g;
    const bool similar = std::abs(s1 - s2) <= h && std::abs(a * c + b * d) <= g * h && s1 > 0.0;
    return {similar, s1};
}

namespace {

// v / |v| when the length exceeds 1e-9, else the zero vector.
Vec3 unit_or_zero(Vec3 v) {
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : Vec3{};
}

}  // namespace

OcsMatrix ocs_axes(Vec3 extrusion) {
    const OcsMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Vec3 n = unit_or_zero(extrusion);
    if (n == Vec3{}) return identity;
    if (std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && n.z > 0.0) return identity;
    // The arbitrary-axis rule: near the z axis the x axis comes from world y,
    // elsewhere from world z.
    constexpr double kNearZ = 1.0 / 64.0;
    const Vec3 world = std::abs(n.x) < kNearZ && std::abs(n.y) < kNearZ ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    const Vec3 ax = unit_or_zero(world.cross(n));
    const Vec3 ay = unit_or_zero(n.cross(ax));
    return {ax.x, ay.x, n.x, 0,  //
            ax.y, ay.y, n.y, 0,  //
            ax.z, ay.z, n.z, 0,  //
            0,    0,    0,   1};
}

Extents points_run_bounds(std::span<const RunSample> samples, std::size_t first, std::size_t count) {
    Extents box;
    if (first >= samples.size()) return box;
    const std::size_t n = std::min(count, samples.size() - first);
    for (const RunSample& s : samples.subspan(first, n)) box.add(s.point);
    return box;
}

}  // namespace plandrix::geom
