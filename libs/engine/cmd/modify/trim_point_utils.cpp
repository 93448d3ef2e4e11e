#include "engine/cmd/modify/trim_point_utils.hpp"

namespace plandrix::engine::cmd::modify {

std::vector<double> positive_numbers(const nlohmann::json& array, std::size_t n) {
    std::vector<double> out;
    if (!array.is_array()) return out;
    for (std::size_t i = 0; i < array.size() && i < n; ++i) {
        const nlohmann::json& v = array[i];
        if (!v.is_number()) continue;
        const double d = v.get<double>();
        if (std::isfinite(d) && d > 0.0) out.push_back(d);
    }
    return out;
}

geom::Extents pair_bounds(doc::Vec2 a, doc::Vec2 b) {
    geom::Extents box;
    box.add(a);
    box.add(b);
    return box;
}

geom::Extents rotated_bounds(double angle, std::span<const std::vector<doc::Vec2>> lists) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    geom::Extents box;
    for (const std::vector<doc::Vec2>& list : lists) {
        for (const doc::Vec2 p : list) {
            if (!p.is_finite()) continue;
            box.add(doc::Vec2{p.x * c + p.y * s, -p.x * s + p.y * c});
        }
    }
    return box;
}

}  // namespace plandrix::engine::cmd::modify
