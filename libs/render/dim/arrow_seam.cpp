#include "render/dim/arrow_seam.hpp"

#include <cctype>
#include <cmath>
#include <string>

namespace plandrix::render::dim {

ArrowKind arrow_kind_from_block(std::string_view name) {
    std::string key;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "closedblank" || key == "blank") return 1;
    if (key == "oblique") return 6;
    if (key == "archtick" || key == "tick" || key == "architecturaltick") return 7;
    if (key == "dotblank") return 5;
    if (key == "boxblank" || key == "box") return 15;
    if (key == "datumblank" || key == "datumtriangle") return 17;
    if (key == "none") return 19;
    return 0;
}

ArrowShape arrow_shape(ArrowKind kind, Vec2 tip, Vec2 d, double s) {
    if (!d.is_finite() || (d.x == 0.0 && d.y == 0.0)) d = {1.0, 0.0};
    if (!std::isfinite(s)) s = 0.0;
    s = std::abs(s);
    const Vec2 n{-d.y, d.x};
    const Vec2 base = tip - d * s;
    ArrowShape out;
    if (kind == 19) return out;
    if (kind == 0) {
        out.fill = {tip, base + n * (s / 6.0), base - n * (s / 6.0)};
    } else {
        out.strokes.push_back({tip, base + n * (s / 6.0), base - n * (s / 6.0), tip});
    }
    return out;
}

}  // namespace plandrix::render::dim
