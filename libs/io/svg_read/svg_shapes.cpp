// The basic shapes: line, rect, circle, ellipse, polyline and polygon.

#include <cmath>
#include <limits>

#include "io/svg_read/svg_read.hpp"

namespace plandrix::io::svg_read {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr std::size_t kMaxPoints = 100'001;

double user(const Attributes& attributes, std::string_view name) { return length_user(attributes, name).value_or(0.0); }

doc::LwPolyline polyline(const Affine& m, const std::vector<doc::Vec2>& points, bool closed) {
    doc::LwPolyline pl;
    pl.closed = closed;
    pl.vertices.reserve(points.size());
    for (const doc::Vec2& p : points) pl.vertices.push_back(geom::PolyVertex{m.apply(p)});
    return pl;
}

}  // namespace

std::expected<void, IoError> read_line(ReadContext& context, const Attributes& attributes) {
    const Affine& m = context.transform();
    const doc::Vec2 a = m.apply({user(attributes, "x1"), user(attributes, "y1")});
    const doc::Vec2 b = m.apply({user(attributes, "x2"), user(attributes, "y2")});
    return emit_entity(context, doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}});
}

std::expected<void, IoError> read_rect(ReadContext& context, const Attributes& attributes) {
    const double x = user(attributes, "x"), y = user(attributes, "y");
    const double w = user(attributes, "width"), h = user(attributes, "height");
    if (!(w > 0.0) || !(h > 0.0)) return {};
    const auto rx = length_user(attributes, "rx");
    const auto ry = length_user(attributes, "ry");
    if ((rx && *rx > 0.0) || (ry && *ry > 0.0)) note_unsupported(context, Unsupported::RoundedRectangle);
    return emit_entity(context, polyline(context.transform(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true));
}

std::expected<void, IoError> read_circle(ReadContext& context, const Attributes& attributes) {
    const auto r = length_user(attributes, "r");
    if (!r || !(*r > 0.0)) return {};
    return emit_ellipse(context, {user(attributes, "cx"), user(attributes, "cy")}, *r, *r);
}

std::expected<void, IoError> read_ellipse(ReadContext& context, const Attributes& attributes) {
    const auto rx = length_user(attributes, "rx");
    const auto ry = length_user(attributes, "ry");
    if (!rx || !ry || !(*rx > 0.0) || !(*ry > 0.0)) return {};
    return emit_ellipse(context, {user(attributes, "cx"), user(attributes, "cy")}, *rx, *ry);
}

std::expected<void, IoError> read_points(ReadContext& context, const Attributes& attributes, bool closed) {
    const auto text = attribute(attributes, "points");
    if (!text) return {};
    const std::vector<double> numbers = number_list(*text);
    std::vector<doc::Vec2> points;
    for (std::size_t i = 0; i + 1 < numbers.size() && points.size() < kMaxPoints; i += 2)
        points.push_back({numbers[i], numbers[i + 1]});
    if (points.size() < 2) return {};
    return emit_entity(context, polyline(context.transform(), points, closed));
}

std::expected<void, IoError> emit_ellipse(ReadContext& context, doc::Vec2 centre, double rx, double ry) {
    const Affine& m = context.transform();
    const doc::Vec2 c = m.apply(centre);
    const doc::Vec2 u{rx * m.a, rx * m.b};
    const doc::Vec2 v{ry * m.c, ry * m.d};
    const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
    const double k = u.x * v.x + u.y * v.y;
    if (std::isfinite(lu) && std::isfinite(lv) && std::abs(lu - lv) <= 1e-9 * (lu + lv) && std::abs(k) <= 1e-9 * lu * lv)
        return emit_entity(context, doc::Circle{{c.x, c.y, 0.0}, lu});
    const double p = lu * lu, q = lv * lv, t = p + q;
    const double d = std::sqrt(std::max(t * t - 4.0 * (p * q - k * k), 0.0));
    const double lambda = (t + d) / 2.0;
    const double major_length = std::sqrt(std::max(lambda, 0.0));
    if (major_length <= kEpsilon) return {};
    doc::Vec2 w;
    if (std::abs(k) <= std::max(t, 1.0) * 1e-12) {
        w = q > p ? doc::Vec2{0.0, 1.0} : doc::Vec2{1.0, 0.0};
    } else {
        const double len = std::hypot(k, lambda - p);
        if (len <= kEpsilon) return {};
        w = {k / len, (lambda - p) / len};
    }
    const doc::Vec2 major{w.x * u.x + w.y * v.x, w.x * u.y + w.y * v.y};
    const double ratio = std::clamp(std::sqrt(std::max((t - d) / 2.0, 0.0)) / major_length, 1e-9, 1.0);
    doc::Ellipse e;
    e.center = {c.x, c.y, 0.0};
    e.major = {major.x, major.y, 0.0};
    e.ratio = ratio;
    e.start = 0.0;
    e.end = 6.283185307179586;
    return emit_entity(context, e);
}

}  // namespace plandrix::io::svg_read
