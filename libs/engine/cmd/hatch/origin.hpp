#pragma once

// Small pieces the hatch commands share: the words of the origin modes, the
// box around boundary points and the origin a mode picks from it, the
// nesting of a hatch's loops, the hatches a hatch edit starts with, and the
// listing entry of one pattern.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity_kinds.hpp"
#include "doc/handle.hpp"
#include "doc/hatch_patterns.hpp"
#include "doc/vec.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::hatch {

// A list of points; a loop set is a list of them.
using PointChain = std::vector<doc::Vec2>;

// "usecurrent"/"current" 0, "bottomleft" 1, "bottomright" 2, "topright" 3,
// "topleft" 4, "center"/"centre" 5, ASCII case, blanks, hyphens and
// underscores ignored; none otherwise.
std::optional<std::uint8_t> parse_hatch_origin_mode(std::string_view text);

// The box of every finite point of the chains, and of the leading and
// trailing chains when given; the empty box when no point is usable.
geom::Extents point_chains_box(std::span<const PointChain> chains, std::span<const doc::Vec2> leading = {},
                               std::span<const doc::Vec2> trailing = {});

// The point a mode picks from the box of the loops: the current origin for
// mode 0 or an empty box, else the corner or the centre the mode names.
doc::Vec2 hatch_origin_point(std::uint8_t mode, std::span<const PointChain> loops, doc::Vec2 current);

// The vertex points of hatch loops, one chain per loop.
std::vector<PointChain> loop_point_chains(std::span<const doc::HatchLoop> loops);

// For each loop number in [first, last) (clamped to the loops), the loops
// (among those that have a sample slot) whose polygon holds that loop's
// sample point by the even-odd rule, innermost (smallest area) first. A loop
// without a sample point gets an empty list.
std::vector<std::vector<std::size_t>> loop_containers(std::span<const PointChain> loops,
                                                      std::span<const std::optional<doc::Vec2>> samples,
                                                      std::size_t first, std::size_t last);

// The handles of the hatches among the current document's selection, in
// selection order: what a hatch edit starts with. Empty without a document.
std::vector<doc::Handle> selected_hatches(const Session& session);

// {"name", "description", "families": the number of line families}.
nlohmann::json hatch_pattern_entry(const doc::HatchPatternDef& pattern);

}  // namespace plandrix::engine::cmd::hatch
