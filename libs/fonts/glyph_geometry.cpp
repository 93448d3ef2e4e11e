#include "fonts/glyph_geometry.hpp"

#include <cmath>

#include <hb.h>
#include <hb-ot.h>

namespace plandrix::fonts {

FontData::FontData(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

FontData::~FontData() {
    for (auto& [index, face] : faces_)
        if (face->font) hb_font_destroy(face->font);
}

namespace {

// Capital height at an em of 1000: the OS/2 value, else the top of "H",
// else 0.72 of the ascender; at least 1.
double measure_cap_height(hb_font_t* font, double k) {
    double result = 0.0;
    hb_position_t cap = 0;
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) && cap > 0) {
        result = cap * k;
    } else {
        hb_codepoint_t h = 0;
        hb_glyph_extents_t ext{};
        if (hb_font_get_nominal_glyph(font, 'H', &h) && hb_font_get_glyph_extents(font, h, &ext) && ext.y_bearing > 0) {
            result = ext.y_bearing * k;
        } else {
            hb_font_extents_t fe{};
            hb_font_get_h_extents(font, &fe);
            result = 0.72 * fe.ascender * k;
        }
    }
    return std::isfinite(result) && result >= 1 ? result : 1.0;
}

}  // namespace

const FontData::Face& FontData::face(std::uint32_t index) const {
    if (index < kFastFaces)
        if (const Face* f = fast_[index].load(std::memory_order_acquire)) return *f;
    std::lock_guard lock(mutex_);
    for (const auto& [i, f] : faces_)
        if (i == index) return *f;
    auto made = std::make_unique<Face>();
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes_.data()),
                                     static_cast<unsigned>(bytes_.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    if (index < hb_face_count(blob)) {
        hb_face_t* face = hb_face_create(blob, index);
        if (hb_face_get_table_tags(face, 0, nullptr, nullptr) > 0) {
            hb_font_t* font = hb_font_create(face);
            const unsigned upem = hb_face_get_upem(face);
            hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
            hb_font_make_immutable(font);
            const double k = 1000.0 / (upem ? upem : 1);
            made->font = font;
            made->cap_height = measure_cap_height(font, k);
            hb_font_extents_t fe{};
            hb_font_get_h_extents(font, &fe);
            const double r = -fe.descender * k / made->cap_height;
            made->descent_ratio = std::isfinite(r) && r > 0 && r < 2 ? r : 0.0;
        }
        hb_face_destroy(face);
    }
    hb_blob_destroy(blob);
    const Face* result = made.get();
    faces_.emplace_back(index, std::move(made));
    if (index < kFastFaces) fast_[index].store(result, std::memory_order_release);
    return *result;
}

namespace {

template <typename F>
void each_point(GlyphGeometry& g, F&& f) {
    for (auto& line : g.strokes)
        for (auto& p : line) f(p);
    for (auto& outline : g.outlines)
        for (auto& ring : outline)
            for (auto& p : ring) f(p);
}

}  // namespace

void GlyphGeometry::translate(Point offset) {
    each_point(*this, [&](Point& p) {
        p.x += offset.x;
        p.y += offset.y;
    });
    for (auto& r : glyph_records) {
        r.origin.x += offset.x;
        r.origin.y += offset.y;
    }
}

void GlyphGeometry::transform(Point offset, double angle, Point target) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    auto map = [&](Point p) {
        const double x = p.x + offset.x;
        const double y = p.y + offset.y;
        return Point{c * x - s * y + target.x, s * x + c * y + target.y};
    };
    each_point(*this, [&](Point& p) { p = map(p); });
    for (auto& r : glyph_records) {
        const Point o = map(r.origin);
        const Point xe = map({r.origin.x + r.x_edge.x, r.origin.y + r.x_edge.y});
        const Point ye = map({r.origin.x + r.y_edge.x, r.origin.y + r.y_edge.y});
        r.x_edge = {xe.x - o.x, xe.y - o.y};
        r.y_edge = {ye.x - o.x, ye.y - o.y};
        r.origin = o;
    }
}

void GlyphGeometry::append(const GlyphGeometry& other) {
    const std::size_t base = outlines.size();
    for (GlyphRecord r : other.glyph_records) {
        r.outline_index += base;
        glyph_records.push_back(std::move(r));
    }
    strokes.insert(strokes.end(), other.strokes.begin(), other.strokes.end());
    outlines.insert(outlines.end(), other.outlines.begin(), other.outlines.end());
}

void GlyphGeometry::append(GlyphGeometry&& other) {
    const std::size_t base = outlines.size();
    for (auto& r : other.glyph_records) {
        r.outline_index += base;
        glyph_records.push_back(std::move(r));
    }
    for (auto& s : other.strokes) strokes.push_back(std::move(s));
    for (auto& o : other.outlines) outlines.push_back(std::move(o));
}

std::pair<double, double> GlyphGeometry::y_range(const GlyphGeometry& g, std::pair<double, double> range) {
    auto widen = [&](const Point& p) {
        if (!std::isfinite(p.y)) return;
        range.first = std::min(range.first, p.y);
        range.second = std::max(range.second, p.y);
    };
    for (const auto& line : g.strokes)
        for (const auto& p : line) widen(p);
    for (const auto& outline : g.outlines)
        for (const auto& ring : outline)
            for (const auto& p : ring) widen(p);
    return range;
}

void GlyphGeometry::add_outline(Contours contours, const GlyphRecord* record) {
    if (record) {
        GlyphRecord r = *record;
        r.outline_index = outlines.size();
        glyph_records.push_back(std::move(r));
    }
    outlines.push_back(std::move(contours));
}

}  // namespace plandrix::fonts
