#include "doc/extents.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <variant>

#include "doc/annotation.hpp"
#include "doc/block_ref.hpp"
#include "doc/clip_boundary.hpp"
#include "doc/curves.hpp"
#include "doc/document.hpp"
#include "doc/fcf_geometry.hpp"
#include "doc/table_fragments.hpp"
#include "doc/text.hpp"
#include "geom/affine.hpp"
#include "geom/arc.hpp"
#include "geom/ellipse.hpp"
#include "geom/nurbs.hpp"
#include "geom/segment.hpp"

namespace plandrix::doc::extents {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// ---------------------------------------------------------------------------
// Boxes

bool is_valid(const Extents& box) { return !box.is_empty(); }

Extents moved(Extents box, Vec2 d) {
    box.min = box.min + d;
    box.max = box.max + d;
    return box;
}

Extents grown(Extents box, double margin) {
    box.min = box.min - Vec2{margin, margin};
    box.max = box.max + Vec2{margin, margin};
    return box;
}

// The box of a line from p to q, axis by axis: a coordinate that is not
// finite gives way to the other end's.
Extents line_box(Vec2 p, Vec2 q) {
    auto axis = [](double u, double v, double& lo, double& hi) {
        const bool fu = std::isfinite(u), fv = std::isfinite(v);
        if (fu && fv) {
            lo = std::min(u, v);
            hi = std::max(u, v);
        } else if (fu || fv) {
            lo = hi = fu ? u : v;
        }
    };
    Extents box;
    axis(p.x, q.x, box.min.x, box.max.x);
    axis(p.y, q.y, box.min.y, box.max.y);
    return is_valid(box) ? box : Extents::empty();
}

Extents mapped_box(const Extents& box, const geom::Affine2& m) {
    Extents out;
    for (const Vec2 p : {box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}})
        out.add(m.apply(p));
    return out;
}

// ---------------------------------------------------------------------------
// Curves

Extents curve_box(const Curve& curve) {
    return std::visit(
        Overloaded{
            [](const Curve::Segment& s) {
                if (const auto* l = std::get_if<geom::Segment::Line>(&s.segment.shape))
                    return line_box(l->start, l->end);
                return geom::arc_bounds(std::get<geom::Segment::Arc>(s.segment.shape).circular());
            },
            [](const Curve::Circle& c) {
                const double r = std::abs(c.radius);
                Extents box;
                box.add(c.center - Vec2{r, r});
                box.add(c.center + Vec2{r, r});
                return box;
            },
            [](const Curve::Ellipse& e) {
                return geom::ellipse_bounds(geom::Ellipse{e.center, e.major, e.ratio, e.start, e.end});
            },
            [](const Curve::Spline& s) { return geom::nurbs::bounds(s.spline); },
            [](const Curve::Point& p) {
                Extents box;
                box.add(p.p);
                return box;
            },
            [](const Curve::Infinite&) { return Extents::empty(); },
            [](const Curve::Polygon& p) {
                Extents box;
                for (const Vec2 q : p.points) box.add(q);
                return box;
            },
        },
        curve.value);
}

Extents curves_extents(const EntityKind& kind) {
    Extents box;
    for (const Curve& c : curves(kind)) box.add(curve_box(c));
    return box;
}

// ---------------------------------------------------------------------------
// Light polylines: the spans' outlines widened by their half widths.

struct HalfWidths {
    double start = 0.0;
    double end = 0.0;
};

HalfWidths span_half_widths(const LwPolyline& pl, const PolyVertex& v) {
    auto half = [](double w) { return w > 0.0 && std::isfinite(w) ? w / 2.0 : 0.0; };
    if (pl.const_width > 0.0 && std::isfinite(pl.const_width)) return {pl.const_width / 2.0, pl.const_width / 2.0};
    if (pl.const_width == std::numeric_limits<double>::infinity()) return {};
    return {half(v.start_width), half(v.end_width)};
}

// The band of a bulge arc of radius r between r − hw and r + hw, hw running
// from the start half width to the end half width along the direction of
// travel, sampled on the outer radius and grown by the sampling tolerance.
Extents wide_arc_box(const geom::BulgeArc& bulge, HalfWidths hw) {
    const geom::CircularArc& arc = bulge.arc;
    const double r = arc.radius;
    const double outer = r + std::max(hw.start, hw.end);
    const double tol = outer * 0.0001;
    std::vector<Vec2> points;
    geom::arc_points(geom::CircularArc{arc.centre, outer, arc.start_angle, arc.end_angle}, tol, points);
    const std::size_t m = points.size();
    Extents band;
    for (std::size_t k = 0; k < m; ++k) {
        double t = static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(m - 1, 1));
        if (!bulge.ccw) t = 1.0 - t;
        const double w = hw.start + t * (hw.end - hw.start);
        const Vec2 off = points[k] - arc.centre;
        const double len = off.length();
        const Vec2 dir = len > 1e-9 ? off * (1.0 / len) : Vec2{};
        band.add(arc.centre + dir * (r + w));
        band.add(arc.centre + dir * (r - w));
    }
    return is_valid(band) ? grown(band, tol) : Extents::empty();
}

Extents lwpolyline_extents(const LwPolyline& pl) {
    Extents box = geom::polyline_bounds(geom::Polyline{pl.vertices, pl.closed});
    const std::size_t n = pl.vertices.size();
    const std::size_t spans = n == 0 ? 0 : pl.closed ? n : n - 1;
    for (std::size_t i = 0; i < spans; ++i) {
        const PolyVertex& v = pl.vertices[i];
        const Vec2 p = v.p;
        const Vec2 q = pl.vertices[(i + 1) % n].p;
        const HalfWidths hw = span_half_widths(pl, v);
        if (hw.start == 0.0 && hw.end == 0.0) continue;
        if (const auto arc = geom::arc_from_bulge(p, q, v.bulge)) {
            box.add(wide_arc_box(*arc, hw));
            continue;
        }
        const Vec2 d = q - p;
        const double len = d.length();
        if (!(len > 1e-9)) continue;
        const Vec2 normal = Vec2{-d.y, d.x} * (1.0 / len);
        box.add(p + normal * hw.start);
        box.add(p - normal * hw.start);
        box.add(q + normal * hw.end);
        box.add(q - normal * hw.end);
    }
    return box;
}

// ---------------------------------------------------------------------------
// Layers

// Layer "0", a layer the document does not have, or one that is thawed and
// on (or off, when off layers count).
bool layer_counts(const Document& doc, const std::string& name, bool include_off_layers) {
    if (name == "0") return true;
    const Layer* layer = doc.layer(name);
    if (layer == nullptr) return true;
    if (layer->frozen) return false;
    return layer->on || include_off_layers;
}

// ---------------------------------------------------------------------------
// Block references

Extents block_content(const Document& doc, const Block& block, std::uint64_t depth, bool include_off_layers,
                      BlockExtentsCache& cache) {
    BlockKey key{block.name, depth};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Extents box;
    for (const Entity& e : block.entities.iter())
        if (block_member_visible(doc, e, include_off_layers))
            box.add(kind_extents(doc, e, depth + 1, include_off_layers, cache));
    cache.emplace(std::move(key), box);
    return box;
}

// The layer an attribute is drawn on: its own, else that of the block's
// first attribute definition with the same tag, else "0".
const std::string& attribute_layer(const Attrib& attrib, const Block* block) {
    static const std::string kLayerZero = "0";
    if (attrib.props.layer) return *attrib.props.layer;
    if (block != nullptr)
        for (const Entity& e : block->entities.iter())
            if (const auto* def = get_if<AttDef>(&e.kind); def && text::iequals(def->tag, attrib.tag))
                return e.common.layer;
    return kLayerZero;
}

Extents attribute_box(const Attrib& attrib) {
    if (const std::optional<MText> mtext = multiline_text(attrib)) return mtext_estimate(*mtext);
    return text_estimate(attrib.text, text::char_count(attrib.text.value));
}

// Counts up to 10000 instances a way; the steps are rotated, not scaled.
Extents with_array(const Extents& part, const Insert& ins) {
    if (!is_valid(part) || (ins.cols < 2 && ins.rows < 2)) return part;
    auto steps = [](std::uint32_t n) { return n == 0 ? 0.0 : static_cast<double>(std::min<std::uint32_t>(n, 10000) - 1); };
    const double s = std::sin(ins.rotation);
    const double c = std::cos(ins.rotation);
    const double cx = steps(ins.cols) * ins.col_spacing;
    const double ry = steps(ins.rows) * ins.row_spacing;
    const Vec2 col{cx * c, cx * s};
    const Vec2 row{-ry * s, ry * c};
    Extents box = part;
    box.add(moved(part, col));
    box.add(moved(part, row));
    box.add(moved(part, col + row));
    return box;
}

Extents insert_extents(const Document& doc, const Insert& ins, std::uint64_t depth, bool include_off_layers,
                       BlockExtentsCache& cache) {
    if (depth >= kMaxBlockDepth) return Extents::empty();
    const Shared<Block> block = doc.find_block(ins.block);
    Extents part;
    if (block) {
        const geom::Affine2 m = block_transform(ins, block->base.xy());
        const Extents content = block_content(doc, *block, depth, include_off_layers, cache);
        if (is_valid(content)) part = mapped_box(content, m);
        if (ins.clip && ins.clip->is_active() && !ins.clip->inverted && is_valid(part)) {
            part = Extents::empty();
            for (const Vec2 p : ins.clip->polygon()) part.add(m.apply(p));
        }
        part = with_array(part, ins);
    }
    for (const Attrib& a : ins.attribs) {
        if (a.invisible || !layer_counts(doc, attribute_layer(a, block.get()), include_off_layers)) continue;
        part.add(attribute_box(a));
    }
    return part;
}

// ---------------------------------------------------------------------------
// Annotations

double positive_or(double v, double fallback) { return v > 0.0 && std::isfinite(v) ? v : fallback; }

// The margin around a dimension's definition points: 2.5 text heights of its
// effective style.
double dimension_margin(const Document& doc, const Dimension& dim) {
    double base = 0.18;
    if (const DimStyle* style = doc.dim_style(dim.style)) {
        const DimStyle effective = style->with_overrides(dim.overrides);
        const double k = positive_or(effective.scale, positive_or(doc.header.get_f64("DIMSCALE", 1.0), 1.0));
        base = k * effective.text_height;
    } else {
        const double v = doc.header.get_f64("DIMSCALE", std::numeric_limits<double>::quiet_NaN());
        if (std::isfinite(v)) base = 0.18 * std::max(v, 1e-9);
    }
    return 2.5 * base;
}

Extents dimension_extents(const Document& doc, const Dimension& dim, std::uint64_t depth, bool include_off_layers,
                          BlockExtentsCache& cache) {
    Extents box;
    auto add = [&box](std::initializer_list<const Vec3*> points) {
        for (const Vec3* p : points) box.add(p->xy());
    };
    std::visit(Overloaded{
                   [&](const DimKind::Angular&) { add({&dim.defpt, &dim.p13, &dim.p14, &dim.p15, &dim.p16}); },
                   [&](const DimKind::Angular3P&) { add({&dim.defpt, &dim.p13, &dim.p14, &dim.p15}); },
                   [&](const DimKind::Diameter&) { add({&dim.defpt, &dim.p15}); },
                   [&](const DimKind::Radius&) { add({&dim.defpt, &dim.p15}); },
                   [&](const DimKind::Ordinate&) { add({&dim.p13, &dim.p14}); },
                   [&](const auto&) { add({&dim.defpt, &dim.p13, &dim.p14}); },  // linear, aligned, arc length
               },
               dim.kind.value);
    if (dim.user_text_pos) box.add(dim.text_mid.xy());

    if (is_valid(box)) {
        // A margin that cannot be measured is left out rather than spoiling
        // the box.
        const double margin = dimension_margin(doc, dim);
        if (std::isfinite(margin)) box = grown(box, margin);
    }

    if (dim.block && depth < kMaxBlockDepth)
        if (const Shared<Block> block = doc.find_block(*dim.block)) {
            Extents content = block_content(doc, *block, depth, include_off_layers, cache);
            const Vec2 at = dim.insertion_point.xy();
            if (is_valid(content) && !(at == Vec2{})) content = moved(content, at);
            box.add(content);
        }
    return box;
}

Extents mleader_extents(const Document& doc, const MLeader& ml, std::uint64_t depth, bool include_off_layers,
                        BlockExtentsCache& cache) {
    Extents box;
    for (const auto& leader : ml.leaders)
        for (const Vec3& p : leader) box.add(p.xy());
    box.add(ml.landing.xy());
    if (ml.text) {
        box.add(ml.text->insert.xy());
        if (!is_blank_text(ml.text->contents)) box.add(mtext_estimate(*ml.text));
    }
    // The block content is measured as a reference of its own would be.
    if (ml.block) box.add(insert_extents(doc, *ml.block, depth, include_off_layers, cache));
    return box;
}

Extents tolerance_extents(const Document& doc, const Tolerance& tol) {
    const DimTextMetrics metrics = dim_text_metrics(tol.style, doc);
    const Vec2 dir = tol.dir.xy();
    double angle = 0.0;
    if (dir.is_finite() && dir.length() > 1e-12) {
        angle = std::atan2(dir.y, dir.x);
        if (angle < 0.0) angle += 2.0 * std::numbers::pi;
        if (angle >= 2.0 * std::numbers::pi) angle = 0.0;
    }
    const TextWidthFn estimate = [](std::string_view text, double height) {
        return static_cast<double>(text::char_count(text)) * 0.9 * height;
    };
    return fcf_geometry(tol.text, tol.insert.xy(), angle, metrics.height, metrics.gap, estimate).bounds;
}

Extents table_box(const Table& table) {
    if (table_breaks_active(table)) return table_extents(table);
    double w = 0.0;
    double h = 0.0;
    for (const double v : table.col_widths) w += v;
    for (const double v : table.row_heights) h += v;
    // A sum that cannot be measured collapses its axis onto the insertion
    // point.
    if (!std::isfinite(w)) w = 0.0;
    if (!std::isfinite(h)) h = 0.0;
    Extents box;
    box.add(table.insert.xy());
    box.add(Vec2{table.insert.x + w, table.insert.y - h});
    return box;
}

Extents image_box(const Image& img) {
    const Vec2 o = img.insert.xy();
    const Vec2 u = img.u.xy() * img.size.x;
    const Vec2 v = img.v.xy() * img.size.y;
    Extents box;
    for (const Vec2 p : {o, o + u, o + v, o + u + v}) box.add(p);
    return box;
}

Extents ole_box(const Unknown& u) {
    const auto corners = ole_frame_corners(u.tags);
    if (!corners) return Extents::empty();
    Extents box;
    box.add(Vec2{corners->x1.value, corners->y1.value});
    box.add(Vec2{corners->x2.value, corners->y2.value});
    return box;
}

}  // namespace

// ---------------------------------------------------------------------------

Extents reference_extents(const Document& doc, const Entity& entity, std::uint64_t depth, bool include_off_layers,
                          BlockExtentsCache& cache) {
    if (depth != 0) return kind_extents(doc, entity, depth, include_off_layers, cache);
    const AnnotationVisibility shown = doc.annotation_visibility(entity);
    switch (shown.decision) {
        case AnnoDecision::Shown:
            return kind_extents(doc, annotation_scaled(entity, shown.ratio), depth, include_off_layers, cache);
        case AnnoDecision::Hidden: return Extents::empty();
        case AnnoDecision::AsStored: break;
    }
    return kind_extents(doc, entity, depth, include_off_layers, cache);
}

Extents kind_extents(const Document& doc, const Entity& entity, std::uint64_t depth, bool include_off_layers,
                     BlockExtentsCache& cache) {
    // Texts oriented to the layout are measured unrotated.
    auto unrotated = [&entity] { return entity.common.matches_layout_orientation(); };
    return doc::visit(
        Overloaded{
            [&](const LwPolyline& pl) { return lwpolyline_extents(pl); },
            [&](const Text& t) {
                if (is_blank_text(t.value)) return Extents::empty();
                const std::uint64_t n = text::char_count(t.value);
                if (!unrotated()) return text_estimate(t, n);
                Text flat = t;
                flat.rotation = 0.0;
                return text_estimate(flat, n);
            },
            [&](const MText& t) {
                if (is_blank_text(t.contents)) return Extents::empty();
                if (!unrotated()) return mtext_estimate(t);
                MText flat = t;
                flat.rotation = 0.0;
                return mtext_estimate(flat);
            },
            [&](const AttDef& d) { return text_estimate(d.text, text::char_count(d.tag)); },
            [&](const Insert& ins) { return insert_extents(doc, ins, depth, include_off_layers, cache); },
            [&](const Dimension& dim) { return dimension_extents(doc, dim, depth, include_off_layers, cache); },
            [&](const MLeader& ml) { return mleader_extents(doc, ml, depth, include_off_layers, cache); },
            [&](const Image& img) { return image_box(img); },
            [&](const Table& table) { return table_box(table); },
            [&](const Tolerance& tol) { return tolerance_extents(doc, tol); },
            [&](const Unknown& u) { return u.is_ole2frame() ? ole_box(u) : curves_extents(entity.kind); },
            [&](const auto&) { return curves_extents(entity.kind); },
        },
        entity.kind);
}

bool block_member_visible(const Document& doc, const Entity& entity, bool include_off_layers) {
    if (holds_alternative<AttDef>(entity.kind) || !entity.common.visible) return false;
    return layer_counts(doc, entity.common.layer, include_off_layers);
}

std::optional<OleFrameCorners> ole_frame_corners(std::span<const RawTag> tags) {
    std::array<std::optional<OleCoordinate>, 4> found;  // codes 10, 20, 11, 21
    auto slot = [](std::int32_t code) -> int {
        switch (code) {
            case 10: return 0;
            case 20: return 1;
            case 11: return 2;
            case 21: return 3;
            default: return -1;
        }
    };
    bool in_application = false;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < tags.size() && taken < found.size(); ++i) {
        const RawTag& tag = tags[i];
        if (tag.code == 102) {
            in_application = tag.value.starts_with('{');
            continue;
        }
        const int s = slot(tag.code);
        if (in_application || s < 0 || found[s]) continue;
        const std::optional<double> v = text::parse_f64(text::trim(tag.value));
        if (!v || !std::isfinite(*v)) return std::nullopt;
        found[s] = OleCoordinate{*v, i};
        ++taken;
    }
    if (taken < found.size()) return std::nullopt;
    return OleFrameCorners{*found[0], *found[1], *found[2], *found[3]};
}

}  // namespace plandrix::doc::extents
