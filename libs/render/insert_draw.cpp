#include "render/insert_draw.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "doc/block_ref.hpp"
#include "doc/document.hpp"
#include "doc/text.hpp"
#include "render/display_attributes.hpp"
#include "render/entity_primitives.hpp"
#include "render/primitive_clip.hpp"
#include "render/text_draw.hpp"

namespace plandrix::render {

namespace {

using doc::text::ascii_lower;
using Transform = std::array<double, 6>;

constexpr Transform kIdentity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
constexpr std::uint32_t kMaxGrid = 10000;
constexpr std::uint8_t kMaxTransparency = 90;

// `outer` after `inner`: inner is applied first.
Transform compose(const Transform& outer, const Transform& inner) {
    const auto& p = outer;
    const auto& m = inner;
    return {m[0] * p[0] + m[1] * p[2], m[0] * p[1] + m[1] * p[3], m[2] * p[0] + m[3] * p[2],
            m[2] * p[1] + m[3] * p[3], m[4] * p[0] + m[5] * p[2] + p[4], m[4] * p[1] + m[5] * p[3] + p[5]};
}

Vec2 apply(const Transform& m, Vec2 p) { return {p.x * m[0] + p.y * m[2] + m[4], p.x * m[1] + p.y * m[3] + m[5]}; }

std::uint32_t grid_count(std::uint32_t n) { return n == 0 ? 1 : std::min(n, kMaxGrid); }

// Block coordinates to the reference's space for one cell of the grid: the
// grid offset turns with the reference but is not scaled.
Transform cell_transform(const doc::Insert& insert, Vec2 base, std::uint32_t col, std::uint32_t row) {
    const geom::Affine2 m = doc::block_transform(insert, base);
    const double c = std::cos(insert.rotation), s = std::sin(insert.rotation);
    const double dx = col * insert.col_spacing, dy = row * insert.row_spacing;
    return {m.a, m.b, m.c, m.d, m.e + c * dx - s * dy, m.f + s * dx + c * dy};
}

// A builder for the contents of a clipped reference: empty, with the state
// of `builder` it inherits.
PrimitiveBuilder sub_builder(const PrimitiveBuilder& builder) {
    PrimitiveBuilder sub(builder.settings, builder.plot_styles, builder.shared_counter, builder.record_layers);
    sub.list.nested_count = builder.list.nested_count;
    sub.plot_style = builder.plot_style;
    sub.transparency = builder.transparency;
    return sub;
}

Clip clip_of(const InsertClipRegion& c) { return c.inverted ? Clip::outside(c.region) : Clip::inside(c.region); }

// Folds a clipped sub-builder back into its parent.
void merge_clipped(PrimitiveBuilder& builder, PrimitiveBuilder& sub, const InsertClipRegion& clip) {
    builder.list.nested_count = sub.list.nested_count;
    builder.list.truncated = builder.list.truncated || sub.list.truncated;
    append_clipped(builder, sub.list, clip_of(clip));
}

// XCLIPFRAME: 0 never, 1 always, anything else on screens and raster output
// but not in plots that record layers (PDF and SVG).
bool draws_clip_frame(const doc::Document& document, bool record_layers) {
    const auto* v = document.header.get("XCLIPFRAME");
    const auto mode = v ? v->as_i64() : std::nullopt;
    if (mode && *mode == 0) return false;
    if (mode && *mode == 1) return true;
    return !record_layers;
}

void draw_clip_frame(PrimitiveBuilder& builder, const DrawContext& context, const ResolvedColor& paint,
                     const ClipRegion& region) {
    DrawContext frame_ctx = context;
    frame_ctx.transform = kIdentity;
    std::vector<Vec2> frame = region.boundary();
    if (frame.empty()) return;
    frame.push_back(frame.front());
    builder.stroke(frame_ctx, paint, 0.0f, frame);
}

void draw_attributes(PrimitiveBuilder& target, const DrawContext& context, const doc::Entity& entity,
                     const doc::Insert& insert, const ResolvedColor& paint, const doc::Block* block) {
    const std::uint8_t remembered = target.transparency;
    const auto styles = attribute_styles(target, context, entity, insert, paint, block);
    for (std::size_t i = 0; i < insert.attribs.size(); ++i) {
        if (!styles[i]) continue;
        const doc::Attrib& attrib = insert.attribs[i];
        const AttributeStyle& style = *styles[i];
        target.transparency = style.transparency;
        // Attribute geometry is already in the reference's space.
        if (const auto mtext = doc::multiline_text(attrib)) {
            draw_mtext(target, context, *mtext, style.color, style.width);
            continue;
        }
        const doc::Entity text{entity.handle, style.common, doc::EntityKind(attrib.text)};
        PreparedEntity pe;
        pe.entity = &text;
        pe.stroke.context = &context;
        pe.stroke.color = style.color;
        pe.stroke.width = style.width;
        pe.view_scale = context.view_scale();
        pe.tolerance = target.settings->curve_tolerance / pe.view_scale;
        draw_text_entity(target, context, pe);
    }
    target.transparency = remembered;
}

}  // namespace

std::vector<std::optional<AttributeStyle>> attribute_styles(const PrimitiveBuilder& target, const DrawContext& context,
                                                            const doc::Entity& entity, const doc::Insert& insert,
                                                            const ResolvedColor& paint, const doc::Block* block) {
    std::vector<std::optional<AttributeStyle>> out(insert.attribs.size());
    if (context.document == nullptr) return out;
    const doc::Document& document = *context.document;
    const RenderSettings& settings = *target.settings;
    const std::int64_t attmode = document.header.get_i64("ATTMODE", 1);
    if (attmode == 0) return out;

    // Tag, lower-cased, to the first definition of it in drawing order.
    std::map<std::string, const doc::Entity*, std::less<>> definitions;
    if (!insert.attribs.empty() && block)
        for (const doc::Entity& e : block->entities.iter())
            if (const auto* def = doc::get_if<doc::AttDef>(&e.kind)) definitions.emplace(ascii_lower(def->tag), &e);

    const std::uint8_t remembered = target.transparency;
    // ByBlock properties of attributes resolve to the reference's.
    const DrawContext attrib_ctx = DrawContext::nested(context, entity, kIdentity);
    for (std::size_t i = 0; i < insert.attribs.size(); ++i) {
        const doc::Attrib& attrib = insert.attribs[i];
        if (attmode != 2 && attrib.invisible) continue;
        const auto def = definitions.find(ascii_lower(attrib.tag));
        const doc::AttribProps& props = attrib.props;
        AttributeStyle style;
        if (def == definitions.end() && !props.layer && !props.color && !props.linetype && !props.lineweight) {
            // Drawn as the reference itself.
            style.common = entity.common;
            style.color = paint;
            style.width = display_attributes(context, entity.common, target.record_layers).width_mm;
            style.transparency = remembered;
        } else {
            doc::Common base;
            if (def != definitions.end()) {
                base = def->second->common;
            } else {
                base.color = doc::Color::by_block();
                base.linetype = "ByBlock";
                base.lineweight = doc::Lineweight{doc::Lineweight::ByBlock{}};
                base.transparency = doc::Transparency{doc::Transparency::ByBlock{}};
            }
            style.common = doc::effective_common(props, base);
            const DisplayAttributes resolved = display_attributes(attrib_ctx, style.common, target.record_layers);
            if (!resolved.visible) continue;
            style.color = resolved.color;
            style.width = resolved.width_mm;
            if (settings.transparency) {
                std::uint8_t t = resolved.layer_transparency;
                const auto& own = style.common.transparency.value;
                if (std::holds_alternative<doc::Transparency::ByBlock>(own))
                    t = remembered;
                else if (const auto* p = std::get_if<doc::Transparency::Percent>(&own))
                    t = p->value;
                style.transparency = std::min(t, kMaxTransparency);
            }
        }
        if (!settings.lineweights) style.width = 0.0f;
        out[i] = std::move(style);
    }
    return out;
}

std::optional<InsertClipRegion> insert_clip_region(const doc::Insert& insert, const Transform& transform) {
    if (!insert.clip || !insert.clip->enabled) return std::nullopt;
    std::vector<Vec2> boundary = insert.clip->polygon();
    if (boundary.size() < 3) return std::nullopt;
    for (Vec2& p : boundary) p = apply(transform, p);
    auto region = ClipRegion::create(boundary);
    if (!region) return std::nullopt;
    return InsertClipRegion{std::move(*region), insert.clip->inverted};
}

DrawContext DrawContext::nested(const DrawContext& parent, const doc::Entity& entity, const Transform& m) {
    const doc::Common& c = entity.common;
    DrawContext out = parent;
    const std::string_view own_layer = c.layer;
    if (own_layer != "0") out.layer = std::string(own_layer);
    const std::string_view effective = out.layer ? std::string_view(*out.layer) : std::string_view("0");
    const doc::Layer* layer = parent.document ? parent.document->layer(effective) : nullptr;

    if (c.color.is_by_layer())
        out.color = layer_color(parent, effective).value_or(doc::Color::index(7));
    else if (!c.color.is_by_block())
        out.color = c.color;

    if (std::holds_alternative<doc::Lineweight::ByLayer>(c.lineweight.value))
        out.lineweight = layer ? layer->lineweight : doc::Lineweight{doc::Lineweight::Default{}};
    else if (!std::holds_alternative<doc::Lineweight::ByBlock>(c.lineweight.value))
        out.lineweight = c.lineweight;

    const std::string linetype = ascii_lower(std::string_view(c.linetype));
    if (linetype == "bylayer")
        out.linetype = layer ? layer->linetype : std::string("Continuous");
    else if (linetype != "byblock")
        out.linetype = std::string(std::string_view(c.linetype));

    out.transform = compose(parent.transform, m);
    out.depth = parent.depth + 1;
    if (c.ltscale > 0.0 && std::isfinite(c.ltscale)) out.ltscale = parent.ltscale * c.ltscale;
    return out;
}

void draw_insert(PrimitiveBuilder& builder, const DrawContext& context, const doc::Entity& entity,
                 const doc::Insert& insert, const ResolvedColor& paint) {
    if (context.depth >= MAX_BLOCK_DEPTH || context.document == nullptr) return;
    const doc::Document& document = *context.document;
    const doc::Shared<doc::Block> block = document.find_block(insert.block);

    if (block) {
        const Vec2 base = block->base.xy();
        const std::uint32_t cols = grid_count(insert.cols), rows = grid_count(insert.rows);
        bool stop = false;
        for (std::uint32_t r = 0; r < rows && !stop; ++r) {
            for (std::uint32_t c = 0; c < cols && !stop; ++c) {
                if (!builder.count_nested()) {
                    stop = true;
                    break;
                }
                const DrawContext nested = DrawContext::nested(context, entity, cell_transform(insert, base, c, r));
                const auto clip = insert_clip_region(insert, nested.transform);
                std::optional<PrimitiveBuilder> sub;
                if (clip) sub.emplace(sub_builder(builder));
                PrimitiveBuilder& target = clip ? *sub : builder;
                for (const doc::Entity& e : block->entities.iter()) {
                    if (!target.count_nested()) {
                        stop = true;
                        break;
                    }
                    if (doc::holds_alternative<doc::AttDef>(e.kind)) continue;
                    entity_primitives(target, nested, e);
                }
                if (!clip) continue;
                merge_clipped(builder, *sub, *clip);
                if (draws_clip_frame(document, builder.record_layers))
                    draw_clip_frame(builder, context, paint, clip->region);
            }
        }
    }

    if (!builder.settings->text) return;
    std::optional<InsertClipRegion> clip;
    if (block)
        clip = insert_clip_region(insert,
                                  compose(context.transform, cell_transform(insert, block->base.xy(), 0, 0)));
    if (!clip) {
        draw_attributes(builder, context, entity, insert, paint, block.get());
        return;
    }
    PrimitiveBuilder sub = sub_builder(builder);
    draw_attributes(sub, context, entity, insert, paint, block.get());
    merge_clipped(builder, sub, *clip);
}

}  // namespace plandrix::render
