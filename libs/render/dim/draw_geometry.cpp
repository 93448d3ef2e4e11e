#include "render/dim/draw_geometry.hpp"

#include <cmath>

#include "doc/text.hpp"
#include "render/dim/builder.hpp"
#include "render/display_attributes.hpp"
#include "render/fill.hpp"

namespace plandrix::render {

namespace {

const doc::Document& document_of(const DrawContext& context) {
    static const doc::Document kEmpty;
    return context.document ? *context.document : kEmpty;
}

// A style colour of a dimension part: ByBlock is the dimension's own colour.
ResolvedColor part_color(const DrawContext& context, const doc::Common& common, const doc::Color& color) {
    return resolve_entity_color(context, common, color.is_by_block() ? common.color : color);
}

double part_width(const PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                  std::int16_t lineweight, double entity_mm) {
    if (!builder.settings->lineweights) return 0.0;
    if (lineweight == -2) return entity_mm;
    if (lineweight >= 0 && lineweight <= 211) return lineweight / 100.0;
    if (lineweight != -3)
        if (const doc::Layer* layer = find_layer(context.document, effective_layer_name(context, common)))
            if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&layer->lineweight.value))
                return mm->value / 100.0;
    return default_width(context.document);
}

}  // namespace

std::optional<doc::Linetype> dimension_linetype(const std::optional<doc::Linetype>& inherited,
                                                std::string_view layer, const doc::Document& document,
                                                std::string_view name) {
    auto pattern_of = [&](std::string_view linetype) -> std::optional<doc::Linetype> {
        const doc::Linetype* found = find_linetype(document.linetypes, linetype);
        if (found == nullptr || found->pattern.empty()) return std::nullopt;
        return *found;
    };
    if (name.empty() || doc::text::iequals(name, "byblock")) return inherited;
    if (doc::text::iequals(name, "bylayer")) {
        const doc::Layer* l = find_layer(&document, layer);
        return l ? pattern_of(l->linetype) : std::nullopt;
    }
    return pattern_of(name);
}

void draw_dimension_text_fill(PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                              const doc::DimStyle& style, const std::vector<Vec2>& box) {
    if (box.size() != 4 || !builder.settings->fills || style.text_fill == 0) return;
    const std::size_t before = builder.list.primitives.size();
    builder.fill(context.owner, part_color(context, common, style.text_fill_color),
                 std::vector<Vec2>{box[0], box[1], box[2], box[0], box[2], box[3]}, context.transform);
    // Text fill 1 hides what lies behind the text whatever the background.
    if (style.text_fill == 1 && builder.list.primitives.size() > before)
        builder.list.primitives.back().kind = PrimitiveKind::BackgroundFill;
}

void draw_dimension_geometry(PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                             const doc::Dimension& dimension, double lineweight_mm,
                             const std::optional<doc::Linetype>& linetype, double linetype_scale) {
    const doc::Document& document = document_of(context);
    const doc::DimStyle style = effective_dim_style(document, dimension);
    const DimensionGeometry g = dimension_geometry(document, dimension);
    const std::string_view layer = effective_layer_name(context, common);

    const ResolvedColor dim_color = part_color(context, common, style.dim_line_color);
    const ResolvedColor ext_color = part_color(context, common, style.ext_line_color);
    const ResolvedColor text_color = part_color(context, common, style.text_color);
    const double dim_width = part_width(builder, context, common, style.dim_lineweight, lineweight_mm);
    const double ext_width = part_width(builder, context, common, style.ext_lineweight, lineweight_mm);
    const auto dim_pattern = dimension_linetype(linetype, layer, document, style.dim_linetype);
    const auto ext1_pattern = dimension_linetype(linetype, layer, document, style.ext_linetype1);
    const auto ext2_pattern = dimension_linetype(linetype, layer, document, style.ext_linetype2);
    auto pattern = [](const std::optional<doc::Linetype>& p) { return p ? &*p : nullptr; };
    auto stroke = [&](std::size_t i) {
        if (g.kind_of(i) == 1)
            builder.stroke_with_pattern(context, ext_color, static_cast<float>(ext_width),
                                        pattern(g.is_second_extension(i) ? ext2_pattern : ext1_pattern),
                                        linetype_scale, g.polylines[i]);
        else
            builder.stroke_with_pattern(context, dim_color, static_cast<float>(dim_width), pattern(dim_pattern),
                                        linetype_scale, g.polylines[i]);
    };
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
        if (!g.is_late(i)) stroke(i);
    for (const auto& fill : g.fills) builder.fill(context.owner, dim_color, fill, context.transform);
    draw_dimension_text_fill(builder, context, common, style, g.text_box);
    for (std::size_t i = 0; i < g.polylines.size(); ++i)
        if (g.is_late(i)) stroke(i);
    if (!builder.settings->text) return;
    const auto text_width = static_cast<float>(lineweight_mm);
    for (const auto& s : g.text_strokes) builder.stroke(context, text_color, text_width, s);
    for (const auto& rings : g.text_fills)
        builder.fill(context.owner, text_color, fill_rings(rings), context.transform);
}

bool is_text_or_frame_line(const doc::Entity& entity, const DimensionGeometry& geometry) {
    if (doc::holds_alternative<doc::Text>(entity.kind) || doc::holds_alternative<doc::MText>(entity.kind))
        return true;
    const auto* line = doc::get_if<doc::Line>(&entity.kind);
    if (line == nullptr) return false;
    const Vec2 a = line->a.xy();
    const Vec2 b = line->b.xy();
    for (const std::size_t index : geometry.late_polylines) {
        if (index >= geometry.polylines.size()) continue;
        const auto& pts = geometry.polylines[index];
        for (std::size_t k = 0; k + 1 < pts.size(); ++k)
            if ((pts[k] - a).length() <= 1e-6 && (pts[k + 1] - b).length() <= 1e-6) return true;
    }
    return false;
}

}  // namespace plandrix::render
