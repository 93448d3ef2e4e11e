#include "render/text_layout.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/text.hpp"
#include "fonts/font.hpp"
#include "fonts/place.hpp"

namespace plandrix::render {

namespace {

fonts::Font style_font(const doc::TextStyle& style) {
    return fonts::resolve_font(style.font, style.big_font, style.vertical);
}

fonts::Point point_of(doc::Vec3 p) { return {p.x, p.y}; }

// The byte the paragraph layout reads: 1 for dynamic columns, 0 for static.
std::uint8_t column_kind_code(doc::ColumnKind kind) { return kind == doc::ColumnKind::Dynamic ? 1 : 0; }

std::optional<std::array<Vec2, 4>> corners(double min_x, double min_y, double max_x, double max_y, double angle,
                                           Vec2 at) {
    const double c = std::cos(angle), s = std::sin(angle);
    std::array<Vec2, 4> out;
    const Vec2 local[4] = {{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}};
    for (int i = 0; i < 4; ++i)
        out[i] = {at.x + c * local[i].x - s * local[i].y, at.y + s * local[i].x + c * local[i].y};
    return out;
}

// The box of a single-line text's glyph points, measured along the text's
// direction and its normal.
std::optional<std::array<Vec2, 4>> text_box(const doc::Document& document, const doc::Text& text, double m) {
    double angle = text.rotation;
    const bool aligned_or_fit = text.halign == doc::TextHAlign::Aligned || text.halign == doc::TextHAlign::Fit;
    if (aligned_or_fit && text.align_pt) {
        const double dx = text.align_pt->x - text.insert.x, dy = text.align_pt->y - text.insert.y;
        if (std::hypot(dx, dy) > 1e-12) {
            angle = std::atan2(dy, dx);
            if (!std::isfinite(angle)) angle = 0.0;
            if (angle < 0.0) angle += 2.0 * std::numbers::pi;
        }
    }
    const fonts::TextLayout layout = text_layout(document, text, text.value);
    const double c = std::cos(angle), s = std::sin(angle);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double umin = inf, umax = -inf, vmin = inf, vmax = -inf;
    for (const auto& line : layout.polylines)
        for (const fonts::Point p : line) {
            const double u = p.x * c + p.y * s, v = p.y * c - p.x * s;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    if (!(umin < umax) || !std::isfinite(umin + umax) || !std::isfinite(vmin + vmax)) return std::nullopt;
    return corners(umin - m, vmin - m, umax + m, vmax + m, angle, {0.0, 0.0});
}

std::optional<std::array<Vec2, 4>> mtext_box(const doc::Document& document, const doc::MText& mtext, double m) {
    // Laid out in its own frame: at the origin, unturned.
    doc::MText own = mtext;
    own.insert = {};
    own.rotation = 0.0;
    const fonts::Box box = mtext_layout(document, own).bounding_box;
    const bool finite = std::isfinite(box.min_x) && std::isfinite(box.min_y) && std::isfinite(box.max_x) &&
                        std::isfinite(box.max_y);
    if (!finite || !(box.min_y <= box.max_y) || !(box.max_x - box.min_x > 0.0)) return std::nullopt;
    const double angle = std::isfinite(mtext.rotation) ? mtext.rotation : 0.0;
    return corners(box.min_x - m, box.min_y - m, box.max_x + m, box.max_y + m, angle, mtext.insert.xy());
}

}  // namespace

doc::TextStyle text_style_or_standard(const doc::Document& document, std::string_view name) {
    if (const doc::TextStyle* style = document.text_style(name)) return *style;
    return doc::TextStyle::standard();
}

fonts::TextLayout text_layout(const doc::Document& document, const doc::Text& text, std::string_view characters) {
    const doc::TextStyle style = text_style_or_standard(document, text.style);
    const fonts::Font font = style_font(style);
    fonts::TextPlacement placement;
    if (text.align_pt) placement.alignment_point = point_of(*text.align_pt);
    placement.insertion_point = point_of(text.insert);
    placement.height = text.height;
    placement.rotation = text.rotation;
    placement.width_factor = text.width_factor;
    placement.oblique = text.oblique;
    placement.backward = style.backwards;
    placement.upside_down = style.upside_down;
    placement.horizontal_justification = static_cast<std::uint8_t>(text.halign);
    placement.vertical_justification = static_cast<std::uint8_t>(text.valign);
    fonts::PlacedText placed = fonts::place_text(font, characters, placement);

    fonts::TextLayout layout;
    for (const auto& s : placed.geometry.strokes) layout.polylines.push_back(s);
    for (const auto& o : placed.geometry.outlines)
        for (const auto& ring : o) layout.polylines.push_back(ring);
    layout.runs.push_back({std::move(placed.geometry), fonts::ColourOverride::none()});
    layout.lines.emplace_back(characters);
    layout.bounding_box = placed.box;
    return layout;
}

fonts::TextParams mtext_params(const doc::Document& document, const doc::MText& mtext) {
    const doc::TextStyle style = text_style_or_standard(document, mtext.style);
    fonts::TextParams params;
    params.font = style_font(style);
    if (mtext.columns) {
        const doc::MTextColumns& c = *mtext.columns;
        fonts::ColumnSettings cs;
        cs.kind = column_kind_code(c.kind);
        if (cs.kind != 0 && !c.auto_height) cs.heights = c.heights;
        cs.count = c.count < 1 ? 1 : c.count;
        cs.gutter = c.gutter;
        cs.column_height = c.height;
        cs.flow_reversed = c.flow_reversed ? 1 : 0;
        params.columns = std::move(cs);
    }
    params.insertion_point = point_of(mtext.insert);
    params.height = mtext.height;
    params.reference_width = mtext.width;
    params.rotation = mtext.rotation;
    params.line_spacing_factor = mtext.line_spacing;
    params.width_factor = style.width_factor;
    params.oblique = style.oblique;
    params.exact_line_spacing = mtext.line_spacing_exact ? 1 : 0;
    params.attachment = mtext.attach;
    return params;
}

fonts::TextLayout mtext_layout(const doc::Document& document, const doc::MText& mtext) {
    return fonts::layout_text(mtext.contents, mtext_params(document, mtext));
}

std::optional<std::array<Vec2, 4>> text_box_corners(const doc::Document& document, const doc::Entity& entity,
                                                    double margin) {
    if (const auto* text = doc::get_if<doc::Text>(&entity.kind)) return text_box(document, *text, margin);
    if (const auto* mtext = doc::get_if<doc::MText>(&entity.kind)) return mtext_box(document, *mtext, margin);
    return std::nullopt;
}

ResolvedColor run_color(const fonts::ColourOverride& colour, const ResolvedColor& given) {
    if (colour.kind == 1) {
        return {false, static_cast<std::uint8_t>(colour.true_colour >> 16),
                static_cast<std::uint8_t>(colour.true_colour >> 8), static_cast<std::uint8_t>(colour.true_colour), 0};
    }
    if (colour.kind == 0 && colour.index >= 1 && colour.index <= 255) {
        const doc::Rgb rgb = doc::palette()[colour.index];
        return {colour.index == 7, rgb.r, rgb.g, rgb.b, static_cast<std::uint8_t>(colour.index)};
    }
    return given;
}

}  // namespace plandrix::render
