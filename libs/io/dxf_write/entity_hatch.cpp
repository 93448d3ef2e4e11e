// HATCH records: polyline boundary paths, the pattern line families placed
// at the hatch's scale, angle and origin, gradient groups, and the system's
// own extended data for what the standard groups lose.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "doc/hatch_patterns.hpp"
#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

namespace {

void write_loop(const RecordTarget& t, const doc::Hatch& k, const doc::HatchLoop& loop,
                const std::string& hatch_handle) {
    t.w.integer(92, loop.outer ? 3 : 2);
    const bool bulged =
        std::any_of(loop.vertices.begin(), loop.vertices.end(), [](const doc::PolyVertex& v) { return v.bulge != 0.0; });
    t.w.integer(72, bulged ? 1 : 0);
    t.w.integer(73, 1);
    t.w.integer(93, static_cast<std::int64_t>(loop.vertices.size()));
    for (const auto& v : loop.vertices) {
        t.w.real(10, v.p.x);
        t.w.real(20, v.p.y);
        if (bulged) t.w.real(42, v.bulge);
    }
    std::vector<std::string> sources;
    if (k.associative) {
        for (const doc::Handle& s : loop.sources) {
            const auto it = t.w.reactors.find(s.value);
            if (it != t.w.reactors.end() &&
                std::find(it->second.begin(), it->second.end(), hatch_handle) != it->second.end())
                sources.push_back(GroupWriter::handle_text(s.value));
        }
    }
    t.w.integer(97, static_cast<std::int64_t>(sources.size()));
    for (auto& s : sources) t.w.text(330, std::move(s));
}

// The family values of a file are the stored ones placed by the hatch's
// scale, angle and origin; reading undoes the placement. Rounding makes the
// plain product come back a few units in the last place off, so each written
// value is moved, by at most a few units in the last place, to one that the
// reader's inverse turns back into exactly the stored value when there is
// one (the reader rotates back by the written angle, divides by the scale and
// subtracts the origin).
constexpr double kRadPerDeg = 0.017453292519943295;

double nudge(double nominal, const std::function<bool(double)>& exact) {
    if (!std::isfinite(nominal) || exact(nominal)) return nominal;
    double up = nominal, down = nominal;
    for (int i = 0; i < 16; ++i) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        if (exact(up)) return up;
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        if (exact(down)) return down;
    }
    return nominal;
}

std::array<double, 2> nudge2(double x0, double y0, const std::function<bool(double, double)>& exact) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || exact(x0, y0)) return {x0, y0};
    auto step = [](double v, int n) {
        const double dir = n < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        for (int i = 0; i < std::abs(n); ++i) v = std::nextafter(v, dir);
        return v;
    };
    for (int ring = 1; ring <= 6; ++ring)
        for (int i = -ring; i <= ring; ++i)
            for (int j = -ring; j <= ring; ++j) {
                if (std::max(std::abs(i), std::abs(j)) != ring) continue;
                const double x = step(x0, i), y = step(y0, j);
                if (exact(x, y)) return {x, y};
            }
    return {x0, y0};
}

// The reader's rotation by an angle, with its cosine and sine taken once.
struct Rotation {
    double c, s;
    explicit Rotation(double a) : c(std::cos(a)), s(std::sin(a)) {}
    std::array<double, 2> operator()(double x, double y) const { return {x * c - y * s, x * s + y * c}; }
};

void write_pattern(const RecordTarget& t, const doc::Hatch& k) {
    std::vector<doc::PatternLine> families = k.pattern_lines;
    if (families.empty())
        if (auto p = doc::builtin_hatch_pattern_for_drawing(t.document, k.pattern)) families = p->lines;
    const double a = k.angle, s = k.scale;
    // What the reader will take as the hatch angle and scale.
    const double read_a = std::isfinite(to_degrees(a) * kRadPerDeg) ? to_degrees(a) * kRadPerDeg : 0.0;
    const bool invertible = std::isfinite(s) && s > 1e-9 && read_a == a;
    t.w.integer(78, static_cast<std::int64_t>(families.size()));
    for (const auto& f : families) {
        const double tt = a + f.angle * std::numbers::pi / 180.0;
        const double ox = f.origin[0], oy = f.origin[1], dx = f.delta[0], dy = f.delta[1];
        double angle = to_degrees(tt);
        std::array<double, 2> base{s * (std::cos(a) * ox - std::sin(a) * oy) + k.origin.x,
                                   s * (std::sin(a) * ox + std::cos(a) * oy) + k.origin.y};
        std::array<double, 2> offset{s * (std::cos(tt) * dx - std::sin(tt) * dy),
                                     s * (std::sin(tt) * dx + std::cos(tt) * dy)};
        if (invertible) {
            angle = nudge(angle, [&](double v) { return v - a / kRadPerDeg == f.angle; });
            const Rotation back_by_hatch(-a);
            base = nudge2(base[0], base[1], [&](double x, double y) {
                const auto o = back_by_hatch(x - k.origin.x, y - k.origin.y);
                return o[0] / s == ox && o[1] / s == oy;
            });
            const Rotation back_by_family(-angle * kRadPerDeg);
            offset = nudge2(offset[0], offset[1], [&](double x, double y) {
                const auto d = back_by_family(x, y);
                return d[0] / s == dx && d[1] / s == dy;
            });
        }
        t.w.real(53, angle);
        t.w.real(43, base[0]);
        t.w.real(44, base[1]);
        t.w.real(45, offset[0]);
        t.w.real(46, offset[1]);
        t.w.integer(79, static_cast<std::int64_t>(f.dashes.size()));
        for (double d : f.dashes) t.w.real(49, invertible ? nudge(s * d, [&](double v) { return v / s == d; }) : s * d);
    }
}

}  // namespace

void write_kind(const RecordTarget& t, const doc::Hatch& k) {
    t.head("HATCH", "AcDbHatch");
    const std::string own = GroupWriter::handle_text(t.entity.handle.value);
    t.w.point3(10, {0.0, 0.0, k.elevation});
    t.w.point3(210, {0.0, 0.0, 1.0});
    t.w.text(2, k.pattern);
    t.w.integer(70, k.solid ? 1 : 0);
    t.w.integer(71, k.associative ? 1 : 0);
    t.w.integer(91, static_cast<std::int64_t>(k.loops.size()));
    for (const auto& loop : k.loops) write_loop(t, k, loop, own);
    t.w.integer(75, k.style);
    t.w.integer(76, 1);
    t.w.real(52, to_degrees(k.angle));
    t.w.real(41, k.scale);
    t.w.integer(77, 0);
    if (!k.solid) write_pattern(t, k);
    t.w.integer(98, 0);

    if (k.gradient) {
        const doc::Gradient& g = *k.gradient;
        t.w.integer(450, 1);
        t.w.integer(451, 0);
        t.w.real(460, g.angle);
        t.w.real(461, g.centered ? 0.0 : 1.0);
        t.w.integer(452, 0);
        t.w.real(462, 0.0);
        t.w.integer(453, 2);
        // The model always holds both colours.
        t.w.real(463, 0.0);
        write_color_groups(t.w, g.color1, 63, 421);
        t.w.real(463, 1.0);
        write_color_groups(t.w, g.color2, 63, 421);
        t.w.text(470, g.name);

        t.w.text(1001, "PLANDRIX");
        t.w.text(1000, "GRADIENT");
        t.w.text(1000, std::string(GroupWriter::utf8_prefix(g.name, 255)));
        t.w.real(1040, g.angle);
        t.w.integer(1070, g.centered ? 1 : 0);
        t.w.text(1000, g.color1.display_name());
        t.w.text(1000, g.color2.display_name());
    }
    if (!(k.origin.x == 0.0 && k.origin.y == 0.0) || k.background) {
        if (!k.gradient) t.w.text(1001, "PLANDRIX");
        t.w.text(1000, "HATCH");
        t.w.point3(1011, {k.origin.x, k.origin.y, 0.0});
        t.w.text(1000, k.background ? k.background->display_name() : std::string());
    }
}

}  // namespace plandrix::io::dxf_write
