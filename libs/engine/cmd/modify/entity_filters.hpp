#pragma once

// Filters and tests that commands run while they walk the entities of a
// space or the curves of an object: which objects around a point count as
// hit, how the objects of a stretch change, which hatch loops hold another
// loop, and which objects break a dimension with what curves.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/curves.hpp"
#include "doc/document.hpp"
#include "geom/affine.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine::cmd::modify::filters {

// An object near a point, with its box when the spatial index supplied it.
struct PickCandidate {
    const doc::Entity* entity = nullptr;
    std::optional<geom::Extents> box;
};

// The handles of the shown candidates, in their order, whose box grown by
// `radius` meets the search square (rays and construction lines skip the box
// test) and whose outline lies within `radius` of the point.
std::vector<doc::Handle> pick_candidate_filter(std::span<const PickCandidate> candidates,
                                               const doc::Document& document, doc::Vec2 point, double radius,
                                               const geom::Extents& square);

// What a stretch changes: the selected objects, those of them lying wholly
// inside the crossing area (moved by `move`), the crossing polygon, and the
// base and second points whose difference moves the points inside it.
struct StretchInput {
    std::vector<doc::Handle> selected;
    std::vector<doc::Handle> inside;
    geom::Affine2 move;
    std::vector<doc::Vec2> polygon;
    doc::Vec2 base;
    doc::Vec2 second;
};

// Each selected object that exists (model space first, then the block
// definitions) as it is after the stretch: same handle and properties, its
// geometry moved whole or stretched. Handles that name nothing are skipped;
// the document is not changed.
std::vector<doc::Entity> stretch_entities(const StretchInput& input, const doc::Document& document);

// A hatch loop's sample point (when it has one) and polygon.
struct LoopSample {
    std::optional<doc::Vec2> sample;
    std::vector<doc::Vec2> polygon;
};

// The indices in [first, end), ascending, whose polygon holds the sample
// point of loop `b` by the even-odd rule; never `b` itself.
std::vector<std::size_t> loops_enclosing_point(std::size_t b, std::size_t first, std::size_t end,
                                               std::span<const LoopSample> loops);

// The objects that break a dimension and their curves, in drawing order, at
// most `limit`: without a handle list every object but texts, multiline
// texts and dimensions; with one exactly the listed objects.
std::vector<std::pair<doc::Handle, std::vector<doc::Curve>>> dimbreak_edge_curves(
    const doc::Store& space, const std::optional<std::vector<doc::Handle>>& handles, std::size_t limit);

}  // namespace plandrix::engine::cmd::modify::filters
