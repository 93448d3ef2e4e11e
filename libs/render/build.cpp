#include "render/build.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <tbb/parallel_for.h>

#include "doc/text.hpp"
#include "render/display_attributes.hpp"
#include "render/entity_primitives.hpp"
#include "render/primitive_clip.hpp"
#include "render/sheet.hpp"
#include "render/viewport_draw.hpp"

namespace plandrix::render {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

const doc::Store* store_of(const doc::Document& document, const doc::Space& space) {
    if (space.is_model()) return &document.model;
    const doc::DrawingLayout* layout = layout_by_name(document, *space.layout_name());
    return layout != nullptr ? &layout->entities : nullptr;
}

std::vector<const doc::Entity*> entities_of(const doc::Store& store) {
    std::vector<const doc::Entity*> out;
    out.reserve(store.len());
    for (const doc::Entity& e : store.iter()) out.push_back(&e);
    return out;
}

// The point style draws a figure whose size PDSIZE may make relative.
bool draws_figure(std::int64_t pdmode) {
    const std::int64_t shape = pdmode & 31;
    return shape == 2 || shape == 3 || shape == 4 || (pdmode & 96) != 0;
}

double finite_span(double lo, double hi) {
    const double s = hi - lo;
    return std::isinf(s) && std::isfinite(lo) && std::isfinite(hi) ? kLargest : s;
}

// Whether the corner lies within the tolerance of a text run's corner.
bool near_corner(Vec2 corner, Vec2 run_corner) {
    const double tol = (std::hypot(corner.x, corner.y) + 1.0) * 1e-9;
    return std::hypot(corner.x - run_corner.x, corner.y - run_corner.y) <= tol;
}

// The primitives a viewport's contents added carry their layer index in the
// low half of the owner word and a text-run number plus one in the high
// half; both move to the side tables and the word is cleared.
void finish_recorded_primitives(DisplayList& list) {
    const std::size_t from = list.layer_indices.size();
    for (std::size_t i = from; i < list.primitives.size(); ++i) {
        Primitive& p = list.primitives[i];
        list.layer_indices.push_back(static_cast<std::uint32_t>(p.owner));
        const std::uint64_t h = p.owner >> 32;
        if (h != 0 && h - 1 < list.text_runs.size()) {
            TextRun& run = list.text_runs[h - 1];
            bool matches = run.glyph.primitive == TextRun::kUnmatched && p.kind == PrimitiveKind::Triangles &&
                           p.count == run.fill_points;
            if (matches) {
                Extents box;
                for (Vec2 q : list.points(p)) box.add(q);
                matches = box.valid() && near_corner({box.min_x, box.min_y}, run.min) &&
                          near_corner({box.max_x, box.max_y}, run.max);
            }
            if (matches) {
                run.glyph.primitive = i < TextRun::kUnmatched ? static_cast<std::uint32_t>(i) : TextRun::kUnmatched;
            } else {
                run.glyph.primitive = TextRun::kNoPrimitive;
            }
        }
        p.owner = 0;
    }
}

bool layer_frozen(const doc::Document& document, std::string_view name) {
    const doc::Layer* layer = document.layer(name);
    return layer != nullptr && layer->frozen;
}

// The viewport steps of a layout build, for one Viewport entity.
void draw_layout_viewport(PrimitiveBuilder& builder, const doc::Document& document, const doc::Entity& entity,
                          const doc::Viewport& viewport, DrawContext& context) {
    if (viewport.id == 1) return;
    if (!entity.common.visible || document.is_hidden(entity.handle)) return;
    if (layer_frozen(document, entity.common.layer)) return;
    const std::optional<ClipRegion> clip = viewport_clip(document, entity.handle, viewport);
    if (!clip) {
        context.owner = entity.handle.value;
        entity_primitives(builder, context, entity);
    }
    if (builder.settings->skip_viewport == entity.handle) return;
    const double unit = paper_unit_of(document, entity.handle);
    if (clip) {
        const Rect box{clip->min().x, clip->min().y, clip->max().x, clip->max().y};
        viewport_contents(builder, document, viewport, box, Clip::inside(*clip), unit);
    } else {
        const double w = viewport.width, h = viewport.height;
        const Vec2 c = viewport.center.xy();
        if (!(w > 0 && std::isfinite(w) && h > 0 && std::isfinite(h) && c.is_finite())) return;
        const Rect rect{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
        viewport_contents(builder, document, viewport, rect, Clip::rectangle(rect), unit);
    }
    if (builder.record_layers) finish_recorded_primitives(builder.list);
}

std::shared_ptr<const PlotStyleContext> resolved(const doc::Document& document,
                                                 std::shared_ptr<const doc::PlotStyleTable> table) {
    if (!table) return nullptr;
    return std::make_shared<const PlotStyleContext>(PlotStyleContext::create(document, std::move(table)));
}

}  // namespace

DrawContext top_level_context(const doc::Document& document, std::uint64_t owner) {
    DrawContext c;
    c.linetype = "Continuous";
    c.document = &document;
    c.owner = owner;
    c.ltscale = 1.0;
    c.lineweight = doc::Lineweight{doc::Lineweight::Default{}};
    c.color = doc::Color::index(7);
    c.transparency = 0;
    return c;
}

RenderSettings settings_from_document(const doc::Document& document, const doc::Space& space,
                                      const RenderSettings& settings) {
    RenderSettings copy = settings;
    if (const doc::HeaderValue* v = document.header.get("PDSIZE")) {
        const std::optional<double> size = v->as_f64();
        if (size && *size > 0.0 && std::isfinite(*size)) return copy;
    }
    std::int64_t pdmode = 0;
    if (const doc::HeaderValue* v = document.header.get("PDMODE")) pdmode = v->as_i64().value_or(0);
    if (copy.point_reference_size > 0.0 && std::isfinite(copy.point_reference_size)) return copy;
    if (!draws_figure(pdmode)) return copy;
    const doc::Extents ext = document.extents(space);
    if (ext.is_empty()) {
        copy.point_reference_size = 0.0;
    } else {
        const double height = finite_span(ext.min.y, ext.max.y);
        const double width = finite_span(ext.min.x, ext.max.x);
        copy.point_reference_size = std::max(height, width / 1000.0);
    }
    return copy;
}

std::shared_ptr<const doc::PlotStyleTable> find_layout(const doc::Document& document, const doc::Space& space,
                                                       std::shared_ptr<const doc::PlotStyleTable> given_table,
                                                       bool record_layers) {
    if (given_table) return given_table;
    if (record_layers || space.is_model()) return nullptr;
    const doc::DrawingLayout* layout = layout_by_name(document, *space.layout_name());
    if (layout == nullptr || !layout->page.show_plot_styles) return nullptr;
    std::optional<doc::PlotStyleTable> table = doc::PlotStyleTable::by_name(document, layout->page.plot_style_table);
    if (!table) return nullptr;
    return std::make_shared<const doc::PlotStyleTable>(std::move(*table));
}

void draw_in_chunks(DisplayList& into, std::span<const doc::Entity* const> entities,
                    const std::shared_ptr<const RenderSettings>& settings,
                    const std::shared_ptr<std::atomic<std::uint64_t>>& counter, const DrawContext& context,
                    bool owner_per_entity) {
    const std::size_t chunks = (entities.size() + kChunkEntities - 1) / kChunkEntities;
    std::vector<DisplayList> lists(chunks);
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        PrimitiveBuilder builder(settings, nullptr, counter, false);
        DrawContext ctx = context;
        const std::size_t end = std::min(entities.size(), (c + 1) * kChunkEntities);
        for (std::size_t i = c * kChunkEntities; i < end; ++i) {
            if (owner_per_entity) ctx.owner = entities[i]->handle.value;
            entity_primitives(builder, ctx, *entities[i]);
        }
        lists[c] = std::move(builder.list);
    });
    std::size_t prims = into.primitives.size(), strokes = into.stroke_points.size(), fills = into.fill_points.size();
    for (const DisplayList& l : lists) {
        prims += l.primitives.size();
        strokes += l.stroke_points.size();
        fills += l.fill_points.size();
    }
    into.primitives.reserve(prims);
    into.stroke_points.reserve(strokes);
    into.fill_points.reserve(fills);
    for (DisplayList& l : lists) {
        const bool truncated = l.truncated;
        into.append(std::move(l));
        into.truncated = into.truncated || truncated;
    }
}

DisplayList build_display_list(const doc::Document& document, const doc::Space& space, const RenderSettings& settings,
                               bool record_layers) {
    auto shared = std::make_shared<const RenderSettings>(settings_from_document(document, space, settings));
    const std::shared_ptr<const doc::PlotStyleTable> table =
        find_layout(document, space, shared->plot_style_table, record_layers);
    PrimitiveBuilder builder(shared, resolved(document, table), nullptr, record_layers);

    if (!space.is_model()) builder.list.sheet = sheet_setup(document, *space.layout_name());
    const doc::Store* store = store_of(document, space);
    if (store == nullptr) return std::move(builder.list);

    if (!record_layers && space.is_model() && !table && store->len() >= kParallelMinEntities) {
        const std::vector<const doc::Entity*> entities = entities_of(*store);
        draw_in_chunks(builder.list, entities, shared, std::make_shared<std::atomic<std::uint64_t>>(0),
                       top_level_context(document, 0), true);
    } else {
        DrawContext context = top_level_context(document, 0);
        std::size_t viewports = 0;
        for (const doc::Entity& entity : store->iter()) {
            const auto* viewport = space.is_model() ? nullptr : doc::get_if<doc::Viewport>(&entity.kind);
            if (viewport != nullptr) {
                if (++viewports > kMaxLayoutViewports) continue;
                draw_layout_viewport(builder, document, entity, *viewport, context);
                continue;
            }
            context.owner = entity.handle.value;
            entity_primitives(builder, context, entity);
        }
    }
    if (builder.list.sheet) builder.list.expand_plot_styles(builder.list.sheet->mm_per_unit);
    return std::move(builder.list);
}

DisplayList entity_display_list(const doc::Document& document, const doc::Entity& entity,
                                const RenderSettings& settings) {
    auto shared = std::make_shared<const RenderSettings>(
        doc::holds_alternative<doc::Point>(entity.kind) ? settings_from_document(document, doc::Space::model(), settings)
                                                        : settings);
    PrimitiveBuilder builder(shared, nullptr, nullptr, false);
    entity_primitives(builder, top_level_context(document, entity.handle.value), entity);
    return std::move(builder.list);
}

DisplayList build_view_display_list(const doc::Document& document, const doc::Space& space,
                                    doc::Handle viewport_handle, const Rect& rectangle,
                                    const RenderSettings& settings) {
    const doc::Store* store = store_of(document, space);
    if (store == nullptr) return {};
    const doc::Shared<doc::Entity>* record = store->get(viewport_handle);
    if (record == nullptr) return {};
    const doc::Entity& entity = **record;
    const auto* viewport = doc::get_if<doc::Viewport>(&entity.kind);
    if (viewport == nullptr || viewport->id == 1 || !entity.common.visible || document.is_hidden(entity.handle) ||
        layer_frozen(document, entity.common.layer))
        return {};
    const bool finite = std::isfinite(rectangle.min_x) && std::isfinite(rectangle.min_y) &&
                        std::isfinite(rectangle.max_x) && std::isfinite(rectangle.max_y);
    if (!finite || !rectangle.valid()) return {};
    auto shared = std::make_shared<const RenderSettings>(settings_from_document(document, space, settings));
    const std::shared_ptr<const doc::PlotStyleTable> table =
        find_layout(document, space, shared->plot_style_table, false);
    PrimitiveBuilder builder(shared, resolved(document, table), nullptr, false);
    viewport_contents(builder, document, *viewport, rectangle, Clip::rectangle(rectangle),
                      paper_unit_of(document, viewport_handle));
    return std::move(builder.list);
}

}  // namespace plandrix::render
