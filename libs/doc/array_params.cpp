#include "doc/array_params.hpp"

#include <cmath>

namespace plandrix::doc {

namespace {

constexpr std::uint64_t kMaxItems = 10'000'000;

bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

bool ArrayParams::is_valid() const {
    std::uint64_t a = 0, b = 0;
    bool numbers_ok = false;
    if (const auto* r = std::get_if<RectArray>(&kind)) {
        a = r->cols;
        b = r->rows;
        numbers_ok = finite({r->col_spacing, r->row_spacing, r->axis_angle, r->row_elevation});
    } else if (const auto* p = std::get_if<PolarArray>(&kind)) {
        a = p->items;
        b = p->rows;
        numbers_ok = finite({p->center.x, p->center.y, p->fill, p->row_spacing, p->row_elevation});
    }
    if (a < 1 || b < 1 || levels < 1) return false;
    // Each factor is below 2^32, so a·b fits; the third step is checked by division.
    const std::uint64_t ab = a * b;
    if (ab > kMaxItems || levels > kMaxItems / ab) return false;
    if (source.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return false;
    return numbers_ok && std::isfinite(level_spacing) && replaced.size() <= kMaxItems;
}

}  // namespace plandrix::doc
