#include "render/sheet.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/text.hpp"

namespace plandrix::render {

namespace {

constexpr double kInch = 25.4;
constexpr double kLargest = std::numeric_limits<double>::max();

// Unicode white space (the White_Space property).
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The length of the UTF-8 sequence starting at s[i] and its code point; a
// byte that starts no valid sequence stands for itself.
std::pair<std::size_t, char32_t> next_code_point(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return {1, b0};
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b >> 6) != 0x2) return {1, b0};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {len, cp};
}

// The comparison key of a paper name: white space, hyphens and underscores
// removed, ASCII letters lower-cased.
std::string name_key(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto [len, cp] = next_code_point(name, i);
        if (!is_white_space(cp) && cp != U'-' && cp != U'_') key.append(name.substr(i, len));
        i += len;
    }
    return doc::text::ascii_lower(key);
}

PaperSize iso(std::string_view display, std::string_view short_name, std::string_view iso_name, double w,
              double h) {
    return PaperSize{display, {short_name, iso_name}, w, h, false};
}

PaperSize inches(std::string_view display, std::vector<std::string_view> aliases, double w, double h) {
    return PaperSize{display, std::move(aliases), w * kInch, h * kInch, true};
}

const std::vector<PaperSize>& table() {
    static const std::vector<PaperSize> rows = {
        iso("ISO A0 (841.00 x 1189.00 MM)", "A0", "ISO A0", 841, 1189),
        iso("ISO A1 (594.00 x 841.00 MM)", "A1", "ISO A1", 594, 841),
        iso("ISO A2 (420.00 x 594.00 MM)", "A2", "ISO A2", 420, 594),
        iso("ISO A3 (297.00 x 420.00 MM)", "A3", "ISO A3", 297, 420),
        iso("ISO A4 (210.00 x 297.00 MM)", "A4", "ISO A4", 210, 297),
        iso("ISO A5 (148.00 x 210.00 MM)", "A5", "ISO A5", 148, 210),
        iso("ISO A6 (105.00 x 148.00 MM)", "A6", "ISO A6", 105, 148),
        iso("ISO B0 (1000.00 x 1414.00 MM)", "B0", "ISO B0", 1000, 1414),
        iso("ISO B1 (707.00 x 1000.00 MM)", "B1", "ISO B1", 707, 1000),
        iso("ISO B2 (500.00 x 707.00 MM)", "B2", "ISO B2", 500, 707),
        iso("ISO B3 (353.00 x 500.00 MM)", "B3", "ISO B3", 353, 500),
        iso("ISO B4 (250.00 x 353.00 MM)", "B4", "ISO B4", 250, 353),
        iso("ISO B5 (176.00 x 250.00 MM)", "B5", "ISO B5", 176, 250),
        inches("ANSI A (8.50 x 11.00 Inches)", {"ANSI A", "Letter", "A-size"}, 8.5, 11),
        inches("Legal (8.50 x 14.00 Inches)", {"Legal"}, 8.5, 14),
        inches("ANSI B (11.00 x 17.00 Inches)", {"ANSI B", "Tabloid", "Ledger", "B-size"}, 11, 17),
        inches("ANSI C (17.00 x 22.00 Inches)", {"ANSI C", "C-size"}, 17, 22),
        inches("ANSI D (22.00 x 34.00 Inches)", {"ANSI D", "D-size"}, 22, 34),
        inches("ANSI E (34.00 x 44.00 Inches)", {"ANSI E", "E-size"}, 34, 44),
        inches("ARCH A (9.00 x 12.00 Inches)", {"ARCH A"}, 9, 12),
        inches("ARCH B (12.00 x 18.00 Inches)", {"ARCH B"}, 12, 18),
        inches("ARCH C (18.00 x 24.00 Inches)", {"ARCH C"}, 18, 24),
        inches("ARCH D (24.00 x 36.00 Inches)", {"ARCH D"}, 24, 36),
        inches("ARCH E1 (30.00 x 42.00 Inches)", {"ARCH E1"}, 30, 42),
        inches("ARCH E (36.00 x 48.00 Inches)", {"ARCH E"}, 36, 48),
    };
    return rows;
}

// Millimetres per paper unit by the drawing's measurement alone: metric
// drawings measure paper in millimetres, every other drawing in inches.
double unit_by_measurement(const doc::Document& document) {
    const doc::HeaderValue* m = document.header.get("MEASUREMENT");
    if (m == nullptr) return kInch;
    const auto* i = std::get_if<doc::HeaderValue::Int>(&m->value);
    return i != nullptr && i->value == 1 ? 1.0 : kInch;
}

double paper_unit(const doc::Document& document, const doc::DrawingLayout& layout) {
    return layout.page.paper_mm ? 1.0 : unit_by_measurement(document);
}

// A span that overflows from finite bounds counts as the largest double.
double span_of(double lo, double hi) {
    const double s = hi - lo;
    return std::isinf(s) && std::isfinite(lo) && std::isfinite(hi) ? kLargest : s;
}

double round_half_away(double v) { return std::round(v); }

std::uint32_t clamp_pixels(double v) {
    if (std::isnan(v)) return 16;
    return static_cast<std::uint32_t>(std::clamp(v, 16.0, 4294967295.0));
}

}  // namespace

std::span<const PaperSize> paper_table() { return table(); }

std::optional<PaperSize> paper_size_by_name(std::string_view name) {
    const std::string key = name_key(name);
    if (key.empty()) return std::nullopt;
    for (const PaperSize& row : table()) {
        if (name_key(row.display_name) == key) return row;
        for (std::string_view alias : row.aliases)
            if (name_key(alias) == key) return row;
    }
    return std::nullopt;
}

const doc::DrawingLayout* layout_by_name(const doc::Document& document, std::string_view name) {
    for (const doc::DrawingLayout& l : document.layouts)
        if (l.name == name) return &l;
    for (const doc::DrawingLayout& l : document.layouts)
        if (doc::text::iequals(l.name, name)) return &l;
    return nullptr;
}

std::optional<Sheet> sheet_setup(const doc::Document& document, std::string_view layout_name) {
    const doc::DrawingLayout* layout = layout_by_name(document, layout_name);
    if (layout == nullptr) return std::nullopt;
    const doc::PlotSettings& page = layout->page;
    const double u = paper_unit(document, *layout);
    auto side = [](double mm, double fallback) {
        return mm > 0.0 && std::isfinite(mm) ? std::min(mm, 100000.0) : fallback;
    };
    const double a = side(page.width_mm, 215.9);
    const double b = side(page.height_mm, 279.4);
    double width = page.landscape ? std::max(a, b) : std::min(a, b);
    double height = page.landscape ? std::min(a, b) : std::max(a, b);
    std::array<double, 4> m{};
    for (std::size_t i = 0; i < 4; ++i) {
        const double v = page.margins_mm[i];
        m[i] = std::isfinite(v) && v >= 0.0 ? v : 0.0;
    }
    width /= u;
    height /= u;
    for (double& v : m) v /= u;
    const auto [left, bottom, right, top] = m;
    Sheet sheet;
    sheet.paper_size = {width, height};
    sheet.mm_per_unit = u;
    if (left + right >= width || bottom + top >= height) {
        sheet.printable_min = {0.0, 0.0};
        sheet.printable_max = {width, height};
    } else {
        sheet.printable_min = {left, bottom};
        sheet.printable_max = {width - right, height - top};
    }
    return sheet;
}

double paper_unit_of(const doc::Document& document, doc::Handle entity_handle) {
    for (const doc::DrawingLayout& layout : document.layouts)
        if (layout.entities.contains(entity_handle)) return paper_unit(document, layout);
    return unit_by_measurement(document);
}

PlotArea plot_area(const doc::PlotSettings& page) {
    PlotArea area;
    const auto& w = page.plot_window;
    if (doc::text::iequals(page.plot_area, "window") &&
        std::all_of(w.begin(), w.end(), [](double v) { return std::isfinite(v); })) {
        const Rect r{std::min(w[0], w[2]), std::min(w[1], w[3]), std::max(w[0], w[2]), std::max(w[1], w[3])};
        if (r.max_x - r.min_x > 0.0 && r.max_y - r.min_y > 0.0) area.window = r;
    }
    const bool scale_usable =
        page.scale > 0.0 && std::isfinite(page.scale) && std::abs(page.scale - 1.0) > 1e-9;
    if (area.window) {
        area.fit = page.scale_to_fit;
        area.use_scale = area.fit ? false : scale_usable;
    } else if (page.scale_to_fit) {
        area.fit = doc::text::iequals(page.plot_area, "extents");
        area.use_scale = false;
    } else {
        area.fit = false;
        area.use_scale = scale_usable;
    }
    area.scale = page.scale;
    area.centre = page.center;
    return area;
}

FitView fit_view(const Rect& window, std::uint32_t width_px, std::uint32_t height_px, double margin) {
    FitView v;
    v.width = width_px;
    v.height = height_px;
    if (window.min_x <= window.max_x && window.min_y <= window.max_y) {
        const double sx = std::max(span_of(window.min_x, window.max_x), 1e-9);
        const double sy = std::max(span_of(window.min_y, window.max_y), 1e-9);
        const double s = (1.0 - margin) * std::min(width_px / sx, height_px / sy);
        v.scale = s > 0.0 && std::isfinite(s) ? s : 1.0;
        auto mid = [](double lo, double hi) {
            return std::signbit(lo) != std::signbit(hi) ? lo / 2 + hi / 2 : lo + (hi - lo) / 2;
        };
        v.centre_x = mid(window.min_x, window.max_x);
        v.centre_y = mid(window.min_y, window.max_y);
    }
    return v;
}

FitView image_size_for_window(const Rect& window, std::optional<std::uint32_t> width,
                              std::optional<std::uint32_t> height) {
    double aspect = 1.0;
    if (window.min_x <= window.max_x && window.min_y <= window.max_y) {
        const double sx = span_of(window.min_x, window.max_x);
        const double sy = span_of(window.min_y, window.max_y);
        if (sx > 1e-12 && sy > 1e-12) aspect = sx / sy;
    }
    double w = 0.0;
    double h = 0.0;
    if (width && !height) {
        w = clamp_pixels(*width);
        h = round_half_away(*width / aspect);
    } else if (height && !width) {
        h = *height;
        w = clamp_pixels(round_half_away(aspect * *height));
    } else if (width && height) {
        w = *width;
        h = *height;
    } else {
        w = 1600;
        h = round_half_away(1600 / aspect);
    }
    return fit_view(window, static_cast<std::uint32_t>(w), clamp_pixels(h), 0.0);
}

}  // namespace plandrix::render
