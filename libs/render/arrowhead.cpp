#include "render/arrowhead.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace plandrix::render {

using doc::Vec2;

namespace {

constexpr int kRoundSteps = 24;

// The name reduced to its lower-case ASCII letters and digits, after the
// surrounding blanks and the leading underscores are dropped.
std::string name_key(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    while (name.starts_with('_')) name.remove_prefix(1);
    std::string key;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            key.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key.push_back(c);
        }
    }
    return key;
}

Vec2 on_circle(Vec2 centre, double r, int i) {
    const double a = 2.0 * std::numbers::pi * i / kRoundSteps;
    return centre + Vec2{std::cos(a), std::sin(a)} * r;
}

std::vector<Vec2> circle(Vec2 centre, double r) {
    std::vector<Vec2> out;
    out.reserve(kRoundSteps + 1);
    for (int i = 0; i <= kRoundSteps; ++i) out.push_back(on_circle(centre, r, i));
    return out;
}

std::vector<Vec2> disc(Vec2 centre, double r) {
    std::vector<Vec2> out;
    out.reserve(3 * kRoundSteps);
    for (int i = 0; i < kRoundSteps; ++i) out.insert(out.end(), {centre, on_circle(centre, r, i), on_circle(centre, r, i + 1)});
    return out;
}

// The two sides of an open arrow: s·c back along the shaft and s·e across it.
std::vector<Vec2> open_sides(Vec2 t, Vec2 d, Vec2 n, double s, double c, double e) {
    return {t - (d * c + n * e) * s, t, t - (d * c - n * e) * s};
}

// The direction of the 45° ticks, turned so that its x is not negative: the
// ticks at both ends of a dimension lean the same way.
Vec2 tick_direction(Vec2 d) {
    Vec2 k{d.x - d.y, d.x + d.y};
    if (k.x < -1e-12 || (std::abs(k.x) <= 1e-12 && k.y < 0.0)) k = -k;
    const double len = k.length();
    return len > 1e-9 ? k * (1.0 / len) : Vec2{};
}

}  // namespace

ArrowKind arrow_kind(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, ArrowKind>, 31> kKeys{{
        {"closedfilled", ArrowKind::ClosedFilled},
        {"filled", ArrowKind::ClosedFilled},
        {"closedblank", ArrowKind::ClosedBlank},
        {"blank", ArrowKind::ClosedBlank},
        {"closed", ArrowKind::Closed},
        {"dot", ArrowKind::Dot},
        {"dotsmall", ArrowKind::DotSmall},
        {"dotblank", ArrowKind::DotBlank},
        {"oblique", ArrowKind::Oblique},
        {"archtick", ArrowKind::ArchTick},
        {"architecturaltick", ArrowKind::ArchTick},
        {"tick", ArrowKind::ArchTick},
        {"open", ArrowKind::Open},
        {"open90", ArrowKind::Open90},
        {"rightangle", ArrowKind::Open90},
        {"open30", ArrowKind::Open30},
        {"origin", ArrowKind::Origin},
        {"originindicator", ArrowKind::Origin},
        {"origin2", ArrowKind::Origin2},
        {"originindicator2", ArrowKind::Origin2},
        {"small", ArrowKind::Small},
        {"boxfilled", ArrowKind::BoxFilled},
        {"boxblank", ArrowKind::BoxBlank},
        {"box", ArrowKind::BoxBlank},
        {"datumfilled", ArrowKind::DatumFilled},
        {"datumtrianglefilled", ArrowKind::DatumFilled},
        {"datumblank", ArrowKind::DatumBlank},
        {"datumtriangle", ArrowKind::DatumBlank},
        {"integral", ArrowKind::Integral},
        {"none", ArrowKind::None},
        {"", ArrowKind::ClosedFilled},
    }};
    const std::string key = name_key(name);
    for (const auto& [k, kind] : kKeys)
        if (k == key) return kind;
    return ArrowKind::ClosedFilled;
}

Arrowhead arrowhead(Vec2 tip, Vec2 direction, double size, ArrowKind kind) {
    Vec2 d = direction;
    if (!d.is_finite() || (d.x == 0.0 && d.y == 0.0)) d = {1.0, 0.0};
    const double s = std::isfinite(size) ? std::abs(size) : 0.0;
    const Vec2 t = tip;
    const Vec2 n{-d.y, d.x};
    const Vec2 b = t - d * s;

    Arrowhead out;
    auto& strokes = out.strokes;
    auto& fill = out.fill;
    switch (static_cast<std::uint8_t>(kind)) {
        case 0: fill = {t, b + n * (s / 6.0), b - n * (s / 6.0)}; break;
        case 2: strokes.push_back({b, t}); [[fallthrough]];
        case 1:
        default:  // closed blank, and every kind number beyond the last
            strokes.insert(strokes.begin(), {t, b + n * (s / 6.0), b - n * (s / 6.0), t});
            break;
        case 3: fill = disc(t, s / 4.0); break;
        case 4: fill = disc(t, s / 8.0); break;
        case 5: strokes.push_back(circle(t, s / 4.0)); break;
        case 6: {
            const Vec2 u = tick_direction(d);
            strokes.push_back({t - u * (s / 2.0), t + u * (s / 2.0)});
            break;
        }
        case 7: {
            const Vec2 u = tick_direction(d);
            const Vec2 j = u * (s / 2.0);
            const Vec2 a = Vec2{-u.y, u.x} * (s / 16.0);
            fill = {t - j - a, t + j - a, t + j + a, t - j - a, t + j + a, t - j + a};
            break;
        }
        case 8: strokes.push_back(open_sides(t, d, n, s, 0.9863939238321437, 0.16439898730535726)); break;
        case 9: strokes.push_back(open_sides(t, d, n, s, 0.5, 0.5)); break;
        case 10: strokes.push_back(open_sides(t, d, n, s, 0.9659258262890683, 0.25881904510252074)); break;
        case 11: strokes.push_back(circle(t, s / 2.0)); break;
        case 12:
            strokes.push_back(circle(t, s / 2.0));
            strokes.push_back(circle(t, s / 4.0));
            break;
        case 13: {
            const Vec2 back = t - d * (s / 2.0);
            fill = {t, back + n * (s / 12.0), back - n * (s / 12.0)};
            break;
        }
        case 14:
        case 15: {
            const Vec2 c1 = t - (d + n) * (s / 4.0);
            const Vec2 c2 = t + (d - n) * (s / 4.0);
            const Vec2 c3 = t + (d + n) * (s / 4.0);
            const Vec2 c4 = t + (n - d) * (s / 4.0);
            if (kind == ArrowKind::BoxFilled) {
                fill = {c1, c2, c3, c1, c3, c4};
            } else {
                strokes.push_back({c1, c2, c3, c4, c1});
            }
            break;
        }
        case 16: fill = {t + n * (s / 2.0), t - n * (s / 2.0), t - d * s}; break;
        case 17: strokes.push_back({t + n * (s / 2.0), t - n * (s / 2.0), t - d * s, t + n * (s / 2.0)}); break;
        case 18: {
            const Vec2 u = tick_direction(d);
            const Vec2 across{-u.y, u.x};
            std::vector<Vec2> curve;
            for (int i = -8; i <= 8; ++i) {
                const double k = i / 8.0;
                curve.push_back(t + u * (s * k / 2.0) + across * (0.12 * s * std::sin(std::numbers::pi * k)));
            }
            strokes.push_back(std::move(curve));
            break;
        }
        case 19: break;
    }
    return out;
}

}  // namespace plandrix::render
