#include "fonts/outline.hpp"

#include <cmath>
#include <shared_mutex>
#include <unordered_map>

#include <hb.h>
#include <hb-ot.h>

namespace plandrix::fonts {

void OutlinePen::add(double x, double y) {
    if (overflow_) return;
    if (count_ >= kMaxPoints) {
        overflow_ = true;
        current_.clear();
        finished_.clear();
        return;
    }
    current_.push_back({x, y});
    ++count_;
}

void OutlinePen::move_to(double x, double y) {
    close();
    add(x, y);
}

void OutlinePen::line_to(double x, double y) { add(x, y); }

void OutlinePen::quadratic_to(double cx, double cy, double x, double y) {
    const Point p0 = current();
    for (int i = 1; i <= 6; ++i) {
        const double t = i / 6.0;
        const double u = 1 - t;
        add(u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y);
    }
}

void OutlinePen::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    const Point p0 = current();
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0;
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        add(a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y);
    }
}

void OutlinePen::close() {
    if (overflow_) return;
    if (current_.size() < 3) {
        current_.clear();
        return;
    }
    const Point f = current_.front();
    const Point l = current_.back();
    if (!(f.x == l.x) || !(f.y == l.y)) add(f.x, f.y);
    if (overflow_) return;
    finished_.push_back(std::move(current_));
    current_.clear();
}

Contours place_glyph_contours(const Contours& contours, double pen_x, double baseline_y, double scale, double w,
                              double shear) {
    Contours out;
    out.reserve(contours.size());
    for (const auto& ring : contours) {
        Polyline r;
        r.reserve(ring.size());
        for (const auto& p : ring) {
            const double y = baseline_y + p.y * scale;
            r.push_back({pen_x + p.x * scale * w + shear * y, y});
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<GlyphRecord> glyph_record(const GlyphOutline& glyph, char32_t c, double pen_x, double baseline_y,
                                        double scale, double w, double shear) {
    const double s = scale * 1000.0;
    if (glyph.glyph_id >= 65536 || !(std::isfinite(s) && s > 0)) return std::nullopt;
    const auto mapped = face_glyph(glyph.face, c);
    if (!mapped) return std::nullopt;
    GlyphRecord r;
    r.face = glyph.face;
    r.glyph_id = static_cast<std::uint16_t>(glyph.glyph_id);
    r.origin = {pen_x, baseline_y};
    r.x_edge = {w * s, 0.0};
    r.y_edge = {shear * s, s};
    r.character = c;
    return r;
}

namespace {

hb_font_t* hb(const FaceHandle& face) { return face.data ? face.data->font(face.index) : nullptr; }

double em_scale(hb_font_t* font) {
    const unsigned upem = hb_face_get_upem(hb_font_get_face(font));
    return 1000.0 / (upem ? upem : 1);
}

struct DrawContext {
    OutlinePen* pen;
    double k;
};

void on_move(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* d = static_cast<DrawContext*>(data);
    d->pen->move_to(x * d->k, y * d->k);
}
void on_line(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* d = static_cast<DrawContext*>(data);
    d->pen->line_to(x * d->k, y * d->k);
}
void on_quad(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
    auto* d = static_cast<DrawContext*>(data);
    d->pen->quadratic_to(cx * d->k, cy * d->k, x * d->k, y * d->k);
}
void on_cubic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) {
    auto* d = static_cast<DrawContext*>(data);
    d->pen->cubic_to(c1x * d->k, c1y * d->k, c2x * d->k, c2y * d->k, x * d->k, y * d->k);
}
void on_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { static_cast<DrawContext*>(data)->pen->close(); }

hb_draw_funcs_t* draw_funcs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, on_move, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, on_line, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, on_quad, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, on_cubic, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, on_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

struct CacheKey {
    const std::uint8_t* data;
    std::size_t length;
    std::uint32_t index;
    bool by_id;
    std::uint32_t code;
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& k) const noexcept {
        std::size_t h = std::hash<const void*>()(k.data);
        h ^= (static_cast<std::size_t>(k.code) * 0x9E3779B97F4A7C15ull) + (k.length << 1) + k.index + (k.by_id ? 7 : 0);
        return h;
    }
};

struct OutlineCache {
    std::shared_mutex mutex;
    std::unordered_map<CacheKey, GlyphOutlinePtr, CacheKeyHash> map;
    std::size_t points = 0;
};

OutlineCache& outline_cache() {
    static OutlineCache cache;
    return cache;
}

}  // namespace

bool face_opens(const FaceHandle& face) { return hb(face) != nullptr; }

std::optional<std::uint32_t> face_glyph(const FaceHandle& face, char32_t c) {
    hb_font_t* font = hb(face);
    if (!font) return std::nullopt;
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font, c, &g)) return std::nullopt;
    return g;
}

double cap_height(const FaceHandle& face) { return face.data ? face.data->face(face.index).cap_height : 1.0; }

std::optional<double> descent_ratio(const FaceHandle& face) {
    if (!face.data) return std::nullopt;
    const double r = face.data->face(face.index).descent_ratio;
    if (r > 0) return r;
    return std::nullopt;
}

bool has_contextual_forms(const FaceHandle& face) {
    hb_font_t* font = hb(face);
    if (!font) return false;
    hb_blob_t* blob = hb_face_reference_table(hb_font_get_face(font), HB_TAG('G', 'S', 'U', 'B'));
    unsigned len = 0;
    const auto* d = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(blob, &len));
    bool found = false;
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(d[at] << 8 | d[at + 1]); };
    if (d && len >= 10) {
        const std::size_t list = u16(6);
        if (list != 0 && list + 2 <= len) {
            const std::size_t count = u16(list);
            if (list + 2 + count * 6 <= len) {
                for (std::size_t i = 0; i < count && !found; ++i) {
                    const auto* tag = d + list + 2 + i * 6;
                    const std::string_view t(reinterpret_cast<const char*>(tag), 4);
                    found = t == "init" || t == "medi" || t == "fina";
                }
            }
        }
    }
    hb_blob_destroy(blob);
    return found;
}

GlyphOutlinePtr glyph_outline(const FaceHandle& face, bool by_glyph_id, std::uint32_t code) {
    auto& cache = outline_cache();
    const auto bytes = face.data ? face.data->bytes() : std::span<const std::uint8_t>{};
    const CacheKey key{bytes.data(), bytes.size(), face.index, by_glyph_id, code};
    {
        std::shared_lock lock(cache.mutex);
        if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
    }
    hb_font_t* font = hb(face);
    if (!font) return std::make_shared<const GlyphOutline>();
    auto out = std::make_shared<GlyphOutline>();
    out->face = face;
    if (by_glyph_id) {
        out->glyph_id = code;
        out->mapped = true;
    } else {
        hb_codepoint_t g = 0;
        out->mapped = hb_font_get_nominal_glyph(font, code, &g);
        out->glyph_id = out->mapped ? g : 0;
    }
    const double k = em_scale(font);
    OutlinePen pen;
    DrawContext ctx{&pen, k};
    hb_font_get_glyph_shape(font, out->glyph_id, draw_funcs(), &ctx);
    pen.close();
    if (!pen.overflowed()) out->contours = pen.take();
    for (const auto& c : out->contours) out->point_count += c.size();
    const hb_position_t adv = hb_font_get_glyph_h_advance(font, out->glyph_id);
    out->advance = adv != 0 ? adv * k : 500.0;
    out->cap_height = cap_height(face);
    GlyphOutlinePtr shared = out;
    std::unique_lock lock(cache.mutex);
    if (cache.map.size() >= kOutlineCacheMaxEntries || cache.points + shared->point_count > kOutlineCacheMaxPoints) {
        cache.map.clear();
        cache.points = 0;
    }
    auto [it, inserted] = cache.map.try_emplace(key, shared);
    if (!inserted) {
        cache.points -= it->second->point_count;
        it->second = shared;
    }
    cache.points += shared->point_count;
    return shared;
}

std::size_t glyph_outline_cache_size() {
    auto& cache = outline_cache();
    std::shared_lock lock(cache.mutex);
    return cache.map.size();
}

void clear_glyph_outline_cache() {
    auto& cache = outline_cache();
    std::unique_lock lock(cache.mutex);
    cache.map.clear();
    cache.points = 0;
}

int embedding_permission(std::span<const std::uint8_t> bytes, std::uint32_t face_index) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    int answer = 4;
    if (face_index < hb_face_count(blob)) {
        hb_face_t* face = hb_face_create(blob, face_index);
        auto table_len = [&](hb_tag_t tag) {
            hb_blob_t* t = hb_face_reference_table(face, tag);
            const unsigned n = hb_blob_get_length(t);
            hb_blob_destroy(t);
            return n;
        };
        if (hb_face_get_table_tags(face, 0, nullptr, nullptr) > 0 && table_len(HB_TAG('g', 'l', 'y', 'f')) > 0 &&
            table_len(HB_TAG('l', 'o', 'c', 'a')) > 0 && table_len(HB_TAG('h', 'e', 'a', 'd')) > 0) {
            hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
            unsigned len = 0;
            const auto* d = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(os2, &len));
            answer = 0;
            if (d && len >= 10) {
                const unsigned fs = static_cast<unsigned>(d[8] << 8 | d[9]);
                if (fs & 0x0200) answer = 3;
                else if ((fs & 0x000F) == 2) answer = 1;
                else if (fs & 0x0100) answer = 2;
            }
            hb_blob_destroy(os2);
        }
        hb_face_destroy(face);
    }
    hb_blob_destroy(blob);
    return answer;
}

}  // namespace plandrix::fonts
