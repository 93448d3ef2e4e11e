#include "render/dim/builder.hpp"

#include <algorithm>
#include <cmath>

#include "doc/text.hpp"
#include "fonts/mtext.hpp"
#include "fonts/text_codes.hpp"
#include "fonts/text_layout.hpp"
#include "fonts/unicode.hpp"
#include "render/dim/layouts.hpp"
#include "render/element_routines.hpp"
#include "render/tolerance.hpp"

namespace plandrix::render {

namespace {

constexpr std::size_t kMaxBreaks = 1000;

std::vector<Vec2> to_vec2(const fonts::Polyline& p) {
    std::vector<Vec2> out;
    out.reserve(p.size());
    for (const auto& q : p) out.push_back({q.x, q.y});
    return out;
}

std::string decoded_plain_text(std::string_view mtext) {
    std::string out;
    for (const fonts::DecodedChar& d : fonts::decode_text_codes(fonts::mtext_plain_text(mtext)))
        fonts::append_utf8(out, d.c);
    return out;
}

double width_of(const DimLayoutContext& c, std::string_view text) { return text_extent_width(c, text).first; }

// The frame around the text of an inspection dimension: separators after
// the label and before the rate, top and bottom lines, and round or pointed
// ends. Every piece is drawn after the text background.
void inspection_frame(const DimLayoutContext& c, DimensionGeometry& g, const doc::Inspection& inspect, double w,
                      Vec2 centre, Vec2 t, Vec2 n, double a, double b) {
    const double pad = std::max(width_of(c, "x  x") - 2.0 * width_of(c, "x"), 0.0);
    const double wl = width_of(c, inspect.label);
    const double wr = width_of(c, inspect.rate);
    auto separator = [&](double s) { dim::add_late_line(g, {centre + t * s - n * b, centre + t * s + n * b}); };
    double start = -w / 2.0;
    if (!inspect.label.empty()) {
        separator(wl - w / 2.0 + pad / 2.0);
        start = wl - w / 2.0 + pad;
    }
    if (!inspect.rate.empty()) {
        const double parts = (inspect.label.empty() ? 0.0 : 1.0) + 1.0;
        separator(start + std::max(w - wl - wr - pad * parts, 0.0) + pad / 2.0);
    }
    dim::add_late_line(g, {centre - t * a + n * b, centre + t * a + n * b});
    dim::add_late_line(g, {centre - t * a - n * b, centre + t * a - n * b});
    for (const double sigma : {-1.0, 1.0}) {
        std::vector<Vec2> end;
        if (inspect.shape == 1) {
            end = {centre + t * (sigma * a) + n * b, centre + t * (sigma * (a + b)), centre + t * (sigma * a) - n * b};
        } else {
            frame_arc_points(end, centre, t, n, b, a, sigma, 0, 12);
        }
        dim::add_late_line(g, std::move(end));
    }
}

}  // namespace

DimensionGeometry dimension_text_geometry(const doc::Dimension& dimension, const doc::DimStyle& style,
                                          double dimscale, const DimTextFont& font) {
    // 1.
    const DimLayoutContext c = DimLayoutContext::make(dimension, style, dimscale, font);
    DimensionGeometry g;
    Vec2 position = dimension.text_mid.xy();
    double rotation = 0.0;

    // 2.
    using K = doc::DimKind;
    std::visit(
        [&](const auto& kind) {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, K::Linear> || std::is_same_v<T, K::Aligned>)
                dim::linear_layout(c, g, position, rotation);
            else if constexpr (std::is_same_v<T, K::Angular> || std::is_same_v<T, K::Angular3P>)
                dim::angular_layout(c, g, position, rotation);
            else if constexpr (std::is_same_v<T, K::Diameter>)
                dim::radial_layout(c, g, position, rotation);
            else if constexpr (std::is_same_v<T, K::Radius>) {
                if (dimension.marks.jogged) dim::jogged_radius_layout(c, g, position, rotation);
                else dim::radial_layout(c, g, position, rotation);
            } else if constexpr (std::is_same_v<T, K::Ordinate>)
                dim::ordinate_layout(c, g, position, rotation);
            else
                dim::arc_length_layout(c, g, position, rotation);
        },
        dimension.kind.value);

    // 3. The user's rotation replaces the automatic one.
    if (std::isfinite(dimension.text_rotation) && dimension.text_rotation != 0.0) rotation = dimension.text_rotation;

    // 4. Breaks.
    const std::size_t breaks = std::min(dimension.marks.breaks.size(), kMaxBreaks);
    for (std::size_t i = 0; i < breaks; ++i) {
        const doc::DimBreak& b = dimension.marks.breaks[i];
        dim::cut_by_circle(g, b.at.xy(), b.size / 2.0, 2);
    }

    // 5, 6. Inspection frame and text background around the text.
    if (!g.text.empty()) {
        const auto [w, h] = text_extent_width(c, g.text);
        const Vec2 t{std::cos(rotation), std::sin(rotation)};
        const Vec2 n{-t.y, t.x};
        const double a = w / 2.0 + c.gap;
        const double b = h / 2.0 + c.gap;
        const auto& inspect = dimension.marks.inspect;
        if (inspect && (inspect->shape == 0 || inspect->shape == 1))
            inspection_frame(c, g, *inspect, w, position, t, n, a, b);
        if (style.text_fill != 0)
            g.text_box = {position - t * a - n * b, position + t * a - n * b, position + t * a + n * b,
                          position - t * a + n * b};
    }

    // 7. The laid-out text.
    g.plain_text = decoded_plain_text(g.text);
    if (!g.text.empty()) {
        fonts::TextParams params;
        params.font = c.font.font;
        params.height = c.text_height;
        params.width_factor = c.width_factor;
        params.oblique = c.font.oblique;
        params.rotation = rotation;
        params.attachment = 5;
        params.insertion_point = {position.x, position.y};
        fonts::TextLayout layout = fonts::layout_text(g.text, params);
        for (auto& run : layout.runs) {
            const std::size_t base = g.text_fills.size();
            for (const auto& stroke : run.geometry.strokes) g.text_strokes.push_back(to_vec2(stroke));
            for (const auto& outline : run.geometry.outlines) {
                std::vector<std::vector<Vec2>> rings;
                for (const auto& ring : outline) rings.push_back(to_vec2(ring));
                g.text_fills.push_back(std::move(rings));
            }
            for (fonts::GlyphRecord record : run.geometry.glyph_records) {
                record.outline_index += base;
                g.text_triangles.push_back(std::move(record));
            }
        }
    }

    // 8.
    g.text_position = position;
    g.text_rotation = rotation;
    g.text_height = c.text_height;
    return g;
}

doc::DimStyle effective_dim_style(const doc::Document& document, const doc::Dimension& dimension) {
    for (const doc::DimStyle& s : document.dim_styles)
        if (doc::text::iequals(s.name, dimension.style)) return s.with_overrides(dimension.overrides);
    return doc::DimStyle::standard().with_overrides(dimension.overrides);
}

double header_dimscale(const doc::Document& document) { return document.header.get_f64("DIMSCALE", 1.0); }

DimensionGeometry dimension_geometry(const doc::Document& document, const doc::Dimension& dimension) {
    const doc::DimStyle style = effective_dim_style(document, dimension);
    const doc::TextStyle ts = text_style_or_standard(document, style.text_style);
    DimTextFont font;
    font.font = fonts::resolve_font(ts.font, ts.big_font, ts.vertical);
    font.fixed_height = ts.height;
    font.width_factor = ts.width_factor;
    font.oblique = ts.oblique;
    return dimension_text_geometry(dimension, style, header_dimscale(document), font);
}

DimensionGeometry dimension_geometry_preview(const doc::Dimension& dimension, const doc::DimStyle& style,
                                             double dimscale) {
    return dimension_text_geometry(dimension, style, dimscale);
}

}  // namespace plandrix::render
