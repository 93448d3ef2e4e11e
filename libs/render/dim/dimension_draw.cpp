#include "render/dimension_draw.hpp"

#include <cmath>

#include "render/dim/builder.hpp"
#include "render/dim/draw_geometry.hpp"
#include "render/element_routines.hpp"
#include "render/entity_primitives.hpp"
#include "render/insert_draw.hpp"

namespace plandrix::render {

namespace {

// The solids of a dimension block that can spare a text its background.
constexpr std::size_t kMaxMaskSolids = 256;

double positive_or(double v, double fallback) { return std::isfinite(v) && v > 0.0 ? v : fallback; }

}  // namespace

double effective_dimscale(const doc::Document& document, const doc::DimStyle* style) {
    const double own = style ? style->scale : doc::DimStyle::standard().scale;
    return positive_or(own, positive_or(header_dimscale(document), 1.0));
}

void draw_dimension(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity,
                    const doc::Dimension& dimension, float width, const doc::Linetype* pattern,
                    double linetype_scale) {
    const doc::Document* document = context.document;
    doc::Shared<doc::Block> block;
    if (document && dimension.block) block = document->find_block(*dimension.block);
    if (!block || context.depth >= MAX_BLOCK_DEPTH) {
        const std::optional<doc::Linetype> own = pattern ? std::optional(*pattern) : std::nullopt;
        draw_dimension_geometry(builder, context, entity.common, dimension, width, own, linetype_scale);
        return;
    }

    // The block's entities are placed only by the dimension's insertion
    // point.
    const Vec2 at = dimension.insertion_point.xy();
    DrawContext nested = DrawContext::nested(context, entity, {1.0, 0.0, 0.0, 1.0, at.x, at.y});
    nested.plot_style_index =
        builder.plot_style[0] != 0 ? std::optional<std::size_t>(builder.plot_style[1]) : std::nullopt;
    nested.transparency = builder.transparency;

    // Text backgrounds: only when the style fills them and the dimension
    // has text.
    const doc::DimStyle style = effective_dim_style(*document, dimension);
    const DimensionGeometry geometry =
        style.text_fill != 0 ? dimension_geometry(*document, dimension) : DimensionGeometry{};
    std::vector<std::array<Vec2, 4>> masks;
    if (!geometry.text.empty()) {
        const double gap = std::abs(style.text_gap) * effective_dimscale(*document, &style);
        std::vector<const doc::Entity*> solids = solid_entities(block->entities);
        if (solids.size() > kMaxMaskSolids) solids.resize(kMaxMaskSolids);
        masks = text_mask_outlines(block->entities, *document, solids, gap);
    }

    bool masks_drawn = false;
    for (const doc::Entity& e : block->entities.iter()) {
        if (!builder.count_nested()) return;
        if (!masks_drawn && is_text_or_frame_line(e, geometry)) {
            masks_drawn = true;
            for (const auto& mask : masks)
                draw_dimension_text_fill(builder, context, entity.common, style,
                                         {mask[0] + at, mask[1] + at, mask[2] + at, mask[3] + at});
        }
        entity_primitives(builder, nested, e);
    }
}

}  // namespace plandrix::render
