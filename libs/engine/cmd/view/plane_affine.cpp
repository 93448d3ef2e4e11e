#include "engine/cmd/view/plane_affine.hpp"

#include <cmath>

namespace plandrix::engine {

geom::Affine2 affine_compose(const geom::Affine2& a, const geom::Affine2& b) {
    // Columns of a's linear part applied to b's columns and translation.
    return geom::Affine2{
        .a = b.a * a.a + b.b * a.c,
        .b = b.a * a.b + b.b * a.d,
        .c = b.c * a.a + b.d * a.c,
        .d = b.c * a.b + b.d * a.d,
        .e = b.e * a.a + b.f * a.c + a.e,
        .f = b.e * a.b + b.f * a.d + a.f,
    };
}

std::optional<geom::Affine2> affine_inverse(const geom::Affine2& t) {
    const double det = t.a * t.d - t.c * t.b;
    if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
    const double k = 1.0 / det;
    geom::Affine2 inv{.a = t.d * k, .b = -t.b * k, .c = -t.c * k, .d = t.a * k, .e = 0.0, .f = 0.0};
    inv.e = -(t.e * inv.a + t.f * inv.c);
    inv.f = -(t.e * inv.b + t.f * inv.d);
    return inv;
}

}  // namespace plandrix::engine
