#pragma once

// Hatch creation from collected boundary loops, and the `hatch` and
// `gradient` commands run with JSON parameters.
//
// Loops arrive in loop sets: one set per picked internal point (every loop
// the boundary search found around it) and one per batch of selected
// objects, or one per object when hatches are made separately.

#include <expected>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity_kinds.hpp"
#include "doc/handle.hpp"
#include "engine/cmd/hatch/settings.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::hatch {

using LoopSet = std::vector<doc::HatchLoop>;

// Whether two loops trace the same outline: equal vertex counts and, after
// some rotation of the start and possibly a reversal of the direction, every
// point within 1e-6 and every bulge within 1e-6 (negated when reversed).
bool same_loop(const doc::HatchLoop& a, const doc::HatchLoop& b);

// The loops with duplicates folded into their first occurrence, which takes
// the sources it lacks and becomes outer when either was.
std::vector<doc::HatchLoop> merge_duplicate_loops(std::span<const doc::HatchLoop> loops);

// The hatch the settings make over the loops (not yet in any drawing).
doc::Hatch build_hatch_kind(const HatchSettings& settings, std::span<const doc::HatchLoop> loops);

// Adds the hatches: one per distinct set when separate, else one over all
// sets, each sent to the back of the current drawing space. Answers the new
// handles in order; an add failure ends it, keeping the hatches added.
std::expected<std::vector<doc::Handle>, CommandError> create_hatches(Session& session, const HatchSettings& settings,
                                                                     std::span<const LoopSet> sets);

// The shared body of the two runs: {"handle", "handles"} of the new hatches.
std::expected<nlohmann::json, CommandError> hatch_json(Session& session, const nlohmann::json& params,
                                                       bool gradient);
// Loads `patternFile`/`patternText`, checks `pattern`, then `hatch_json`.
std::expected<nlohmann::json, CommandError> hatch_run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> gradient_run(Session& session, const nlohmann::json& params);

// The registry rows of `hatch` and `gradient`.
CommandList commands();

}  // namespace plandrix::engine::cmd::hatch
