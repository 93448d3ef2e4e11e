#pragma once

// EXPLODE: composite objects (light and 3D polylines, regions, block
// references, multiline texts, dimensions, tolerances, multilines, helices
// and polyface meshes) replaced by the simpler objects they are made of.

#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify::explode {

// The entities an object breaks into, or none when it does not explode.
std::optional<std::vector<doc::Entity>> expand_entity_geometry(const doc::Document& document, const doc::Entity& entity);

// The exact image of a circle, arc, ellipse or light polyline with arc
// segments under a transform that is not a similarity (ellipses, elliptical
// arcs and lines); none for other kinds, which a plain transform serves.
std::optional<std::vector<doc::EntityKind>> transform_curve_exact(const doc::EntityKind& kind,
                                                                  const geom::Affine2& transform);

// A block reference's entities in drawing coordinates: layer "0" takes the
// reference's layer and a ByBlock colour the reference's colour; with
// `not_similar` curves are replaced by their exact images first.
std::vector<doc::Entity> explode_block_entities(const doc::Common& reference, const doc::Store& block,
                                                const geom::Affine2& transform, bool not_similar);

// The ByBlock properties of `common` taken from the reference: layer "0"
// (exactly), colour ByBlock, linetype "ByBlock" (any case), lineweight and
// transparency ByBlock.
void resolve_byblock_properties(doc::Common& common, const doc::Common& reference);

// What a block reference shows in a preview: the block's visible entities
// other than attribute definitions and wipeouts, transformed, their ByBlock
// properties resolved against the reference, handle 0; at most `limit`.
std::vector<doc::Entity> block_preview_entities(const doc::Store& block, const geom::Affine2& transform,
                                                const doc::Common& reference, std::size_t limit);

// Appends a text for each visible attribute of a reference: its text record
// as it stands, with the properties of the block's definition of its tag
// (`fallback` without one) under its own, ByBlock resolved against the
// reference, handle 0.
void attribute_preview_texts(const std::vector<doc::Attrib>& attribs, const doc::Store& block,
                             const doc::Common& reference, const doc::Common& fallback,
                             std::vector<doc::Entity>& out);

// A copy of a block's entity as the reference shows it: transformed, and
// layer "0", ByBlock colour, linetype and lineweight taken from the
// reference.
doc::Entity instantiate_block_entity(const doc::Common& reference, const doc::Entity& entity,
                                    const geom::Affine2& transform);

// The entities an associative array reference stands for: the array block's
// entities placed by the reference, each item of the source block replaced
// by the source's entities placed by that item; replaced items stay block
// references. None when the reference's block is not an array's.
std::optional<std::vector<doc::Entity>> expand_array_reference(const doc::Document& document,
                                                               const doc::Entity& entity);

// The single-line texts a multiline text leaves: one per line of its plain
// text (empty lines included), each 5/3 of the height below the last.
std::vector<doc::Entity> mtext_explode_lines(const doc::Entity& entity);

// Explodes the objects that can be exploded (locked ones are skipped); the
// pieces go where their object was. Answers the new handles.
std::expected<std::vector<doc::Handle>, CommandError> explode_insert(Session& session,
                                                                     const std::vector<doc::Handle>& handles);

// {handles?} → {"handles": the new objects}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify::explode
