// Multilines: the background fill of the style, each element line in its
// own colour and linetype, then the caps and joints in the multiline's.

#include <vector>

#include "doc/document.hpp"
#include "doc/mline_geometry.hpp"
#include "geom/segment.hpp"
#include "render/annotation_draw.hpp"
#include "render/display_attributes.hpp"
#include "render/element_routines.hpp"
#include "render/fill.hpp"

namespace plandrix::render {

void draw_mline(PrimitiveBuilder& b, const DrawContext& ctx, const doc::Entity& entity, const doc::MLine& mline,
                const ResolvedColor& color, float width, double tolerance) {
    const doc::MLineGeometry g = doc::mline_geometry(mline);
    const bool fills = b.settings->fills && (!ctx.document || ctx.document->header.get_i64("FILLMODE", 1) != 0);
    if (mline.def.fill && fills && !g.fill.empty())
        b.fill(ctx.owner, resolve_entity_color(ctx, entity.common, *mline.def.fill), fill_rings(g.fill), ctx.transform);

    const std::vector<MLineElementStyle> elements =
        mline_element_contexts(mline.def.elements, ctx, entity.common, b.record_layers);
    for (const doc::MLineSpan& span : g.spans) {
        const Vec2 pts[] = {span.from, span.to};
        if (span.element >= elements.size()) {
            b.stroke(ctx, color, width, pts);
            continue;
        }
        const MLineElementStyle& el = elements[span.element];
        const doc::Linetype* pattern = el.style.linetype ? &*el.style.linetype : nullptr;
        b.stroke_with_pattern(el.context, el.style.color, width, pattern, el.style.linetype_scale, pts);
    }

    std::vector<Vec2> pts;
    for (const geom::Segment& s : g.segments) {
        pts.clear();
        geom::segment_points(s, tolerance, pts);
        b.stroke(ctx, color, width, pts);
    }
}

}  // namespace plandrix::render
