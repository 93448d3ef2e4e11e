#pragma once

// TRIM and EXTEND without prompts: a pick on one object, a fence whose
// crossings are picks, or a crossing rectangle giving each object one pick,
// and the JSON run functions of the two commands.

#include <cstddef>
#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/trim.hpp"

namespace plandrix::engine::cmd::trimextend {

using modify::EdgeSet;

// One object and its picks, in the order they are applied.
struct PickList {
    doc::Handle handle;
    std::vector<doc::Vec2> picks;
};

// Trims (answering what is left, the object first; empty when erased) or
// extends (answering [handle]) one object. In quick mode a trim that finds
// nothing to cut against erases the object.
std::expected<std::vector<doc::Handle>, CommandError> apply_at_pick(Session& session, doc::Handle handle,
                                                                    doc::Vec2 pick, bool extend, const EdgeSet& edges,
                                                                    bool quick,
                                                                    const modify::EdgeSnapshot* snapshot = nullptr);
// Applies each object's picks to the nearest of its current pieces within
// three times `tol`; answers the number of successful applications.
std::expected<std::size_t, CommandError> apply_picks(Session& session, const std::vector<PickList>& lists, bool extend,
                                                     const EdgeSet& edges, bool quick, double tol);
// Every crossing of the open fence with an object is a pick.
std::expected<std::size_t, CommandError> fence_picks(Session& session, const std::vector<doc::Vec2>& fence,
                                                     bool extend, const EdgeSet& edges, bool quick);
// Each object the rectangle touches is picked at its outline point inside
// the rectangle nearest the first corner.
std::expected<std::size_t, CommandError> crossing_picks(Session& session, doc::Vec2 first, doc::Vec2 second,
                                                        bool extend, const EdgeSet& edges, bool quick);

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params, bool extend);
std::expected<nlohmann::json, CommandError> run_trim(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_extend(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::trimextend
