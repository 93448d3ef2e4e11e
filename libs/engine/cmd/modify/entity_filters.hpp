#pragma once

// Filters and tests that commands run while they walk the entities of a
// space or the curves of an object: which objects around a point count as
// hit, which hatch loops hold another loop, and which objects break a
// dimension with what curves.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/curves.hpp"
#include "doc/document.hpp"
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
