#include "render/raster.hpp"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>

#include <cairo.h>
#include <png.h>

#include "render/clip.hpp"
#include "render/picture.hpp"

namespace plandrix::render {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// Cairo keeps coordinates in 24.8 fixed point and drops strokes whose ends
// lie far away, so everything handed to it is first cut to a band this far
// around the image (plus the stroke's own width).
constexpr double kGuard = 1024.0;
// Widths up to this are batched as hairlines; a width of 0 is drawn this wide.
constexpr double kHairline = 1.0;
// Hairline strokes farther out than this never join the batch.
constexpr double kBatchLimit = 1e8;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoDeleter>;

// A buffer that may be refused instead of taking the process down.
template <class T>
bool try_resize(std::vector<T>& v, std::size_t n) {
    try {
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

std::uint32_t native_argb(Rgba c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Hairlines are painted by a coverage rasteriser of our own rather than
// stroked by Cairo, whose stroker spends most of a big drawing's paint on
// them. A pixel's coverage comes from the distance of its centre to the
// segment, which gives a line of the batch's width with round ends. A batch
// keeps the largest coverage per pixel, so its strokes are painted as one
// shape, and is composited once in its colour.
class HairlineLayer {
public:
    HairlineLayer(cairo_surface_t* surface, int width, int height, bool anti_alias)
        : surface_(surface), w_(width), h_(height), anti_alias_(anti_alias) {}

    // Makes the coverage buffer on first use; false when it cannot be had.
    bool ready() {
        if (failed_) return false;
        if (!coverage_.empty()) return true;
        failed_ = !try_resize(coverage_, static_cast<std::size_t>(w_) * h_);
        return !failed_;
    }

    void polyline(std::span<const Vec2> px, double width) {
        for (std::size_t i = 1; i < px.size(); ++i) segment(px[i - 1], px[i], width);
    }

    // Paints the batch in the colour and empties it.
    void composite(Rgba c) {
        if (touched_.empty()) return;
        cairo_surface_flush(surface_);
        auto* dst = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
        for (std::uint32_t idx : touched_) {
            const unsigned a = (unsigned{c.a} * coverage_[idx] + 127) / 255;
            coverage_[idx] = 0;
            if (a == 0) continue;
            const std::uint32_t d = dst[idx];
            auto mix = [&](unsigned s, unsigned dv) { return (s * a + dv * (255 - a) + 127) / 255; };
            const unsigned da = a + ((d >> 24) * (255 - a) + 127) / 255;
            dst[idx] = (da << 24) | (mix(c.r, (d >> 16) & 0xFF) << 16) | (mix(c.g, (d >> 8) & 0xFF) << 8) |
                       mix(c.b, d & 0xFF);
        }
        touched_.clear();
        cairo_surface_mark_dirty(surface_);
    }

private:
    void segment(Vec2 a, Vec2 b, double width) {
        const double half = (width > 0.0 ? width : kHairline) / 2.0;
        const double reach = half + 0.5;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const bool x_major = std::abs(dx) >= std::abs(dy);
        // Walk the major axis; across it a pixel within reach lies at most
        // reach·√2 from the line's point on that column (or row).
        const double lo = x_major ? std::min(a.x, b.x) : std::min(a.y, b.y);
        const double hi = x_major ? std::max(a.x, b.x) : std::max(a.y, b.y);
        const int limit_major = x_major ? w_ : h_;
        const int limit_minor = x_major ? h_ : w_;
        const int i0 = static_cast<int>(std::max(0.0, std::floor(lo - reach)));
        const int i1 = static_cast<int>(std::min(limit_major - 1.0, std::floor(hi + reach)));
        const double major_d = x_major ? dx : dy, minor_d = x_major ? dy : dx;
        const double major_a = x_major ? a.x : a.y, minor_a = x_major ? a.y : a.x;
        for (int i = i0; i <= i1; ++i) {
            const double c = i + 0.5;
            const double t = major_d != 0.0 ? std::clamp((c - major_a) / major_d, 0.0, 1.0) : 0.0;
            const double m = minor_a + t * minor_d;
            const int j0 = static_cast<int>(std::max(0.0, std::floor(m - 1.5 * reach)));
            const int j1 = static_cast<int>(std::min(limit_minor - 1.0, std::floor(m + 1.5 * reach)));
            for (int j = j0; j <= j1; ++j) {
                const double x = x_major ? c : j + 0.5, y = x_major ? j + 0.5 : c;
                double u = len2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
                u = std::clamp(u, 0.0, 1.0);
                const double d = std::hypot(x - (a.x + u * dx), y - (a.y + u * dy));
                const double cover = anti_alias_ ? std::clamp(reach - d, 0.0, 1.0) : (d < std::max(half, 0.5) ? 1.0 : 0.0);
                if (cover <= 0.0) continue;
                const auto v = static_cast<std::uint8_t>(cover * 255.0 + 0.5);
                const std::size_t idx = x_major ? static_cast<std::size_t>(j) * w_ + i : static_cast<std::size_t>(i) * w_ + j;
                std::uint8_t& slot = coverage_[idx];
                if (slot == 0 && v > 0) touched_.push_back(static_cast<std::uint32_t>(idx));
                slot = std::max(slot, v);
            }
        }
    }

    cairo_surface_t* surface_;
    int w_, h_;
    bool anti_alias_;
    bool failed_ = false;
    std::vector<std::uint8_t> coverage_;
    std::vector<std::uint32_t> touched_;
};

class Painter {
public:
    Painter(const DisplayList& list, const RasterView& view, const RasterStyle& style, cairo_t* cr)
        : list_(list), view_(view), style_(style), cr_(cr),
          hairlines_(cairo_get_target(cr), static_cast<int>(view.width), static_cast<int>(view.height),
                     style.anti_alias) {
        const double hw = view.width / (2.0 * view.scale);
        const double hh = view.height / (2.0 * view.scale);
        visible_ = Rect{std::min(view.centre_x - hw, view.centre_x + hw), std::min(view.centre_y - hh, view.centre_y + hh),
                        std::max(view.centre_x - hw, view.centre_x + hw), std::max(view.centre_y - hh, view.centre_y + hh)};
        if (visible_.valid() && std::isfinite(visible_.min_x) && std::isfinite(visible_.max_x) &&
            std::isfinite(visible_.min_y) && std::isfinite(visible_.max_y)) {
            visible_centre_ = {visible_.min_x / 2 + visible_.max_x / 2, visible_.min_y / 2 + visible_.max_y / 2};
            visible_perimeter_ = 2.0 * (span(visible_.min_x, visible_.max_x) + span(visible_.min_y, visible_.max_y));
            if (!std::isfinite(visible_perimeter_)) visible_perimeter_ = kLargest;
        }
        const auto& bg = style.background;
        background_ = {bg[0], bg[1], bg[2], 255};
        const double lum = (0.2126 * bg[0] + 0.7152 * bg[1] + 0.0722 * bg[2]) / 255.0;
        follow_grey_ = lum < 0.5 ? 255 : 0;
        cairo_set_antialias(cr_, style.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    }

    void paint() {
        for (const Primitive& p : list_.primitives) draw(p);
        flush_batch();
    }

private:
    static double span(double lo, double hi) {
        const double s = hi - lo;
        return std::isinf(s) ? kLargest : s;
    }

    // Drawing to pixel coordinates, in double precision.
    Vec2 to_pixel(Vec2 p) const {
        return {(p.x - view_.centre_x) * view_.scale + view_.width / 2.0,
                view_.height / 2.0 - (p.y - view_.centre_y) * view_.scale};
    }
    // The same point as the rasteriser is handed it: narrowed to 32 bits.
    static Vec2 narrowed(Vec2 p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

    Rect band(double width) const {
        const double g = kGuard + std::min(std::abs(width), 1e6);
        return Rect{-g, -g, view_.width + g, view_.height + g};
    }

    Rgba colour_of(const Primitive& p) const {
        const unsigned t = std::min<unsigned>(p.transparency, 90);
        const auto alpha = static_cast<std::uint8_t>(((100 - t) * 51 + 10) / 20);
        if (p.follow_background) return {follow_grey_, follow_grey_, follow_grey_, alpha};
        return {p.r, p.g, p.b, alpha};
    }

    void set_source(Rgba c) { cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

    // Whether the box of the finite points touches the visible rectangle.
    bool touches_view(std::span<const Vec2> pts) const {
        Rect box{kLargest, kLargest, -kLargest, -kLargest};
        bool any = false;
        for (Vec2 p : pts) {
            if (!p.is_finite()) continue;
            any = true;
            box.min_x = std::min(box.min_x, p.x);
            box.min_y = std::min(box.min_y, p.y);
            box.max_x = std::max(box.max_x, p.x);
            box.max_y = std::max(box.max_y, p.y);
        }
        return any && box.max_x >= visible_.min_x && box.min_x <= visible_.max_x && box.max_y >= visible_.min_y &&
               box.min_y <= visible_.max_y;
    }

    // Adds the polyline (pixel coordinates) to the current path as open
    // subpaths, cut to the band and split at non-finite points.
    void add_polyline(const std::vector<Vec2>& px, const Rect& guard) {
        const bool inside = std::all_of(px.begin(), px.end(), [&](Vec2 p) { return guard.contains(p); });
        if (inside) {
            add_subpath(px);
            return;
        }
        for (const Polyline2& piece : clip_polyline_to_rect(px, guard)) add_subpath(piece);
    }
    void add_subpath(std::span<const Vec2> px) {
        if (px.size() < 2) return;
        const Vec2 f = narrowed(px[0]);
        cairo_move_to(cr_, f.x, f.y);
        for (std::size_t i = 1; i < px.size(); ++i) {
            const Vec2 q = narrowed(px[i]);
            cairo_line_to(cr_, q.x, q.y);
        }
    }

    void flush_batch() {
        if (!batch_open_) return;
        if (batch_in_layer_) {
            hairlines_.composite(batch_colour_);
        } else {
            set_source(batch_colour_);
            stroke_current(batch_width_, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND);
        }
        batch_open_ = false;
    }

    void stroke_current(double width, cairo_line_cap_t cap, cairo_line_join_t join) {
        cairo_set_line_width(cr_, width > 0.0 ? width : kHairline);
        cairo_set_line_cap(cr_, cap);
        cairo_set_line_join(cr_, join);
        cairo_set_miter_limit(cr_, 4.0);
        cairo_stroke(cr_);
    }

    void draw(const Primitive& p) {
        const std::span<const Vec2> pts = list_.points(p);
        switch (p.kind) {
            case PrimitiveKind::Stroke: draw_stroke(p, pts); return;
            case PrimitiveKind::Triangles: flush_batch(); fill_triangles(pts, colour_of(p)); return;
            case PrimitiveKind::BackgroundFill: flush_batch(); fill_triangles(pts, background_); return;
            case PrimitiveKind::Point: flush_batch(); draw_point(p, pts); return;
            case PrimitiveKind::InfiniteLine: flush_batch(); draw_infinite_line(p, pts); return;
            case PrimitiveKind::Image: flush_batch(); draw_image(p, pts); return;
        }
    }

    void draw_stroke(const Primitive& p, std::span<const Vec2> pts) {
        if (pts.empty() || !touches_view(pts)) return;
        double width = style_.base_width;
        if (style_.px_per_mm > 0.0f && p.width > 0.0f) width = std::max(width, double{p.width} * style_.px_per_mm);
        std::vector<Vec2>& px = scratch_;
        px.clear();
        bool batchable = pts.size() >= 2 && (width == 0.0 || (width <= 1.0 && style_.anti_alias));
        for (Vec2 q : pts) {
            const Vec2 m = to_pixel(q);
            const Vec2 n = narrowed(m);
            if (!(std::isfinite(n.x) && std::isfinite(n.y) && std::abs(n.x) <= kBatchLimit &&
                  std::abs(n.y) <= kBatchLimit))
                batchable = false;
            px.push_back(m);
        }
        const Rgba colour = colour_of(p);
        if (batchable) {
            if (batch_open_ && (batch_colour_ != colour || batch_width_ != width)) flush_batch();
            batch_open_ = true;
            batch_colour_ = colour;
            batch_width_ = width;
            // Without room for the coverage buffer Cairo strokes the batch.
            batch_in_layer_ = hairlines_.ready();
            const Rect guard = band(width);
            if (!batch_in_layer_) {
                add_polyline(px, guard);
            } else if (std::all_of(px.begin(), px.end(), [&](Vec2 q) { return guard.contains(q); })) {
                for (Vec2& q : px) q = narrowed(q);
                hairlines_.polyline(px, width);
            } else {
                for (Polyline2& piece : clip_polyline_to_rect(px, guard)) {
                    for (Vec2& q : piece) q = narrowed(q);
                    hairlines_.polyline(piece, width);
                }
            }
            return;
        }
        flush_batch();
        add_polyline(px, band(width));
        set_source(colour);
        stroke_current(width, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND);
    }

    void fill_triangles(std::span<const Vec2> pts, Rgba colour) {
        const Rect guard = band(0.0);
        std::vector<Vec2> tri(3);
        bool any = false;
        for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
            bool finite = true;
            for (std::size_t k = 0; k < 3; ++k) {
                tri[k] = to_pixel(pts[i + k]);
                finite = finite && std::isfinite(tri[k].x) && std::isfinite(tri[k].y);
            }
            if (!finite) continue;
            if (guard.contains(tri[0]) && guard.contains(tri[1]) && guard.contains(tri[2])) {
                add_polygon(tri);
            } else {
                add_polygon(clip_polygon_to_rect(tri, guard));
            }
            any = true;
        }
        if (!any) return;
        set_source(colour);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr_);
    }

    void add_polygon(const std::vector<Vec2>& px) {
        if (px.size() < 3) return;
        add_subpath(px);
        cairo_close_path(cr_);
    }

    void draw_point(const Primitive& p, std::span<const Vec2> pts) {
        if (pts.empty()) return;
        const Vec2 c = narrowed(to_pixel(pts[0]));
        const double x0 = c.x - 0.5, y0 = c.y - 0.5, x1 = c.x + 1.0, y1 = c.y + 1.0;
        if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return;
        // A square wholly outside the image paints nothing.
        if (x1 < 0 || y1 < 0 || x0 > view_.width || y0 > view_.height) return;
        cairo_rectangle(cr_, x0, y0, 1.5, 1.5);
        set_source(colour_of(p));
        cairo_fill(cr_);
    }

    void draw_infinite_line(const Primitive& p, std::span<const Vec2> pts) {
        if (pts.size() < 2) return;
        const Vec2 base = pts[0], dir = pts[1];
        if (!base.is_finite() || !dir.is_finite()) return;
        const double dist = std::hypot(base.x - visible_centre_.x, base.y - visible_centre_.y);
        const double len = std::min(dist + visible_perimeter_, kLargest);
        Vec2 a = p.ray ? base : Vec2{base.x - len * dir.x, base.y - len * dir.y};
        Vec2 b{base.x + len * dir.x, base.y + len * dir.y};
        if (!a.is_finite() || !b.is_finite()) return;
        // Cut to the band in drawing units first, so that the far ends never
        // lose the line's position when they are narrowed.
        const double width = style_.base_width;
        const double g = (kGuard + std::min(std::abs(width), 1e6)) / std::abs(view_.scale);
        const Rect guard{visible_.min_x - g, visible_.min_y - g, visible_.max_x + g, visible_.max_y + g};
        auto t = clip_segment(a, b - a, guard, 0.0, 1.0);
        if (!t) return;
        const Vec2 d = b - a;
        const Vec2 s = a + d * t->first, e = a + d * t->second;
        const std::vector<Vec2> seg{to_pixel(s), to_pixel(e)};
        add_polyline(seg, band(width));
        set_source(colour_of(p));
        stroke_current(width, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER);
    }

    void draw_image(const Primitive& p, std::span<const Vec2> pts);

    const DisplayList& list_;
    const RasterView& view_;
    const RasterStyle& style_;
    cairo_t* cr_;
    Rect visible_{0, 0, -1, -1};
    Vec2 visible_centre_{0, 0};
    double visible_perimeter_ = 0.0;
    Rgba background_;
    std::uint8_t follow_grey_ = 0;
    HairlineLayer hairlines_;
    bool batch_open_ = false;
    bool batch_in_layer_ = false;
    Rgba batch_colour_;
    double batch_width_ = 0.0;
    std::vector<Vec2> scratch_;
};

// A mask the size of the image with the polygon (pixel coordinates) filled
// even-odd; null when it cannot be made.
SurfacePtr polygon_mask(const std::vector<Vec2>& polygon, int w, int h, bool anti_alias, const Rect& guard) {
    SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    CairoPtr mc(cairo_create(mask.get()));
    cairo_set_antialias(mc.get(), anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    std::vector<Vec2> finite;
    for (Vec2 p : polygon)
        if (p.is_finite()) finite.push_back(p);
    const std::vector<Vec2> cut = clip_polygon_to_rect(finite, guard);
    if (cut.size() >= 3) {
        cairo_move_to(mc.get(), static_cast<float>(cut[0].x), static_cast<float>(cut[0].y));
        for (std::size_t i = 1; i < cut.size(); ++i)
            cairo_line_to(mc.get(), static_cast<float>(cut[i].x), static_cast<float>(cut[i].y));
        cairo_close_path(mc.get());
        cairo_set_fill_rule(mc.get(), CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source_rgba(mc.get(), 0, 0, 0, 1);
        cairo_fill(mc.get());
    }
    cairo_surface_flush(mask.get());
    return mask;
}

void Painter::draw_image(const Primitive& p, std::span<const Vec2> pts) {
    if (p.image_index >= list_.images.size() || pts.empty() || !touches_view(pts)) return;
    const ImageItem& item = list_.images[p.image_index];
    const Picture* pic = item.picture.get();
    if (pic == nullptr || pic->width < 1 || pic->height < 1 || pic->width > 536870911u) return;
    const std::size_t bytes = std::size_t{pic->width} * pic->height * 4;
    if (pic->pixels.size() < bytes) return;

    const auto& pl = item.placement;
    const Vec2 origin = to_pixel({pl[0], pl[1]});
    const double s = view_.scale;
    cairo_matrix_t m;
    // Picture pixel (i, j) to image pixel.
    cairo_matrix_init(&m, pl[2] * s, -pl[3] * s, pl[4] * s, -pl[5] * s, static_cast<float>(origin.x),
                      static_cast<float>(origin.y));
    for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
        if (!std::isfinite(v)) return;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;

    const double fade = std::min<double>(item.display_flags, 100.0);
    double opacity = colour_of(p).a / 255.0 * (1.0 - fade / 100.0);
    opacity = std::isfinite(opacity) && opacity > 0.0 ? std::min(opacity, 1.0) : 0.0;
    if (opacity == 0.0) return;

    // The picture in the rasteriser's own premultiplied native-endian form.
    if (pic->width > 32767 || pic->height > 32767) return;
    std::vector<std::uint32_t> argb;
    if (!try_resize(argb, std::size_t{pic->width} * pic->height)) return;
    const std::uint8_t* src = pic->pixels.data();
    for (std::size_t i = 0; i < argb.size(); ++i, src += 4) {
        std::uint32_t r = src[0], g = src[1], b = src[2], a = src[3];
        if (!pic->premultiplied) {
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
        }
        argb[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    SurfacePtr picture(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb.data()),
                                                           CAIRO_FORMAT_ARGB32, static_cast<int>(pic->width),
                                                           static_cast<int>(pic->height),
                                                           static_cast<int>(pic->width) * 4));
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) return;

    const int w = static_cast<int>(view_.width), h = static_cast<int>(view_.height);
    const Rect guard = band(0.0);
    SurfacePtr mask;
    for (const auto& polygon : item.clip_polygons) {
        std::vector<Vec2> px;
        px.reserve(polygon.size());
        for (Vec2 q : polygon) px.push_back(to_pixel(q));
        SurfacePtr next = polygon_mask(px, w, h, style_.anti_alias, guard);
        if (!next) return;
        if (!mask) {
            mask = std::move(next);
            continue;
        }
        unsigned char* a = cairo_image_surface_get_data(mask.get());
        const unsigned char* b = cairo_image_surface_get_data(next.get());
        const int stride = cairo_image_surface_get_stride(mask.get());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char& v = a[static_cast<std::size_t>(y) * stride + x];
                v = static_cast<unsigned char>((v * b[static_cast<std::size_t>(y) * stride + x] + 127) / 255);
            }
        cairo_surface_mark_dirty(mask.get());
    }

    // The picture's outline in image pixels, cut to the band.
    std::vector<Vec2> quad;
    for (auto [i, j] : {std::pair{0.0, 0.0}, {double(pic->width), 0.0}, {double(pic->width), double(pic->height)},
                        {0.0, double(pic->height)}}) {
        double x = i, y = j;
        cairo_matrix_transform_point(&m, &x, &y);
        quad.push_back({x, y});
    }
    const std::vector<Vec2> outline = clip_polygon_to_rect(quad, guard);
    if (outline.size() < 3) return;

    PatternPtr pattern(cairo_pattern_create_for_surface(picture.get()));
    cairo_pattern_set_matrix(pattern.get(), &inverse);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);

    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    add_polygon(outline);
    cairo_clip(cr_);
    if (mask) {
        cairo_push_group(cr_);
        cairo_set_source(cr_, pattern.get());
        cairo_paint_with_alpha(cr_, opacity);
        cairo_pop_group_to_source(cr_);
        cairo_mask_surface(cr_, mask.get(), 0, 0);
    } else {
        cairo_set_source(cr_, pattern.get());
        cairo_paint_with_alpha(cr_, opacity);
    }
    cairo_restore(cr_);
}

void png_write(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void png_flush(png_structp) {}

void png_quiet_warning(png_structp, png_const_charp) {}

[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Returns false when libpng gave up; `out` then holds a partial file.
bool write_png(const RasterImage& image, std::vector<std::uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, png_write, png_flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels.data() + y * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<RasterImage> paint_raster(const DisplayList& list, const RasterView& view, const RasterStyle& style) {
    if (view.width == 0 || view.width > kMaxRasterSide || view.height == 0 || view.height > kMaxRasterSide)
        return std::nullopt;
    RasterImage image;
    image.width = view.width;
    image.height = view.height;
    const std::size_t count = std::size_t{view.width} * view.height;
    if (!try_resize(image.pixels, count * 4)) return std::nullopt;

    const std::uint32_t bg = native_argb({style.background[0], style.background[1], style.background[2], 255});
    auto* px = reinterpret_cast<std::uint32_t*>(image.pixels.data());
    std::fill(px, px + count, bg);

    {
        SurfacePtr surface(cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                               static_cast<int>(view.width),
                                                               static_cast<int>(view.height),
                                                               static_cast<int>(view.width) * 4));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        CairoPtr cr(cairo_create(surface.get()));
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
        // A scale of 0 shows no drawing; a negative one mirrors it.
        if (view.scale != 0.0 && std::isfinite(view.scale)) {
            Painter painter(list, view, style, cr.get());
            painter.paint();
        }
        cairo_surface_flush(surface.get());
    }

    // Native-endian ARGB words into R, G, B, A bytes.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = px[i];
        std::uint8_t* b = image.pixels.data() + i * 4;
        b[0] = static_cast<std::uint8_t>(v >> 16);
        b[1] = static_cast<std::uint8_t>(v >> 8);
        b[2] = static_cast<std::uint8_t>(v);
        b[3] = static_cast<std::uint8_t>(v >> 24);
    }
    return image;
}

std::optional<std::vector<std::uint8_t>> encode_png(RasterImage& image) {
    const std::size_t count = std::size_t{image.width} * image.height;
    if (image.pixels.size() < count * 4) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* b = image.pixels.data() + i * 4;
        const unsigned a = b[3];
        if (a == 255) continue;
        if (a == 0) {
            b[0] = b[1] = b[2] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) b[k] = static_cast<std::uint8_t>(std::min(255u, (b[k] * 255u + a / 2) / a));
    }
    std::vector<std::uint8_t> out;
    try {
        out.reserve(count / 8 + 1024);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!write_png(image, out)) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> paint_to_image(const DisplayList& list, const RasterView& view,
                                                        const RasterStyle& style) {
    std::optional<RasterImage> image = paint_raster(list, view, style);
    if (!image) return std::nullopt;
    return encode_png(*image);
}

void whiten_outside(RasterImage& image, double x0, double y0, double x1, double y1) {
    if (image.pixels.size() < std::size_t{image.width} * image.height * 4) return;
    auto edge = [](double v, std::uint32_t limit) -> std::int64_t {
        const double r = std::round(v);
        if (std::isnan(r)) return 0;
        return static_cast<std::int64_t>(std::clamp(r, 0.0, static_cast<double>(limit)));
    };
    const std::int64_t cx0 = edge(x0, image.width), cx1 = edge(x1, image.width);
    const std::int64_t cy0 = edge(y0, image.height), cy1 = edge(y1, image.height);
    for (std::int64_t y = 0; y < image.height; ++y) {
        std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
        const bool row_out = y < cy0 || y >= cy1;
        for (std::int64_t x = 0; x < image.width; ++x)
            if (row_out || x < cx0 || x >= cx1) std::memset(row + x * 4, 255, 4);
    }
}

}  // namespace plandrix::render
