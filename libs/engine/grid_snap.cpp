#include "engine/grid_snap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/text.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"

namespace plandrix::engine {

namespace {

constexpr double kCos30 = 0.8660254037844386;
constexpr double kPi = std::numbers::pi;

// Half away from zero, as std::round does.
double round_half_away(double v) { return std::round(v); }

double degrees_to_radians(double d) { return d * kPi / 180.0; }

std::optional<doc::Vec2> header_point(const doc::Header& header, std::string_view name) {
    const doc::HeaderValue* v = header.get(name);
    if (v == nullptr) return std::nullopt;
    const auto* p = std::get_if<doc::HeaderValue::Point>(&v->value);
    if (p == nullptr) return std::nullopt;
    return p->value.xy();
}

// The offset turned by −angle.
doc::Vec2 to_frame(doc::Vec2 offset, double c, double s) {
    return {offset.x * c + offset.y * s, offset.y * c - offset.x * s};
}

// A frame vector turned back by +angle.
doc::Vec2 from_frame(doc::Vec2 uv, double c, double s) { return {uv.x * c - uv.y * s, uv.x * s + uv.y * c}; }

// The y spacing of the drawing's SNAPUNIT as the isometric snap reads it.
double iso_spacing(const doc::Document& document) { return header_snap_unit(document.header).y; }

// Whether `a` lies within 1e-9 of one of `list`, measured around the circle.
bool near_any(const std::vector<double>& list, double a) {
    return std::any_of(list.begin(), list.end(), [a](double old) {
        return std::abs(geom::normalize_angle(a - old + kPi) - kPi) <= 1e-9;
    });
}

void add_angle(std::vector<double>& list, double a) {
    if (list.size() >= 360) return;
    const double n = geom::normalize_angle(a);
    if (!near_any(list, n)) list.push_back(n);
}

}  // namespace

SnapSettings SnapSettings::from_drafting(const DraftingSettings& s, doc::Vec2 snapunit, doc::Vec2 gridunit) {
    SnapSettings out;
    out.polaraddang = s.polaraddang;
    out.polarang = s.polarang;
    out.pickbox = s.pickbox;
    out.aperture = s.aperture;
    out.gripsize = s.gripsize;
    out.snapunit = snapunit;
    out.gridunit = gridunit;
    out.polardist = s.polardist;
    out.osmode = s.osmode;
    out.osnaphatch = s.osnaphatch;
    out.polarmode = s.polar_flags;
    out.orthomode = s.orthomode;
    out.polar_tracking = s.polarmode;
    out.gridmode = s.gridmode;
    out.snapmode = s.snapmode;
    out.otrack = s.otrack;
    out.isometric = s.isodraft;
    out.polar_snap = s.polarsnap;
    out.isoplane = s.isoplane;
    return out;
}

namespace {

// A spacing point of the header when it is finite and each coordinate passes
// `usable`, else (0.5, 0.5).
template <class Usable>
doc::Vec2 header_spacing(const doc::Header& header, std::string_view name, Usable usable) {
    const auto p = header_point(header, name);
    if (p && p->is_finite() && usable(p->x) && usable(p->y)) return *p;
    return {0.5, 0.5};
}

}  // namespace

doc::Vec2 header_snap_unit(const doc::Header& header) {
    return header_spacing(header, "SNAPUNIT", [](double v) { return v > 0.0; });
}

doc::Vec2 header_grid_unit(const doc::Header& header) {
    return header_spacing(header, "GRIDUNIT", [](double v) { return v >= 0.0; });
}

SnapSettings Session::snap_settings() const {
    const DraftingSettings in_force = current_drafting_settings();
    return SnapSettings::from_drafting(in_force, in_force.snapunit, in_force.gridunit);
}

std::pair<doc::Vec2, double> snap_frame(const doc::Document& document) {
    doc::Vec2 base{0.0, 0.0};
    if (const auto p = header_point(document.header, "SNAPBASE"); p && p->is_finite()) base = *p;
    double degrees = 0.0;
    if (const doc::HeaderValue* v = document.header.get("SNAPANG")) {
        if (const auto* i = std::get_if<doc::HeaderValue::Int>(&v->value)) {
            degrees = static_cast<double>(i->value);
        } else if (const auto* r = std::get_if<doc::HeaderValue::Real>(&v->value)) {
            degrees = r->value;
        } else if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) {
            degrees = doc::text::parse_f64(doc::text::trim(t->value)).value_or(0.0);
        }
    }
    if (!std::isfinite(degrees)) degrees = 0.0;
    return {base, degrees_to_radians(degrees)};
}

doc::Vec2 rectangular_grid_snap(const doc::Document& document, const SnapSettings& settings, doc::Vec2 point) {
    if (!settings.snapmode || settings.polar_snap || !point.is_finite()) return point;
    const auto [base, angle] = snap_frame(document);
    const doc::Vec2 spacing = header_snap_unit(document.header);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    doc::Vec2 uv = to_frame(point - base, c, s);
    if (spacing.x > 1e-12) uv.x = round_half_away(uv.x / spacing.x) * spacing.x;
    if (spacing.y > 1e-12) uv.y = round_half_away(uv.y / spacing.y) * spacing.y;
    const doc::Vec2 out = base + from_frame(uv, c, s);
    return out.is_finite() ? out : point;
}

doc::Vec2 isometric_lattice_snap(doc::Vec2 point, double spacing, doc::Vec2 base, double angle) {
    if (!(spacing > 1e-12) || !std::isfinite(spacing)) return point;
    if (!std::isfinite(angle)) angle = 0.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const doc::Vec2 uv = to_frame(point - base, c, s);
    const double qi = uv.x / (spacing * kCos30);
    const double qj = (uv.y - 0.5 * spacing * qi) / spacing;
    if (!std::isfinite(qi) || !std::isfinite(qj)) return point;
    const double i = std::floor(qi);
    const double j = std::floor(qj);
    const doc::Vec2 a{spacing * kCos30, spacing * 0.5};
    const doc::Vec2 b{0.0, spacing};
    const doc::Vec2 corners[] = {a * i + b * j, a * (i + 1) + b * j, a * i + b * (j + 1), a * (i + 1) + b * (j + 1)};
    doc::Vec2 best = corners[0];
    double best_d = (corners[0] - uv).length();
    for (const doc::Vec2& q : corners) {
        const double d = (q - uv).length();
        if (d < best_d) {
            best = q;
            best_d = d;
        }
    }
    const doc::Vec2 out = base + from_frame(best, c, s);
    return out.is_finite() ? out : point;
}

std::pair<doc::Vec2, SnapSettings> isometric_snap(const doc::Document& document, const SnapSettings& settings,
                                                  doc::Vec2 point) {
    if (!settings.snapmode || !settings.isometric || settings.polar_snap) return {point, settings};
    const auto [base, angle] = snap_frame(document);
    SnapSettings after = settings;
    after.snapmode = false;
    return {isometric_lattice_snap(point, iso_spacing(document), base, angle), std::move(after)};
}

doc::Vec2 constrain_ortho(const SnapSettings& settings, doc::Vec2 base, doc::Vec2 point) {
    const doc::Vec2 offset = point - base;
    if (!settings.isometric) {
        const doc::Vec2 out = std::abs(offset.y) <= std::abs(offset.x) ? doc::Vec2{point.x, base.y}
                                                                        : doc::Vec2{base.x, point.y};
        return out.is_finite() ? out : point;
    }
    double first = 150.0;
    double second = 90.0;
    switch (settings.isoplane) {
        case IsoPlane::Left: first = 150.0; second = 90.0; break;
        case IsoPlane::Top: first = 150.0; second = 30.0; break;
        case IsoPlane::Right: first = 90.0; second = 30.0; break;
    }
    auto axis = [&](double degrees) {
        const double a = degrees_to_radians(degrees);
        doc::Vec2 d{std::cos(a), std::sin(a)};
        double p = offset.dot(d);
        if (p < 0.0) {
            d = -d;
            p = -p;
        }
        return std::pair{d, p};
    };
    const auto [d1, p1] = axis(first);
    const auto [d2, p2] = axis(second);
    const doc::Vec2 d = p1 > p2 ? d1 : d2;
    const doc::Vec2 out = base + d * d.dot(offset);
    return out.is_finite() ? out : point;
}

doc::Vec2 ortho_point(const SnapSettings& settings, doc::Vec2 base, doc::Vec2 point) {
    const doc::Vec2 constrained = constrain_ortho(settings, base, point);
    const double spacing = settings.snapunit.y;
    if (!settings.isometric || !settings.snapmode || !(spacing > 1e-12) || !std::isfinite(spacing)) {
        return constrained;
    }
    const doc::Vec2 offset = constrained - base;
    const double length = offset.length();
    const doc::Vec2 unit = length <= 1e-9 ? doc::Vec2{0.0, 0.0} : offset * (1.0 / length);
    const double n = round_half_away(length / spacing);
    const doc::Vec2 out = base + unit * (n * spacing);
    return out.is_finite() ? out : constrained;
}

std::vector<double> polar_angle_list(double increment, const std::vector<double>& additional, double base_angle) {
    if (!std::isfinite(base_angle)) base_angle = 0.0;
    std::vector<double> list;
    if (increment > 1e-6 && std::isfinite(increment)) {
        const double count = std::clamp(std::ceil(2.0 * kPi / increment - 1e-9), 1.0, 360.0);
        for (int k = 0; k < static_cast<int>(count); ++k) add_angle(list, k * increment + base_angle);
    } else {
        add_angle(list, base_angle);
    }
    for (double a : additional) {
        if (std::isfinite(a)) add_angle(list, a + base_angle);
    }
    return list;
}

TrackingAngles tracking_angles(const SnapSettings& settings, double base_angle, std::optional<double> relative) {
    static const std::vector<double> kNone;
    const std::vector<double>& additional = (settings.polarmode & 4u) != 0 ? settings.polaraddang : kNone;
    std::vector<double> absolute = polar_angle_list(settings.polarang, additional, base_angle);
    TrackingAngles out;
    const bool use_relative = relative && std::isfinite(*relative) && (settings.polarmode & 1u) != 0;
    std::vector<double> polar = use_relative ? polar_angle_list(settings.polarang, additional, *relative) : absolute;
    out.tracking = (settings.polarmode & 2u) != 0 ? std::move(absolute)
                                                   : std::vector<double>{0.0, kPi / 2.0, kPi, 3.0 * kPi / 2.0};
    if (settings.polar_tracking && !settings.orthomode) out.polar = std::move(polar);
    out.modes = settings.osmode;
    out.otrack = settings.otrack;
    out.shift_acquire = (settings.polarmode & 8u) != 0;
    return out;
}

namespace {

// The part of the line p + d·t inside the rectangle, by clipping t.
std::optional<std::pair<doc::Vec2, doc::Vec2>> clip_line(doc::Vec2 p, doc::Vec2 d, doc::Vec2 lo, doc::Vec2 hi) {
    double t0 = -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    auto clip = [&](double pc, double dc, double min, double max) {
        if (std::abs(dc) < 1e-15) return pc >= min && pc <= max;
        double a = (min - pc) / dc;
        double b = (max - pc) / dc;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(p.x, d.x, lo.x, hi.x) || !clip(p.y, d.y, lo.y, hi.y)) return std::nullopt;
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) return std::nullopt;
    doc::Vec2 a = p + d * t0;
    doc::Vec2 b = p + d * t1;
    // An axis-parallel family keeps its fixed coordinate exact.
    if (std::abs(d.x) < 1e-15) a.x = b.x = p.x;
    if (std::abs(d.y) < 1e-15) a.y = b.y = p.y;
    if (!((b - a).length() > 0.0)) return std::nullopt;
    return std::pair{a, b};
}

}  // namespace

std::vector<GridLine> isometric_grid_lines(doc::Vec2 view_min, doc::Vec2 view_max, double spacing, doc::Vec2 base,
                                           double angle, std::uint32_t major_every) {
    if (!(spacing > 1e-12) || !std::isfinite(spacing)) return {};
    if (!view_min.is_finite() || !view_max.is_finite() || !base.is_finite()) return {};
    if (!std::isfinite(angle)) angle = 0.0;
    const std::int64_t every = major_every == 0 ? 1 : major_every;
    const doc::Vec2 lo{std::min(view_min.x, view_max.x), std::min(view_min.y, view_max.y)};
    const doc::Vec2 hi{std::max(view_min.x, view_max.x), std::max(view_min.y, view_max.y)};
    const doc::Vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const double gap = spacing * kCos30;

    struct Family {
        doc::Vec2 dir;
        doc::Vec2 normal;
        std::int64_t first;
        std::int64_t last;
    };
    std::vector<Family> families;
    for (double degrees : {30.0, 90.0, 150.0}) {
        const double a = degrees_to_radians(degrees) + angle;
        double c = std::cos(a);
        double s = std::sin(a);
        if (std::abs(c) < 1e-15) c = 0.0;
        if (std::abs(s) < 1e-15) s = 0.0;
        const doc::Vec2 dir{c, s};
        const doc::Vec2 normal{-s, c};
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        for (const doc::Vec2& corner : corners) {
            const double k = (corner - base).dot(normal) / gap;
            min = std::min(min, k);
            max = std::max(max, k);
        }
        const double first = std::floor(min);
        const double last = std::ceil(max);
        if (!std::isfinite(first) || !std::isfinite(last) || last - first > 2000.0) return {};
        families.push_back({dir, normal, static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)});
    }
    std::vector<GridLine> lines;
    for (const Family& f : families) {
        for (std::int64_t k = f.first; k <= f.last; ++k) {
            const doc::Vec2 origin = base + f.normal * (static_cast<double>(k) * gap);
            if (const auto seg = clip_line(origin, f.dir, lo, hi)) {
                const std::int64_t m = ((k % every) + every) % every;
                lines.push_back({seg->first, seg->second, m == 0});
            }
        }
    }
    return lines;
}

}  // namespace plandrix::engine
