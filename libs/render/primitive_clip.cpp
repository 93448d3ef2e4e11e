#include "render/primitive_clip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "geom/extents.hpp"

namespace plandrix::render {

namespace {

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

using Box = geom::Extents;

bool overlaps(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

Box intersection(const Box& a, const Box& b) {
    Box r;
    r.min = {std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    r.max = {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)};
    return r;
}

Box clip_box(const Clip& clip) {
    Box b;
    if (clip.kind == Clip::Kind::Rectangle) {
        b.add(Vec2{clip.rect.min_x, clip.rect.min_y});
        b.add(Vec2{clip.rect.max_x, clip.rect.max_y});
    } else {
        b.add(clip.region->min());
        b.add(clip.region->max());
    }
    return b;
}

std::vector<Vec2> rect_corners(const Rect& r) {
    return {{r.min_x, r.min_y}, {r.max_x, r.min_y}, {r.max_x, r.max_y}, {r.min_x, r.max_y}};
}

double signed_area(const std::vector<Vec2>& ring) {
    double a = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) a += ring[i].cross(ring[(i + 1) % ring.size()]);
    return 0.5 * a;
}

// One closed polygon whose inside is a rectangle around `frame` with the
// region cut out of it: the rectangle counter-clockwise, a bridge to the
// boundary, the boundary clockwise and back over the bridge. The bridge
// edges cancel, so both the even-odd and the non-zero rule read it as a
// rectangle with a hole.
std::vector<Vec2> outside_polygon(const ClipRegion& region, const Box& frame) {
    Box outer = frame;
    outer.add(region.min());
    outer.add(region.max());
    const double margin = std::max({outer.max.x - outer.min.x, outer.max.y - outer.min.y, 1.0}) * 0.01;
    const Rect r{outer.min.x - margin, outer.min.y - margin, outer.max.x + margin, outer.max.y + margin};
    std::vector<Vec2> poly = rect_corners(r);
    poly.push_back(poly.front());
    std::vector<Vec2> hole = region.boundary();
    if (signed_area(hole) > 0.0) std::reverse(hole.begin(), hole.end());
    poly.insert(poly.end(), hole.begin(), hole.end());
    poly.push_back(hole.front());
    return poly;
}

// Whether the quadrilateral lies wholly inside the region.
bool quad_inside(const ClipRegion& region, std::span<const Vec2> quad) {
    for (std::size_t i = 0; i < quad.size(); ++i) {
        if (!region.contains(quad[i].x, quad[i].y)) return false;
        if (!region.crossings(quad[i], quad[(i + 1) % quad.size()]).empty()) return false;
    }
    return true;
}

// An image is never cut: it gains the clip's outline as one more polygon
// that bounds the picture, and the extents grow only by what can show.
void clip_image(PrimitiveBuilder& target, const DisplayList& source, const Primitive& prim,
                std::span<const Vec2> pts, const Clip& clip) {
    if (target.list.images.size() >= std::size_t{kAllOnes} + 1) return;
    if (prim.image_index >= source.images.size()) return;
    Box image_box;
    for (Vec2 p : pts) image_box.add(p);
    if (image_box.is_empty()) return;
    const Box cbox = clip_box(clip);
    ImageItem item = source.images[prim.image_index];
    Box shows = image_box;
    switch (clip.kind) {
        case Clip::Kind::Rectangle:
        case Clip::Kind::Region:
            if (cbox.is_empty() || !overlaps(image_box, cbox)) return;
            item.clip_polygons.push_back(clip.kind == Clip::Kind::Rectangle ? rect_corners(clip.rect)
                                                                              : clip.region->boundary());
            shows = intersection(image_box, cbox);
            break;
        case Clip::Kind::InvertedRegion:
            // Only what lies outside the boundary shows: an image clear of it
            // stays whole, one wholly inside it is gone, and one across it is
            // bounded by the outside of the boundary.
            if (cbox.is_empty() || !overlaps(image_box, cbox)) break;
            if (quad_inside(*clip.region, pts)) return;
            item.clip_polygons.push_back(outside_polygon(*clip.region, image_box));
            break;
    }
    const auto index = static_cast<std::uint32_t>(target.list.images.size());
    const std::size_t before = target.list.primitives.size();
    const Extents kept = target.list.extents;
    target.push_like(prim, PrimitiveKind::Image, false, index, pts);
    target.list.extents = kept;
    if (target.list.primitives.size() == before) return;
    target.list.images.push_back(std::move(item));
    target.list.extents.add(shows.min);
    target.list.extents.add(shows.max);
}

void push_pieces(PrimitiveBuilder& target, const Primitive& prim, const std::vector<Polyline2>& pieces) {
    for (const auto& piece : pieces) target.push_like(prim, PrimitiveKind::Stroke, false, 0, piece);
}

bool same_points(std::span<const Vec2> a, std::span<const Vec2> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](Vec2 p, Vec2 q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

void clip_primitive(PrimitiveBuilder& target, const DisplayList& source, const Primitive& prim, const Clip& clip) {
    const auto span = source.points(prim);
    const std::vector<Vec2> pts(span.begin(), span.end());
    const Rect& rect = clip.rect;
    const ClipRegion* region = clip.region;
    using K = Clip::Kind;
    switch (prim.kind) {
        case PrimitiveKind::Stroke:
            push_pieces(target, prim,
                        clip.kind == K::Rectangle ? clip_polyline_to_rect(pts, rect)
                        : clip.kind == K::Region  ? region->clip_polyline(pts)
                                                  : region->clip_polyline_outside(pts));
            return;
        case PrimitiveKind::Triangles:
        case PrimitiveKind::BackgroundFill: {
            const auto tris = clip.kind == K::Rectangle ? clip_triangles_to_rect(pts, rect)
                              : clip.kind == K::Region  ? region->clip_triangles(pts)
                                                        : region->triangles_outside(pts);
            target.push_like(prim, prim.kind, false, 0, tris);
            return;
        }
        case PrimitiveKind::Point: {
            if (pts.empty()) return;
            const Vec2 p = pts[0];
            const bool keep = clip.kind == K::Rectangle ? rect.contains(p)
                              : clip.kind == K::Region  ? region->contains(p.x, p.y)
                                                        : !region->contains(p.x, p.y);
            if (keep) target.push_like(prim, PrimitiveKind::Point, false, 0, std::span<const Vec2>(&p, 1));
            return;
        }
        case PrimitiveKind::InfiniteLine: {
            // The base point, then the unit direction.
            if (pts.size() < 2) return;
            if (clip.kind == K::InvertedRegion) {
                push_pieces(target, prim, region->clip_line_outside(pts[0], pts[1], prim.ray));
                return;
            }
            const Rect box = clip.kind == K::Rectangle
                                 ? rect
                                 : Rect{region->min().x, region->min().y, region->max().x, region->max().y};
            const auto seg = clip_line_to_rect(pts[0], pts[1], prim.ray, box);
            if (!seg) return;
            const std::vector<Vec2> line{seg->first, seg->second};
            if (clip.kind == K::Rectangle)
                target.push_like(prim, PrimitiveKind::Stroke, false, 0, line);
            else
                push_pieces(target, prim, region->clip_polyline(line));
            return;
        }
        case PrimitiveKind::Image: clip_image(target, source, prim, pts, clip); return;
    }
}

void append_clipped(PrimitiveBuilder& target, const DisplayList& source, const Clip& clip) {
    std::unordered_map<std::uint32_t, const TextRun*> runs;
    for (const TextRun& run : source.text_runs)
        if (run.glyph.primitive < source.primitives.size()) runs.emplace(run.glyph.primitive, &run);
    DisplayList& out = target.list;
    for (std::size_t i = 0; i < source.primitives.size(); ++i) {
        const Primitive& prim = source.primitives[i];
        const std::size_t n = out.primitives.size();
        clip_primitive(target, source, prim, clip);
        const std::size_t added = out.primitives.size() - n;
        if (added == 0) continue;
        if (i < source.layer_indices.size()) {
            out.layer_indices.resize(n, kAllOnes);
            out.layer_indices.insert(out.layer_indices.end(), added, source.layer_indices[i]);
        }
        if (i < source.plot_style_codes.size() && source.plot_style_codes[i] != PlotStyleCodes{0, 0, 0}) {
            out.plot_style_codes.resize(n, PlotStyleCodes{0, 0, 0});
            out.plot_style_codes.insert(out.plot_style_codes.end(), added, source.plot_style_codes[i]);
        }
        const auto run = runs.find(static_cast<std::uint32_t>(i));
        if (added != 1 || run == runs.end()) continue;
        const Primitive& made = out.primitives[n];
        const bool unchanged = made.kind == prim.kind && made.ray == prim.ray &&
                               (prim.kind != PrimitiveKind::Image || made.image_index == prim.image_index) &&
                               same_points(out.points(made), source.points(prim));
        if (!unchanged) continue;
        TextRun copy = *run->second;
        copy.glyph.primitive = static_cast<std::uint32_t>(n);
        out.text_runs.push_back(std::move(copy));
    }
}

}  // namespace plandrix::render
