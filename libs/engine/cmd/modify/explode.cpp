#include "engine/cmd/modify/explode.hpp"

#include "doc/block_ref.hpp"
#include "doc/curves.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/modify/answer.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::explode {

namespace {

// A plane segment as a drawing object: lines as lines, arcs counter-clockwise.
doc::EntityKind segment_kind(const geom::Segment& seg) {
    if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape))
        return doc::Line{{line->start.x, line->start.y, 0}, {line->end.x, line->end.y, 0}};
    const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
    return doc::Arc{{arc.centre.x, arc.centre.y, 0}, arc.radius, arc.start_angle, arc.end_angle};
}

std::vector<doc::Entity> pieces_of(const doc::Common& common, const std::vector<geom::Segment>& segs) {
    std::vector<doc::Entity> out;
    for (const geom::Segment& seg : segs) out.push_back(doc::Entity{{}, common, segment_kind(seg)});
    return out;
}

bool is_array(const doc::Insert& insert) { return insert.cols >= 2 || insert.rows >= 2; }

}  // namespace

std::vector<doc::Entity> explode_block_entities(const doc::Common& reference, const doc::Store& block,
                                                const geom::Affine2& transform) {
    std::vector<doc::Entity> out;
    for (const doc::Entity& e : block.iter()) {
        doc::Entity copy = e;
        doc::transform(copy.kind, transform);
        if (copy.common.layer.view() == "0") copy.common.layer = reference.layer;
        if (copy.common.color.is_by_block()) copy.common.color = reference.color;
        out.push_back(std::move(copy));
    }
    return out;
}

std::optional<std::vector<doc::Entity>> expand_entity_geometry(const doc::Document& document,
                                                               const doc::Entity& entity) {
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&entity.kind))
        return pieces_of(entity.common, geom::polyline_segments(geom::Polyline{pl->vertices, pl->closed}));
    if (const auto* p3 = doc::get_if<doc::Polyline3d>(&entity.kind)) {
        std::vector<doc::Entity> out;
        for (std::size_t i = 1; i < p3->points.size(); ++i)
            out.push_back(doc::Entity{{}, entity.common, doc::Line{p3->points[i - 1], p3->points[i]}});
        if (p3->closed && p3->points.size() >= 2)
            out.push_back(doc::Entity{{}, entity.common, doc::Line{p3->points.back(), p3->points.front()}});
        return out;
    }
    if (const auto* region = doc::get_if<doc::Region>(&entity.kind))
        return pieces_of(entity.common, doc::segments(*region));
    if (const auto* insert = doc::get_if<doc::Insert>(&entity.kind)) {
        if (is_array(*insert)) return std::nullopt;
        const doc::Shared<doc::Block> block = document.find_block(insert->block);
        if (block == nullptr) return std::nullopt;
        return explode_block_entities(entity.common, block->entities,
                                      doc::block_transform(*insert, block->base.xy()));
    }
    return std::nullopt;
}

std::expected<std::vector<doc::Handle>, CommandError> explode_insert(Session& session,
                                                                     const std::vector<doc::Handle>& handles) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    for (const doc::Handle h : handles) {
        if (entity_locked(session, h)) continue;
        const doc::Entity* e = find_anywhere(*entry->model, h);
        const auto* insert = e == nullptr ? nullptr : doc::get_if<doc::Insert>(&e->kind);
        if (insert != nullptr && is_array(*insert)) session.message("The object is minserted.");
    }
    std::vector<doc::Handle> made;
    for (const doc::Handle h : handles) {
        if (entity_locked(session, h)) continue;
        const doc::Entity* found = find_anywhere(*entry->model, h);
        if (found == nullptr) continue;
        const doc::Entity source = *found;
        auto pieces = expand_entity_geometry(*entry->model, source);
        if (!pieces) continue;
        // The pieces stay in the space or block that held the object.
        const std::optional<Holder> holder = holder_of(*entry->model, h);
        if (!holder) continue;
        doc::Document& document = doc::make_mut(entry->model);
        remove_from_holder(document, *holder, h);
        const bool from_block = doc::holds_alternative<doc::Insert>(source.kind);
        for (doc::Entity& piece : *pieces) {
            if (!from_block) piece.common.xdata.clear();
            auto added = add_to_holder(document, *holder, std::move(piece.common), std::move(piece.kind));
            if (!added) return std::unexpected(added.error());
            made.push_back(*added);
        }
    }
    session.set_selection({});
    return made;
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto made = explode_insert(session, *handles);
    if (!made) return std::unexpected(made.error());
    return handles_answer(*made);
}

}  // namespace plandrix::engine::cmd::modify::explode
