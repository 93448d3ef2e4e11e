#include <algorithm>
#include <cmath>
#include <limits>

#include "render/dim/layouts.hpp"
#include "render/dim/measurement_text.hpp"

namespace plandrix::render::dim {

namespace {

double angle_of(Vec2 v) { return normalized_angle(std::atan2(v.y, v.x)); }

// The dimension line's frame: where it starts, its direction and the part
// of it that suppressed halves leave.
struct DimLine {
    Vec2 foot1;
    Vec2 u;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    double along(Vec2 p) const { return u.dot(p - foot1); }
    Vec2 at(double s) const { return foot1 + u * s; }

    // The part of A–C (projected onto the line) inside the kept range.
    void segment(DimensionGeometry& g, Vec2 a, Vec2 c) const {
        const double sa = along(a);
        const double sc = along(c);
        const double s0 = std::max(std::min(sa, sc), lo);
        const double s1 = std::min(std::max(sa, sc), hi);
        if (!(s1 - s0 > 1e-12)) return;
        if (sa <= sc) add_line(g, {at(s0), at(s1)});
        else add_line(g, {at(s1), at(s0)});
    }
};

}  // namespace

void linear_layout(const DimLayoutContext& c, DimensionGeometry& g, Vec2& text_position, double& rotation) {
    const doc::Dimension& dim = *c.dimension;
    const doc::DimStyle& s = *c.style;
    const Vec2 p13 = dim.p13.xy();
    const Vec2 p14 = dim.p14.xy();
    const Vec2 defpt = dim.defpt.xy();
    const Vec2 text_mid = text_position;

    // 1. Direction of the dimension line as defined.
    Vec2 u0;
    if (const auto* lin = std::get_if<doc::DimKind::Linear>(&dim.kind.value)) {
        u0 = {std::cos(lin->rotation), std::sin(lin->rotation)};
    } else {
        u0 = unit_or(p14 - p13, {});
    }
    if (!u0.is_finite() || (u0.x == 0.0 && u0.y == 0.0)) u0 = {1.0, 0.0};

    // 2. Feet of the extension lines.
    Vec2 foot1 = defpt + u0 * (p13 - defpt).dot(u0);
    Vec2 foot2 = defpt + u0 * (p14 - defpt).dot(u0);
    if (dim.marks.oblique) {
        const double l = std::cos(*dim.marks.oblique);
        const double m = std::sin(*dim.marks.oblique);
        const double o = u0.y * l - m * u0.x;
        if (std::isfinite(l) && std::isfinite(m) && std::abs(o) > 1e-6) {
            auto foot = [&](Vec2 p) {
                const double k = (u0.y * (defpt.x - p.x) - u0.x * (defpt.y - p.y)) / o;
                return p + Vec2{l, m} * k;
            };
            foot1 = foot(p13);
            foot2 = foot(p14);
        }
    }

    // 3. Measurement and text.
    g.measurement = std::abs((p14 - p13).dot(u0));
    g.text = measurement_text(g.measurement, dim, s, "");

    // 4. Extension lines.
    if (!s.suppress_ext1) add_extension_line(g, extension_line(p13, foot1, s, c.scale));
    if (!s.suppress_ext2) add_second_extension_line(g, extension_line(p14, foot2, s, c.scale));

    // 5, 6.
    const Vec2 u = (foot2 - foot1).length() > 1e-9 ? unit_or(foot2 - foot1, u0) : u0;
    const double L = (foot2 - foot1).length();
    const auto [w, h] = text_extent_width(c, g.text);
    const bool has_text = w > 0.0;

    // 7. Room for arrowheads.
    auto needs_no_room = [](ArrowKind k) { return k == 6 || k == 7 || k == 18 || k == 19; };
    const bool no_room = c.ticks || (needs_no_room(c.arrow1) && needs_no_room(c.arrow2));
    const double arrow_len = no_room ? 0.0 : c.arrow_size;
    const bool arrows_fit = no_room || 2.0 * c.arrow_size + 1e-9 < L;

    // 8-10. Text size along the line.
    const double alpha = angle_of(u);
    const double inside_angle = s.text_inside_horizontal ? 0.0 : readable_angle(alpha);
    const bool centred =
        s.text_above == 0 && (!std::isfinite(s.text_vertical_pos) || std::abs(s.text_vertical_pos) < 0.7);
    const double half = (w * std::abs(std::cos(inside_angle) * u.x + std::sin(inside_angle) * u.y) +
                         h * std::abs(u.y * std::cos(inside_angle) - u.x * std::sin(inside_angle))) /
                            2.0 +
                        (centred ? c.gap : 0.0);

    // 11-13. Fit decision.
    bool text_inside = true;
    bool arrows_inside = arrows_fit;
    if (has_text && !(s.text_just >= 3 || dim.user_text_pos)) {
        const double need = 2.0 * half;
        if (L >= need + 2.0 * arrow_len) {
            arrows_inside = true;
        } else if (s.text_inside) {
            arrows_inside = false;
        } else {
            switch (s.fit) {
                case 0:
                    text_inside = false;
                    arrows_inside = false;
                    break;
                case 1:
                    text_inside = need <= L;
                    arrows_inside = false;
                    break;
                case 2:
                    text_inside = false;
                    arrows_inside = arrows_fit;
                    break;
                default:
                    if (arrows_fit) {
                        text_inside = false;
                        arrows_inside = true;
                    } else {
                        text_inside = need <= L;
                        arrows_inside = false;
                    }
                    break;
            }
        }
    }
    // 14.
    const bool moved = !text_inside && s.text_move != 0;
    const bool outside_arrows_drawn = !s.suppress_outside_arrows;

    // 15. Text angle.
    double theta = text_inside ? inside_angle : (s.text_outside_horizontal ? 0.0 : readable_angle(alpha));
    Vec2 t{std::cos(theta), std::sin(theta)};
    Vec2 nt{-t.y, t.x};
    const double half_t =
        (w * std::abs(u.dot(t)) + h * std::abs(u.y * std::cos(theta) - u.x * std::sin(theta))) / 2.0;

    // 16. Base point.
    const double big = 2.0 * std::max(c.arrow_size, c.tick_size);
    Vec2 base;
    if (!text_inside) base = foot2 + u * (half_t + big + c.gap);
    else if (s.text_just == 1) base = foot1 + u * (half_t + arrow_len + c.gap + c.arrow_size);
    else if (s.text_just == 2) base = foot2 - u * (half_t + arrow_len + c.gap + c.arrow_size);
    else base = geom::midpoint(foot1, foot2);

    // 17. Normals.
    const Vec2 n_left{-u.y, u.x};
    const Vec2 n_out = u.x * (defpt.y - p13.y) - u.y * (defpt.x - p13.x) >= 0.0 ? n_left : -n_left;
    Vec2 v;
    if (std::abs(theta) >= 1e-12) v = u.dot(t) >= 0.0 ? n_left : -n_left;
    else v = (std::abs(u.x) > 1e-9 ? u.x > 0.0 : u.y > 0.0) ? n_left : -n_left;

    // 18. Vertical offset.
    auto e_of = [&](Vec2 x) { return w * std::abs(t.dot(x)) / 2.0 + c.gap; };
    auto k_of = [&](Vec2 x) { return h * std::abs(nt.dot(x)); };
    Vec2 V;
    switch (s.text_above) {
        case 0:
            V = v * ((std::isfinite(s.text_vertical_pos) ? s.text_vertical_pos : 0.0) * c.text_height);
            break;
        case 1:
            V = v * (e_of(v) + 0.6 * k_of(v));
            break;
        case 2:
            V = n_out * (e_of(n_out) + 0.5 * k_of(n_out));
            break;
        case 4:
            V = -v * (e_of(v) + 0.5 * k_of(v));
            break;
        default:
            V = v * (e_of(v) + 0.5 * k_of(v));
            break;
    }

    // 19, 20. Text centre.
    Vec2 centre;
    if (s.text_just >= 3 && has_text && !dim.user_text_pos) {
        const bool first = s.text_just == 3;
        const Vec2 p = first ? p13 : p14;
        const Vec2 f = first ? foot1 : foot2;
        const Vec2 e = (f - p).length() > 1e-9 ? unit_or(f - p, n_out) : n_out;
        theta = readable_angle(angle_of(e));
        centre = f + e * (c.scale * s.ext_extend + c.gap + w / 2.0) + (first ? -u : u) * (c.gap + h / 2.0);
    } else if (moved) {
        const Vec2 m = geom::midpoint(foot1, foot2);
        const double y = e_of(n_out) + 0.5 * k_of(n_out);
        const double a = y + big;
        centre = s.text_move == 1 ? m + n_out * a + u * half_t : m + n_out * (a + y);
    } else {
        centre = dim.user_text_pos ? text_mid : base + V;
    }
    t = {std::cos(theta), std::sin(theta)};

    // 21, 22. Dimension line pieces.
    DimLine line{foot1, u};
    if (s.suppress_dim1) line.lo = L / 2.0;
    if (s.suppress_dim2) line.hi = L / 2.0;
    const double x_ext = no_room ? c.scale * s.dim_line_extend : 0.0;
    const bool gap_on = centred && has_text && text_inside && s.text_just <= 2 && !dim.user_text_pos;
    auto line_with_gap = [&](Vec2 a, Vec2 cc) {
        if (!gap_on) {
            line.segment(g, a, cc);
            return;
        }
        const double g0 = line.along(base) - (half_t + c.gap);
        const double g1 = line.along(base) + (half_t + c.gap);
        if (g0 > line.along(a) + 1e-9) line.segment(g, a, line.at(g0));
        if (g1 < line.along(cc) - 1e-9) line.segment(g, line.at(g1), cc);
    };
    auto line_to_text = [&](double from) {
        const double k = u.dot(centre - V - u * (half_t + c.gap) - foot2);
        if (k > from) line.segment(g, foot2 + u * from, foot2 + u * k);
    };

    if (arrows_inside) {
        // 23.
        const double t1 = s.suppress_dim1 ? 0.0 : draw_arrowhead(c, g, c.arrow1, foot1, -u);
        const double t2 = s.suppress_dim2 ? 0.0 : draw_arrowhead(c, g, c.arrow2, foot2, u);
        line_with_gap(foot1 - u * (x_ext - t1), foot2 + u * (x_ext - t2));
        if (!text_inside) line_to_text(0.0);
    } else {
        // 24.
        if (outside_arrows_drawn) {
            if (!s.suppress_dim1) draw_arrowhead(c, g, c.arrow1, foot1, u);
            if (!s.suppress_dim2) draw_arrowhead(c, g, c.arrow2, foot2, -u);
            line.segment(g, foot1 - u * (2.0 * c.arrow_size), foot1);
            line.segment(g, foot2, foot2 + u * (2.0 * c.arrow_size));
        }
        if (s.force_line_inside) line_with_gap(foot1, foot2);
        if (!text_inside) line_to_text(outside_arrows_drawn ? 2.0 * c.arrow_size : 0.0);
    }

    // 25. Leader to moved text.
    if ((dim.user_text_pos || moved) && s.text_move == 1 && !g.text.empty()) {
        const Vec2 m = geom::midpoint(foot1, foot2);
        if (std::abs(n_left.dot(centre - m)) > h / 2.0 + c.gap + 1e-9) {
            const double sigma = t.dot(m - centre) >= 0.0 ? 1.0 : -1.0;
            add_line(g, {m, centre + t * (sigma * (c.gap + w / 2.0))});
        }
    }

    // 26. Jog.
    if (dim.marks.jog_line) {
        const Vec2 P = foot1 + u * u.dot(dim.marks.jog_line->xy() - foot1);
        const double js = 1.5 * c.text_height;
        if (js > 0.0 && P.is_finite()) {
            cut_by_circle(g, P, js / 2.0, 0);
            add_line(g, {P - u * (js / 2.0), P - u * (js / 8.0) + n_left * (js / 2.0),
                         P + u * (js / 8.0) - n_left * (js / 2.0), P + u * (js / 2.0)});
        }
    }

    // 27.
    text_position = centre;
    rotation = theta;
}

}  // namespace plandrix::render::dim
