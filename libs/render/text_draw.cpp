#include "render/text_draw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/glyph_fill.hpp"

namespace plandrix::render {

namespace {

std::vector<Vec2> to_points(const fonts::Polyline& line) {
    std::vector<Vec2> out;
    out.reserve(line.size());
    for (const fonts::Point p : line) out.push_back({p.x, p.y});
    return out;
}

// Outlines are filled unless fills are off or TEXTFILL says 0.
bool filled_text(const PrimitiveBuilder& builder, const DrawContext& context) {
    if (!builder.settings->fills) return false;
    if (!context.document) return true;
    const doc::HeaderValue* value = context.document->header.get("TEXTFILL");
    if (!value) return true;
    const std::optional<std::int64_t> n = value->as_i64();
    return !n || *n != 0;
}

// The bounding box of a primitive's finite points.
std::pair<Vec2, Vec2> primitive_box(const DisplayList& list, const Primitive& p) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Vec2 lo{inf, inf}, hi{-inf, -inf};
    for (const Vec2 q : list.points(p)) {
        if (!q.is_finite()) continue;
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    return {lo, hi};
}

// One outline glyph filled from the cache, and its text run in plot builds.
void fill_glyph(PrimitiveBuilder& builder, const DrawContext& context, const ResolvedColor& color,
                const fonts::GlyphRecord& record, double tolerance) {
    const Vec2 origin = context.apply({record.origin.x, record.origin.y});
    const Vec2 x_axis = context.apply_linear({record.x_edge.x, record.x_edge.y});
    const Vec2 y_axis = context.apply_linear({record.y_edge.x, record.y_edge.y});
    const std::array<double, 6> em_to_output{x_axis.x / 1000.0, x_axis.y / 1000.0, y_axis.x / 1000.0,
                                             y_axis.y / 1000.0, origin.x, origin.y};
    const TriangulatedGlyphPtr glyph = glyph_fill(record, em_to_output, tolerance);
    const std::size_t before = builder.list.primitives.size();
    builder.fill(context.owner, color, glyph->triangles, em_to_output);
    const std::size_t after = builder.list.primitives.size();
    if (!builder.record_layers || after == before) return;
    const std::size_t index = after - 1;
    const Primitive& p = builder.list.primitives[index];
    if (index >= TextRun::kNoPrimitive) return;
    const auto [lo, hi] = primitive_box(builder.list, p);
    TextRun run;
    run.min = lo;
    run.max = hi;
    run.glyph = TextGlyph{record.face,      record.outline_index, origin, x_axis, y_axis, record.character,
                          record.glyph_id, static_cast<std::uint32_t>(index)};
    run.fill_points = p.count;
    builder.list.text_runs.push_back(std::move(run));
}

}  // namespace

void place_glyph_geometry(fonts::GlyphGeometry& geometry, Vec2 point, double angle) {
    geometry.transform({0.0, 0.0}, angle, {point.x, point.y});
}

void draw_glyph_geometry(PrimitiveBuilder& builder, const DrawContext& context, const ResolvedColor& color,
                         float width, const fonts::GlyphGeometry& geometry) {
    for (const auto& line : geometry.strokes) builder.stroke(context, color, width, to_points(line));
    if (geometry.outlines.empty()) return;
    const bool filled = filled_text(builder, context);
    const double tolerance = builder.record_layers ? 0.0 : builder.settings->detail_size / 2.0;
    const auto& records = geometry.glyph_records;
    std::size_t r = 0;
    for (std::size_t i = 0; i < geometry.outlines.size(); ++i) {
        while (r < records.size() && records[r].outline_index < i) ++r;
        const fonts::GlyphRecord* record = r < records.size() && records[r].outline_index == i ? &records[r] : nullptr;
        const fonts::Contours& outline = geometry.outlines[i];
        if (filled && record) {
            fill_glyph(builder, context, color, *record, tolerance);
        } else if (filled) {
            std::vector<std::vector<Vec2>> rings;
            rings.reserve(outline.size());
            for (const auto& ring : outline) rings.push_back(to_points(ring));
            builder.fill(context.owner, color, triangulate_rings(rings), context.transform);
        } else {
            for (const auto& ring : outline)
                if (ring.size() >= 2) builder.stroke(context, color, width, to_points(ring));
        }
    }
}

void draw_mtext(PrimitiveBuilder& builder, const DrawContext& context, const doc::MText& mtext,
                const ResolvedColor& color, float width) {
    if (!context.document) return;
    const fonts::TextLayout layout = mtext_layout(*context.document, mtext);
    for (const auto& run : layout.runs)
        draw_glyph_geometry(builder, context, run_color(run.colour, color), width, run.geometry);
}

void draw_text_entity(PrimitiveBuilder& builder, const DrawContext& context, const PreparedEntity& entity) {
    if (!context.document || !entity.entity) return;
    const doc::Document& document = *context.document;
    const doc::Entity& e = *entity.entity;
    // Texts oriented to the layout are drawn unturned.
    const bool unturned = e.common.matches_layout_orientation();
    if (const auto* text = doc::get_if<doc::Text>(&e.kind)) {
        doc::Text t = *text;
        if (t.rotation != 0.0 && unturned) t.rotation = 0.0;
        for (const auto& run : text_layout(document, t, t.value).runs)
            draw_glyph_geometry(builder, context, entity.color(), entity.width(), run.geometry);
    } else if (const auto* mtext = doc::get_if<doc::MText>(&e.kind)) {
        if (mtext->rotation != 0.0 && unturned) {
            doc::MText m = *mtext;
            m.rotation = 0.0;
            draw_mtext(builder, context, m, entity.color(), entity.width());
        } else {
            draw_mtext(builder, context, *mtext, entity.color(), entity.width());
        }
    } else if (const auto* attdef = doc::get_if<doc::AttDef>(&e.kind)) {
        // A definition shows its tag, not its default value.
        for (const auto& run : text_layout(document, attdef->text, attdef->tag).runs)
            draw_glyph_geometry(builder, context, entity.color(), entity.width(), run.geometry);
    }
}

}  // namespace plandrix::render
