#include <cmath>
#include <numbers>

#include "geom/arc.hpp"
#include "render/dim/layouts.hpp"
#include "render/dim/measurement_text.hpp"
#include "render/dim/number_format.hpp"
#include "render/element_routines.hpp"

namespace plandrix::render::dim {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double angle_of(Vec2 v) { return normalized_angle(std::atan2(v.y, v.x)); }

std::vector<Vec2> arc(Vec2 centre, double radius, double start, double end) {
    std::vector<Vec2> out;
    geom::arc_points(geom::CircularArc{centre, radius, start, end}, radius * 0.001, out);
    return out;
}

// The tangent at an arc end pointing away from the arc: clockwise at its
// start, counter-clockwise at its end.
Vec2 outward_tangent(Vec2 centre, Vec2 end_point, bool at_start) {
    const Vec2 d = end_point - centre;
    const double len = d.length();
    if (!(len > 1e-9)) return {};
    return at_start ? Vec2{d.y, -d.x} * (1.0 / len) : Vec2{-d.y, d.x} * (1.0 / len);
}

// The middle direction of a counter-clockwise arc; opposite the start for a
// full circle.
double middle_angle(double start, double end) {
    const double sweep = normalized_angle(end - start);
    return sweep <= 1e-9 ? start + std::numbers::pi : start + sweep / 2.0;
}

}  // namespace

void angular_layout(const DimLayoutContext& c, DimensionGeometry& g, Vec2& text_position, double& rotation) {
    const doc::Dimension& dim = *c.dimension;
    const doc::DimStyle& s = *c.style;
    const Vec2 p13 = dim.p13.xy(), p14 = dim.p14.xy(), p15 = dim.p15.xy(), p16 = dim.p16.xy();
    const Vec2 defpt = dim.defpt.xy();

    // 1. Defining points.
    Vec2 C, A, B, P;
    if (std::holds_alternative<doc::DimKind::Angular>(dim.kind.value)) {
        const Vec2 d1 = p14 - p13;
        const Vec2 d2 = p15 - defpt;
        const double cross = d1.cross(d2);
        if (std::abs(cross) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14) {
            C = p14;
        } else {
            C = p13 + d1 * ((defpt - p13).cross(d2) / cross);
        }
        A = p14;
        B = p15;
        P = p16;
    } else {
        C = p15;
        A = p13;
        B = p14;
        P = defpt;
    }
    const double r = (C - P).length();
    const double R = r > 1e-9 ? r : 1e-9;

    // 2, 3. Which way the arc runs: always through the arc point.
    const double a1 = angle_of(A - C);
    const double a2 = angle_of(B - C);
    const double ap = angle_of(P - C);
    const double sweep12 = normalized_angle(a2 - a1);
    const double rel = normalized_angle(ap - a1);
    const double limit = sweep12 <= 1e-9 ? kTwoPi + 1e-12 : sweep12 + 1e-12;
    const bool from_a1 = rel <= limit || kTwoPi - rel < 1e-12;
    const double start = from_a1 ? a1 : a2;
    const double end = from_a1 ? a2 : a1;

    // 4, 5. Measurement and text.
    double angle = normalized_angle(end - start);
    if (angle <= 1e-9) angle = kTwoPi;
    g.measurement = angle;
    const std::string formatted =
        format_angle(angle, s.angular_unit, s.angular_decimals,
                     static_cast<std::uint8_t>((s.angular_zero_suppression & 3) * 4), s.decimal_separator);
    g.text = inspection_text(dim, apply_text_override(dim.text, formatted));

    // 6. The arc.
    add_line(g, arc(C, R, start, end));

    // 7. Arc ends and arrowhead directions.
    const Vec2 S = C + Vec2{std::cos(start), std::sin(start)} * R;
    const Vec2 E = C + Vec2{std::cos(end), std::sin(end)} * R;
    const Vec2 X = from_a1 ? S : E;
    const Vec2 Y = from_a1 ? E : S;
    const Vec2 dir_x = outward_tangent(C, X, from_a1);
    const Vec2 dir_y = outward_tangent(C, Y, !from_a1);

    // 8. Extension lines from the defining points out to the arc.
    if (!s.suppress_ext1)
        add_extension_line(g, extension_line(C + unit_or(X - C, {}) * std::min((A - C).length(), R), X, s, c.scale));
    if (!s.suppress_ext2)
        add_second_extension_line(
            g, extension_line(C + unit_or(Y - C, {}) * std::min((B - C).length(), R), Y, s, c.scale));

    // 9. Arrowheads.
    draw_arrowhead(c, g, c.arrow1, X, dir_x);
    draw_arrowhead(c, g, c.arrow2, Y, dir_y);

    // 10. Text just outside the middle of the arc.
    const auto [w, h] = text_extent_width(c, g.text);
    const double m = middle_angle(start, end);
    const Vec2 e = unit_or(Vec2{std::cos(m), std::sin(m)} * R, {});
    const Vec2 M = C + Vec2{std::cos(m), std::sin(m)} * R;
    const double theta = s.text_inside_horizontal ? 0.0 : readable_angle(angle_of({-e.y, e.x}));
    const Vec2 t{std::cos(theta), std::sin(theta)};
    const Vec2 nt{-t.y, t.x};
    if (!dim.user_text_pos)
        text_position = M + e * ((w * std::abs(t.dot(e)) + h * std::abs(nt.dot(e))) / 2.0 + c.gap);
    rotation = theta;
}

void arc_length_layout(const DimLayoutContext& c, DimensionGeometry& g, Vec2& text_position, double& rotation) {
    const doc::Dimension& dim = *c.dimension;
    const doc::DimStyle& s = *c.style;
    const Vec2 C = dim.p15.xy();
    const Vec2 p13 = dim.p13.xy(), p14 = dim.p14.xy();

    // 1, 2.
    const double r_m = (p13 - C).length();
    const double r = (dim.defpt.xy() - C).length();
    const double R = r > 1e-9 ? r : 1e-9;
    const double start = angle_of(p13 - C);
    const double end = angle_of(p14 - C);
    double sweep = normalized_angle(end - start);
    if (sweep <= 1e-9) sweep = kTwoPi;

    // 3.
    g.measurement = sweep * r_m;
    g.text = measurement_text(g.measurement, dim, s, s.arc_symbol == 0 ? "\xE2\x8C\x92" : "");

    // 4-6. The arc, both extension lines whatever the style says, arrowheads.
    add_line(g, arc(C, R, start, end));
    const Vec2 D = C + Vec2{std::cos(start), std::sin(start)} * R;
    const Vec2 F = C + Vec2{std::cos(end), std::sin(end)} * R;
    add_extension_line(g, extension_line(p13, D, s, c.scale));
    add_second_extension_line(g, extension_line(p14, F, s, c.scale));
    draw_arrowhead(c, g, c.arrow1, D, outward_tangent(C, D, true));
    draw_arrowhead(c, g, c.arrow2, F, outward_tangent(C, F, false));

    // 7. Text.
    const double m = middle_angle(start, end);
    const Vec2 V = C + Vec2{std::cos(m), std::sin(m)} * R;
    const Vec2 e = unit_or(V - C, {});
    const double theta = s.text_inside_horizontal ? 0.0 : readable_angle(angle_of({-e.y, e.x}));
    if (!dim.user_text_pos) text_position = V + e * (c.text_height / 2.0 + c.gap);
    rotation = theta;

    // 8. The arc symbol above the text, drawn after the text background.
    if (s.arc_symbol == 1) {
        const auto [w, h] = text_extent_width(c, g.text);
        const Vec2 t{std::cos(theta), std::sin(theta)};
        const Vec2 up{-t.y, t.x};
        const double half = std::max(w / 2.0, c.text_height / 2.0);
        const Vec2 O = text_position + up * (h / 2.0 + c.gap / 2.0);
        std::vector<Vec2> symbol;
        arc_symbol_points(symbol, O, t, up, half, c.text_height, 0, 12);
        add_late_line(g, std::move(symbol));
    }
}

}  // namespace plandrix::render::dim
