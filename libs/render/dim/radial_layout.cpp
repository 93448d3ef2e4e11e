#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/dim/layouts.hpp"
#include "render/dim/measurement_text.hpp"

namespace plandrix::render::dim {

namespace {

double angle_of(Vec2 v) { return normalized_angle(std::atan2(v.y, v.x)); }

}  // namespace

void radial_layout(const DimLayoutContext& c, DimensionGeometry& g, Vec2& text_position, double& rotation) {
    const doc::Dimension& dim = *c.dimension;
    const doc::DimStyle& s = *c.style;
    const bool diameter = std::holds_alternative<doc::DimKind::Diameter>(dim.kind.value);
    const Vec2 defpt = dim.defpt.xy();
    const Vec2 p15 = dim.p15.xy();
    const Vec2 C = diameter ? geom::midpoint(defpt, p15) : defpt;
    const double r = diameter ? (defpt - p15).length() / 2.0 : (defpt - p15).length();
    g.measurement = diameter ? 2.0 * r : r;
    g.text = measurement_text(g.measurement, dim, s, diameter ? "%%c" : "R");
    const auto [w, h] = text_extent_width(c, g.text);
    const Vec2 text_mid = text_position;

    // 1.
    const Vec2 d = (p15 - C).length() > 1e-9 ? unit_or(p15 - C, {1.0, 0.0}) : Vec2{1.0, 0.0};
    const Vec2 Q = C + d * r;
    const Vec2 S0 = diameter ? C - d * r : C;
    auto angle_along = [&](bool horizontal) { return horizontal ? 0.0 : readable_angle(angle_of(d)); };

    // 2. Text the user placed inside the circle.
    if (dim.user_text_pos && r > (text_mid - C).length()) {
        const double theta = angle_along(s.text_inside_horizontal);
        const double o = w > 0.0 ? (w * std::abs(std::cos(theta) * d.x + std::sin(theta) * d.y) +
                                    h * std::abs(d.y * std::cos(theta) - d.x * std::sin(theta))) /
                                           2.0 +
                                       c.gap
                                 : 0.0;
        const double along = d.dot(text_mid - S0);
        if (diameter) {
            if (along - o > 0.0) add_line(g, {S0, S0 + d * (along - o)});
            draw_arrowhead(c, g, c.arrow1, S0, -d);
        }
        if (along + o < (Q - S0).length()) add_line(g, {S0 + d * std::max(along + o, 0.0), Q});
        draw_arrowhead(c, g, c.arrow2, Q, d);
        rotation = theta;
        return;
    }

    // 3. Text outside, at the end of a leader.
    const bool horizontal = s.text_outside_horizontal;
    const Vec2 L = dim.user_text_pos ? text_mid : Q + d * (3.0 * std::max(c.arrow_size, c.tick_size));
    if (s.force_line_inside) {
        add_line(g, {S0, Q});
        if (diameter) draw_arrowhead(c, g, c.arrow1, S0, -d);
    }
    const Vec2 k = horizontal ? Vec2{(d.x >= 0.0 ? 1.0 : -1.0) * (w / 2.0 + c.gap), 0.0} : d * (w / 2.0 + c.gap);
    add_line(g, {Q, dim.user_text_pos ? L - k : L});
    draw_arrowhead(c, g, c.arrow2, Q, d);
    rotation = angle_along(horizontal);
    text_position = dim.user_text_pos ? text_mid : L + k;

    // 4. Centre mark and centre lines, parallel to the drawing axes.
    if (!s.force_line_inside && (L - C).length() >= r && std::isfinite(s.center_mark) && s.center_mark != 0.0) {
        const double m = std::abs(s.center_mark) * c.scale;
        add_extension_line(g, {C - Vec2{m, 0.0}, C + Vec2{m, 0.0}});
        add_extension_line(g, {C - Vec2{0.0, m}, C + Vec2{0.0, m}});
        if (s.center_mark < 0.0 && 2.0 * m < r) {
            for (const Vec2 axis : {Vec2{1.0, 0.0}, Vec2{-1.0, 0.0}, Vec2{0.0, 1.0}, Vec2{0.0, -1.0}})
                add_extension_line(g, {C + axis * (2.0 * m), C + axis * (r + m)});
        }
    }
}

void jogged_radius_layout(const DimLayoutContext& c, DimensionGeometry& g, Vec2& text_position,
                          double& rotation) {
    const doc::Dimension& dim = *c.dimension;
    const doc::DimStyle& s = *c.style;
    const Vec2 C = dim.defpt.xy();
    const Vec2 p15 = dim.p15.xy();
    const double r = (C - p15).length();
    g.measurement = r;
    g.text = measurement_text(r, dim, s, "R");
    // 1.
    if (!std::isfinite(r)) {
        rotation = 0.0;
        return;
    }
    const auto [w, h] = text_extent_width(c, g.text);
    (void)h;

    // 2, 3.
    const Vec2 d = (p15 - C).length() > 1e-9 ? unit_or(p15 - C, {1.0, 0.0}) : Vec2{1.0, 0.0};
    const Vec2 n{-d.y, d.x};
    const double phi = std::isfinite(s.jog_angle) ? std::clamp(s.jog_angle, 5.0, 90.0) : 45.0;
    const double T = std::tan(phi * std::numbers::pi / 180.0);

    // 4, 5. The line from the circle toward the centre, jogged across to the
    // displaced centre.
    const Vec2 center = dim.marks.jogged->center.xy();
    const Vec2 jog = dim.marks.jogged->jog.xy();
    const double j = d.x * (center.y - C.y) - d.y * (center.x - C.x);
    const double a = std::clamp(d.dot(jog - C), 0.0, r);
    const double m = std::abs(j) / std::max(T, 1e-6) / 2.0;
    add_line(g, {p15, C + d * (a + m), C + d * (a - m) + n * j, center});

    // 6, 7.
    draw_arrowhead(c, g, c.arrow2, p15, d);
    const Vec2 N = dim.user_text_pos ? text_position : p15 + d * (3.0 * std::max(c.arrow_size, c.tick_size));
    if ((N - C).length() > r) add_line(g, {p15, N});

    // 8.
    const double theta = s.text_outside_horizontal ? 0.0 : readable_angle(angle_of(d));
    const Vec2 t{std::cos(theta), std::sin(theta)};
    if (!dim.user_text_pos) text_position = N + t * ((d.dot(t) >= 0.0 ? 1.0 : -1.0) * (w / 2.0 + c.gap));
    rotation = theta;
}

void ordinate_layout(const DimLayoutContext& c, DimensionGeometry& g, Vec2& text_position, double& rotation) {
    const doc::Dimension& dim = *c.dimension;
    const auto* ord = std::get_if<doc::DimKind::Ordinate>(&dim.kind.value);
    const bool x_datum = ord != nullptr && ord->x_type;
    const Vec2 p13 = dim.p13.xy();
    const Vec2 p14 = dim.p14.xy();
    g.measurement = x_datum ? std::abs(p13.x - dim.defpt.x) : std::abs(p13.y - dim.defpt.y);
    g.text = measurement_text(g.measurement, dim, *c.style, "");
    add_line(g, {p13, p14});
    const auto [w, h] = text_extent_width(c, g.text);
    (void)h;
    const Vec2 fallback = x_datum ? Vec2{0.0, 1.0} : Vec2{1.0, 0.0};
    const Vec2 e = (p14 - p13).length() > 1e-9 ? unit_or(p14 - p13, fallback) : fallback;
    if (!dim.user_text_pos) text_position = p14 + e * (w / 2.0 + c.gap);
    rotation = x_datum ? std::numbers::pi / 2.0 : 0.0;
}

}  // namespace plandrix::render::dim
