#include "render/plot_style_expand.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace plandrix::render {

namespace {

constexpr double kPi = std::numbers::pi;

// Appends one triangle counter-clockwise; a triangle whose doubled area is
// not finite or vanishes is dropped.
void emit(std::vector<Vec2>& out, Vec2 a, Vec2 b, Vec2 c) {
    const double area2 = (b - a).cross(c - a);
    if (!std::isfinite(area2) || std::abs(area2) <= 1e-300) return;
    if (area2 < 0.0) std::swap(b, c);
    out.insert(out.end(), {a, b, c});
}

void emit_fan(std::vector<Vec2>& out, const std::vector<Vec2>& poly) {
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) emit(out, poly[0], poly[k], poly[k + 1]);
}

// The unit vector along v, or zero when v is 1e-9 long or shorter.
Vec2 unit_or_zero(Vec2 v) {
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : Vec2{0.0, 0.0};
}

Vec2 left_normal(Vec2 d) { return {-d.y, d.x}; }

void join(std::vector<Vec2>& out, Vec2 prev, Vec2 c, Vec2 next, double h, doc::JoinStyle style) {
    const Vec2 d1 = unit_or_zero(c - prev);
    const Vec2 d2 = unit_or_zero(next - c);
    const double cross = d1.cross(d2);
    if (std::abs(cross) <= 1e-12 && d1.dot(d2) > 0.0) return;
    // The offsets to the outer side of the turn.
    const double s = cross > 0.0 ? -h : h;
    const Vec2 a = left_normal(d1) * s;
    const Vec2 b = left_normal(d2) * s;
    const Vec2 m = unit_or_zero(a + b);
    const double am = a.dot(m);
    const double ratio = am / h > 1e-9 ? h / am : std::numeric_limits<double>::infinity();
    const Vec2 k = c + a, l = c + b;
    switch (style) {
        case doc::JoinStyle::Miter:
            if (ratio <= 10.0) {
                const Vec2 tip = c + m * (ratio * h);
                emit(out, c, k, tip);
                emit(out, c, tip, l);
            } else {
                emit(out, c, k, l);
            }
            return;
        case doc::JoinStyle::Bevel: emit(out, c, k, l); return;
        case doc::JoinStyle::Diamond:
            emit(out, c, k, l);
            emit(out, k, l, c + m * h);
            return;
        default: {
            double sweep;
            if (m == Vec2{0.0, 0.0}) {
                // A reversal: the half turn that passes through d1. Turning
                // a counter-clockwise by a quarter gives -s·d1.
                sweep = s < 0.0 ? kPi : -kPi;
            } else {
                sweep = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
                if (sweep > kPi) sweep -= 2.0 * kPi;
                if (sweep <= -kPi) sweep += 2.0 * kPi;
            }
            round_fan(out, c, a, sweep, h);
            return;
        }
    }
}

// One family of the bar and cell patterns of the fill styles.
struct PatternFamily {
    bool cells = false;
    Vec2 e1;
    Vec2 e2;
    double period = 0.0;
    double width = 0.0;
    bool alternate = false;
};

std::vector<PatternFamily> pattern_families(std::uint8_t fill, double u) {
    const double r = std::numbers::sqrt2 / 2.0;
    using F = doc::FillStyle;
    switch (static_cast<F>(fill)) {
        case F::Checkerboard: return {{true, {1, 0}, {0, 1}, 0.5 * u, 0.5 * u, true}};
        case F::Crosshatch: return {{false, {0, 1}, {}, u, u / 5.0, false}, {false, {1, 0}, {}, u, u / 5.0, false}};
        case F::Diamonds: return {{true, {r, r}, {r, -r}, 0.7 * u, 0.35 * u, false}};
        case F::HorizontalBars: return {{false, {0, 1}, {}, u, u / 3.0, false}};
        case F::SlantLeft: return {{false, {r, r}, {}, u, u / 3.0, false}};
        case F::SlantRight: return {{false, {r, -r}, {}, u, u / 3.0, false}};
        case F::SquareDots: return {{true, {1, 0}, {0, 1}, 0.5 * u, u / 5.0, false}};
        case F::VerticalBars: return {{false, {1, 0}, {}, u, u / 3.0, false}};
        default: return {};
    }
}

// Keeps the part of `poly` where e·x >= limit (or <= limit when `below`),
// with the crossing points inserted.
void clip_half_plane(const std::vector<Vec2>& poly, Vec2 e, double limit, bool below, std::vector<Vec2>& out) {
    out.clear();
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = poly[i], q = poly[(i + 1) % n];
        const double sp = below ? limit - e.dot(p) : e.dot(p) - limit;
        const double sq = below ? limit - e.dot(q) : e.dot(q) - limit;
        if (sp >= 0.0) out.push_back(p);
        if ((sp >= 0.0) != (sq >= 0.0)) {
            const double t = sp / (sp - sq);
            if (std::isfinite(t)) out.push_back(p + (q - p) * t);
        }
    }
}

// The column range [lo, hi] of the strips of period `period` that the
// triangle's projection on e touches; none when it is not a usable range.
std::optional<std::pair<double, double>> strip_range(const std::array<Vec2, 3>& t, Vec2 e, double period) {
    double lo = e.dot(t[0]), hi = lo;
    for (int i = 1; i < 3; ++i) {
        lo = std::min(lo, e.dot(t[i]));
        hi = std::max(hi, e.dot(t[i]));
    }
    const double k_lo = std::floor(lo / period) - 1.0;
    const double k_hi = std::floor(hi / period);
    // Beyond 2^52 consecutive integers are no longer apart in a double and a
    // loop over them would not advance.
    constexpr double kExact = 4503599627370496.0;
    if (!std::isfinite(k_lo) || !std::isfinite(k_hi) || std::abs(k_lo) > kExact || std::abs(k_hi) > kExact)
        return std::nullopt;
    return std::make_pair(k_lo, k_hi);
}

bool fits_u32(std::size_t n) { return n <= 0xFFFFFFFFu; }

}  // namespace

void round_fan(std::vector<Vec2>& out, Vec2 c, Vec2 a, double sweep, double r) {
    const double alpha = std::atan2(a.y, a.x);
    const double steps = std::ceil(std::abs(sweep) / kPi * 12.0);
    const int n = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 1.0, 24.0)) : 1;
    auto at = [&](int i) {
        const double th = alpha + static_cast<double>(i) * sweep / static_cast<double>(n);
        return c + Vec2{std::cos(th), std::sin(th)} * r;
    };
    Vec2 prev = c + Vec2{std::cos(alpha), std::sin(alpha)} * r;
    for (int i = 1; i <= n; ++i) {
        const Vec2 p = at(i);
        emit(out, c, prev, p);
        prev = p;
    }
}

void stroke_cap(std::vector<Vec2>& out, Vec2 c, Vec2 d, double h, doc::EndStyle end) {
    const Vec2 l = left_normal(d) * h;
    switch (end) {
        case doc::EndStyle::Butt: return;
        case doc::EndStyle::Square:
            emit(out, c + l, c - l, c - l + d * h);
            emit(out, c + l, c - l + d * h, c + l + d * h);
            return;
        case doc::EndStyle::Diamond: emit(out, c + l, c - l, c + d * h); return;
        default: round_fan(out, c, l, -kPi, h); return;
    }
}

std::vector<Vec2> wide_stroke_triangles(std::span<const Vec2> points, double h, doc::EndStyle end,
                                        doc::JoinStyle join_style) {
    std::vector<Vec2> out;
    if (!(h > 0.0 && std::isfinite(h))) return out;
    const double tiny = 1e-9 * h;
    std::vector<Vec2> p;
    p.reserve(points.size());
    for (Vec2 q : points) {
        if (!q.is_finite()) continue;
        if (!p.empty() && (q - p.back()).length() <= tiny) continue;
        p.push_back(q);
    }
    const bool closed = p.size() >= 3 && (p.back() - p.front()).length() <= tiny;
    if (closed) p.pop_back();
    if (p.empty()) return out;
    if (p.size() == 1) {
        stroke_cap(out, p[0], {1.0, 0.0}, h, end);
        stroke_cap(out, p[0], {-1.0, 0.0}, h, end);
        return out;
    }
    const std::size_t n = p.size();
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % n];
        const Vec2 d = b - a;
        const double len = d.length();
        const Vec2 o = len > 1e-9 ? left_normal(d) * (h / len) : Vec2{0.0, 0.0};
        emit(out, a + o, b - o, a - o);
        emit(out, a + o, b + o, b - o);
    }
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        join(out, p[(i + n - 1) % n], p[i], p[(i + 1) % n], h, join_style);
    if (!closed) {
        stroke_cap(out, p[0], unit_or_zero(p[0] - p[1]), h, end);
        stroke_cap(out, p[n - 1], unit_or_zero(p[n - 1] - p[n - 2]), h, end);
    }
    return out;
}

std::optional<std::vector<Vec2>> fill_style_triangles(std::span<const Vec2> triangles, std::uint8_t fill, double u,
                                                      std::uint64_t& budget) {
    if (!(u > 0.0 && std::isfinite(u))) return std::nullopt;
    const auto families = pattern_families(fill, u);
    if (families.empty()) return std::nullopt;
    std::vector<Vec2> out;
    std::vector<Vec2> bar, bar_tmp, cell, cell_tmp;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        std::array<Vec2, 3> t{triangles[i], triangles[i + 1], triangles[i + 2]};
        if (!t[0].is_finite() || !t[1].is_finite() || !t[2].is_finite()) continue;
        if ((t[1] - t[0]).cross(t[2] - t[0]) < 0.0) std::swap(t[1], t[2]);
        for (const PatternFamily& f : families) {
            const auto ks = strip_range(t, f.e1, f.period);
            if (!ks) return std::nullopt;
            std::pair<double, double> js{0.0, 0.0};
            if (f.cells) {
                const auto r = strip_range(t, f.e2, f.period);
                if (!r) return std::nullopt;
                js = *r;
            }
            const double cells = (ks->second - ks->first + 1.0) * (js.second - js.first + 1.0);
            if (!std::isfinite(cells) || cells > static_cast<double>(budget)) return std::nullopt;
            budget -= static_cast<std::uint64_t>(cells);
            for (double k = ks->first; k <= ks->second; k += 1.0) {
                bar.assign(t.begin(), t.end());
                clip_half_plane(bar, f.e1, k * f.period, false, bar_tmp);
                clip_half_plane(bar_tmp, f.e1, k * f.period + f.width, true, bar);
                if (bar.size() < 3) continue;
                if (!f.cells) {
                    emit_fan(out, bar);
                    continue;
                }
                for (double j = js.first; j <= js.second; j += 1.0) {
                    if (f.alternate && std::fmod(std::abs(k + j), 2.0) != 0.0) continue;
                    clip_half_plane(bar, f.e2, j * f.period, false, cell_tmp);
                    clip_half_plane(cell_tmp, f.e2, j * f.period + f.width, true, cell);
                    if (cell.size() >= 3) emit_fan(out, cell);
                }
            }
        }
    }
    return out;
}

void expand_plot_styles(DisplayList& list, double scale) {
    const std::vector<PlotStyleCodes> codes = std::move(list.plot_style_codes);
    list.plot_style_codes.clear();
    if (!(scale > 0.0 && std::isfinite(scale))) return;
    std::uint64_t budget = kPlotStylePatternBudget;
    const std::size_t n = std::min(codes.size(), list.primitives.size());
    std::vector<Vec2> source;
    for (std::size_t i = 0; i < n; ++i) {
        Primitive& prim = list.primitives[i];
        const auto [end, join_style, fill] = codes[i];
        const auto pts = list.points(prim);
        std::optional<std::vector<Vec2>> tris;
        if (prim.kind == PrimitiveKind::Stroke) {
            if ((end == 0 && join_style == 0) || !(prim.width > 0.25f)) continue;
            tris = wide_stroke_triangles(pts, prim.width * 0.5 / scale, static_cast<doc::EndStyle>(end),
                                         static_cast<doc::JoinStyle>(join_style));
        } else if (prim.kind == PrimitiveKind::Triangles) {
            if (fill < 2) continue;
            // The pattern is appended to the very list the points come from.
            source.assign(pts.begin(), pts.end());
            tris = fill_style_triangles(source, fill, 1.0 / scale, budget);
            if (!tris) continue;
        } else {
            continue;
        }
        const std::size_t first = list.fill_points.size();
        if (!fits_u32(first) || !fits_u32(tris->size()) || !fits_u32(first + tris->size())) continue;
        list.fill_points.insert(list.fill_points.end(), tris->begin(), tris->end());
        prim.kind = PrimitiveKind::Triangles;
        prim.first = static_cast<std::uint32_t>(first);
        prim.count = static_cast<std::uint32_t>(tris->size());
        prim.width = 0.0f;
    }
}

void DisplayList::expand_plot_styles(double mm_per_unit) { render::expand_plot_styles(*this, mm_per_unit); }

}  // namespace plandrix::render
