#include "render/linetype.hpp"

#include <cmath>
#include <numbers>

#include "doc/text.hpp"
#include "fonts/font.hpp"
#include "fonts/place.hpp"
#include "fonts/shx.hpp"

namespace plandrix::render {

using doc::Vec2;

namespace {

double pattern_length(const doc::Linetype& lt, double s) {
    double total = 0.0;
    for (const auto& e : lt.pattern) total += std::abs(e.length) * s;
    return total;
}

double path_length(const std::vector<Vec2>& pts) {
    double total = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).length();
    return total;
}

// Whether a path of this length is drawn continuous under a pattern of
// length `l`.
bool draws_continuous(double length, double l, double min_length) {
    return l < min_length || l <= 1e-12 || length / l > kMaxPatternRepeats;
}

std::size_t geometry_points(const fonts::GlyphGeometry& g) {
    std::size_t n = 0;
    for (const auto& s : g.strokes) n += s.size();
    for (const auto& c : g.outlines)
        for (const auto& ring : c) n += ring.size();
    return n;
}

double positive_or_one(double v) { return std::isfinite(v) && v > 0.0 ? v : 1.0; }
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

const doc::TextStyle* find_text_style(const doc::Document& document, std::string_view name) {
    for (const auto& st : document.text_styles)
        if (doc::text::iequals(st.name, name)) return &st;
    return nullptr;
}

// A shape font is named by the drawing: only a bare file name is looked up,
// and only on the font search path.
bool is_bare_font_name(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name.find(':') == std::string_view::npos;
}

void mirror(fonts::GlyphGeometry& g, bool backwards, bool upside_down) {
    if (!backwards && !upside_down) return;
    auto flip = [&](fonts::Point& p) {
        if (backwards) p.x = -p.x;
        if (upside_down) p.y = -p.y;
    };
    for (auto& s : g.strokes)
        for (auto& p : s) flip(p);
    for (auto& c : g.outlines)
        for (auto& ring : c)
            for (auto& p : ring) flip(p);
}

struct PreparedItem {
    fonts::GlyphGeometry geometry;
    std::size_t point_count = 0;
    double position = 0.0;
    double rotation = 0.0;
    Vec2 offset;
    bool absolute = false;
};

std::optional<fonts::GlyphGeometry> text_element(const doc::Document& document, const doc::LinetypeElement& e,
                                                 double s) {
    const doc::TextStyle* found = find_text_style(document, e.style ? *e.style : std::string_view("Standard"));
    doc::TextStyle style = found ? *found : doc::TextStyle::standard();
    if (!found) {
        style.font = "Plandrix Stroke";
        style.big_font.clear();
        style.height = 0.0;
        style.width_factor = 1.0;
        style.oblique = 0.0;
        style.backwards = style.upside_down = style.vertical = false;
    }
    const double h = positive_or_one(e.scale) * positive_or_one(style.height) * s;
    if (!std::isfinite(h) || h <= 0.0) return std::nullopt;
    fonts::Font font = fonts::resolve_font(style.font, style.big_font, style.vertical);
    fonts::GlyphGeometry g = fonts::layout_in_font(font, *e.text, h, style.width_factor, style.oblique);
    mirror(g, style.backwards, style.upside_down);
    return g;
}

std::optional<fonts::GlyphGeometry> shape_element(const doc::Document& document, const doc::LinetypeElement& e,
                                                  double s) {
    const doc::TextStyle* style = find_text_style(document, *e.style);
    if (!style || !is_bare_font_name(style->font)) return std::nullopt;
    fonts::ShxFontPtr font = fonts::load_shx(style->font);
    if (!font || !font->has_shape(*e.shape)) return std::nullopt;
    fonts::ShxGlyphPtr glyph = fonts::shx_glyph(*font, *e.shape, false);
    if (!glyph) return std::nullopt;
    const double font_height = font->above > 0.0 ? font->above : 1.0;
    const double size = positive_or_one(e.scale) * s / font_height;
    if (!std::isfinite(size) || size <= 0.0) return std::nullopt;
    fonts::GlyphGeometry g;
    g.strokes = glyph->strokes;
    for (auto& stroke : g.strokes)
        for (auto& p : stroke) p = {p.x * size, p.y * size};
    return g;
}

}  // namespace

double effective_linetype_scale(double scale) { return std::isfinite(scale) && scale > 0.0 ? scale : 1.0; }

std::vector<Run> apply_linetype(const std::vector<Vec2>& points, const doc::Linetype& linetype, double scale,
                                double min_length) {
    const double s = effective_linetype_scale(scale);
    const double l = pattern_length(linetype, s);
    if (points.size() < 2 || draws_continuous(path_length(points), l, min_length)) return {points};

    const auto& pat = linetype.pattern;
    const std::size_t n = pat.size();
    std::vector<Run> runs;
    Run current;
    bool pen = false;
    std::size_t element = 0;
    double remaining = 0.0;
    std::size_t changes = 0;

    // Takes element `i`: a dot is emitted and the one after it taken.
    auto take = [&](std::size_t i, Vec2 at) {
        double len = pat[i].length * s;
        if (len == 0.0) {
            runs.push_back({at});
            i = (i + 1) % n;
            len = pat[i].length * s;
        }
        element = i;
        remaining = std::abs(len);
        pen = len > 0.0;
        if (pen) current = {at};
    };
    take(0, points[0]);

    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1];
        const Vec2 b = points[i];
        const double seg = (b - a).length();
        if (!(seg >= 1e-15)) continue;
        const Vec2 dir = (b - a) * (1.0 / seg);
        double pos = 0.0;
        while (remaining < seg - pos) {
            pos += remaining;
            const Vec2 at = a + dir * pos;
            if (pen) {
                current.push_back(at);
                if (current.size() >= 2) runs.push_back(std::move(current));
                current.clear();
            }
            if (++changes > kMaxElementChanges) return {points};
            take((element + 1) % n, at);
        }
        remaining -= seg - pos;
        if (pen) current.push_back(b);
    }
    if (pen && current.size() >= 2) runs.push_back(std::move(current));
    return runs;
}

std::optional<std::vector<std::pair<double, double>>> linetype_dash_spans(double length,
                                                                          const doc::Linetype& linetype,
                                                                          double scale, double min_length) {
    const double s = effective_linetype_scale(scale);
    const double l = pattern_length(linetype, s);
    if (!std::isfinite(length) || !(length > 0.0) || draws_continuous(length, l, min_length)) return std::nullopt;
    std::vector<std::pair<double, double>> spans;
    bool any_drawn = false;
    for (const auto& e : linetype.pattern) any_drawn = any_drawn || e.length >= 0.0;
    if (!any_drawn) return spans;
    double d = 0.0;
    std::size_t walked = 0;
    for (std::size_t i = 0; d < length; i = (i + 1) % linetype.pattern.size()) {
        if (spans.size() > kMaxDashSpans || walked > kMaxSpanElements) break;
        ++walked;
        const double g = linetype.pattern[i].length * s;
        if (g >= 0.0) spans.emplace_back(d, std::min(d + g, length));
        d += std::abs(g);
    }
    return spans;
}

std::vector<PlacedGlyphs> linetype_glyphs(const doc::Document& document, const std::vector<Vec2>& points,
                                          const doc::Linetype& linetype, double scale, double min_length) {
    if (points.size() < 2) return {};
    bool any = false;
    for (const auto& e : linetype.pattern)
        any = any || (e.text && !e.text->empty()) || e.shape.has_value();
    if (!any) return {};
    const double s = effective_linetype_scale(scale);
    const double l = pattern_length(linetype, s);
    const double length = path_length(points);
    if (!std::isfinite(l) || !std::isfinite(length) || draws_continuous(length, l, min_length)) return {};

    std::vector<PreparedItem> items;
    double p = 0.0;
    for (const auto& e : linetype.pattern) {
        p += std::abs(e.length) * s;
        std::optional<fonts::GlyphGeometry> g;
        if (e.text && !e.text->empty())
            g = text_element(document, e, s);
        else if (e.shape && *e.shape != 0 && e.style)
            g = shape_element(document, e, s);
        if (!g) continue;
        PreparedItem item;
        item.point_count = geometry_points(*g);
        item.geometry = std::move(*g);
        item.position = p;
        item.rotation = finite_or_zero(e.rotation);
        item.offset = {finite_or_zero(e.offset.x * s), finite_or_zero(e.offset.y * s)};
        item.absolute = e.absolute;
        items.push_back(std::move(item));
    }
    if (items.empty()) return {};

    // The segments that carry length, for the anchor search.
    std::vector<std::size_t> segs;
    for (std::size_t i = 1; i < points.size(); ++i)
        if ((points[i] - points[i - 1]).length() > 1e-15) segs.push_back(i);
    if (segs.empty()) return {};

    std::vector<PlacedGlyphs> out;
    std::size_t placed_points = 0;
    std::size_t seg_cursor = 0;
    double seg_start_distance = 0.0;
    for (double base = 0.0; base <= length; base += l) {
        for (const auto& item : items) {
            const double anchor = base + item.position;
            if (anchor > length + 1e-9 || out.size() >= kMaxGlyphItems ||
                placed_points + item.point_count > kMaxGlyphPoints)
                return out;
            // Anchors only move forward, so the segment search resumes.
            while (seg_cursor + 1 < segs.size()) {
                const std::size_t i = segs[seg_cursor];
                const double len = (points[i] - points[i - 1]).length();
                if (anchor <= seg_start_distance + len) break;
                seg_start_distance += len;
                ++seg_cursor;
            }
            const std::size_t i = segs[seg_cursor];
            const Vec2 a = points[i - 1];
            const Vec2 d = (points[i] - a) * (1.0 / (points[i] - a).length());
            const Vec2 nrm{-d.y, d.x};
            const Vec2 pos = a + d * (anchor - seg_start_distance + item.offset.x) + nrm * item.offset.y;
            double rotation = item.rotation;
            if (!item.absolute) {
                double dir = std::atan2(d.y, d.x);
                if (!std::isfinite(dir)) dir = 0.0;
                if (dir < 0.0) dir += 2.0 * std::numbers::pi;
                rotation += dir;
            }
            PlacedGlyphs g{item.geometry};
            g.geometry.transform({0.0, 0.0}, rotation, {pos.x, pos.y});
            placed_points += item.point_count;
            out.push_back(std::move(g));
        }
    }
    return out;
}

}  // namespace plandrix::render
