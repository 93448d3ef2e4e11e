#pragma once

// Copies of a selection under a list of 2D affine transforms, as the array
// commands place them, and their capped preview.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "geom/affine.hpp"

namespace plandrix::engine {

class Session;

// Moves and uniform positive scales only (tolerance |a| × 1e-12).
bool is_uniform_transform(const geom::Affine2& m);

// Copies the selection once per transform and answers the number of copies.
// Refuses, before copying anything, a transform that is not uniform when the
// selection holds an OLE frame.
std::expected<std::uint64_t, CommandError> check_ole_transform(Session& session, std::span<const doc::Handle> selection,
                                                               std::span<const geom::Affine2> transforms);

// The transformed geometry of the first 2000 handles, transform-major, at
// most 2000 copies; empty without a document.
std::vector<doc::EntityKind> array_preview_copies(const Session& session, std::span<const doc::Handle> selection,
                                                  std::span<const geom::Affine2> transforms);

// The geometry of the entities of the first `n` handles (model space, then
// the layouts), those not found passed over.
std::vector<doc::EntityKind> collect_entity_geometry(const doc::Document& doc, std::span<const doc::Handle> handles,
                                                     std::size_t n);

}  // namespace plandrix::engine
