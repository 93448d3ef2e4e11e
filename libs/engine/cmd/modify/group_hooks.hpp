#pragma once

// UNGROUP's work on a pre-selection: the groups of the objects selected
// before the command started are dissolved without a prompt.

#include <cstddef>
#include <expected>
#include <vector>

#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::modify::groups {

// Removes the groups at the positions (ascending, no repeats; positions past
// the end are skipped) from the current document's list, keeping the order
// of the others and the member objects, and writes "Group {name} ungrouped."
// for each in position order.
std::expected<void, CommandError> ungroup_groups(Session& session, const std::vector<std::size_t>& positions);

// The start of UNGROUP: with PICKFIRST on and objects selected that belong to
// groups, those groups go and the command is done; otherwise it continues to
// its prompt with the selection left as it was.
StepResult ungroup_start(Session& session);

}  // namespace plandrix::engine::cmd::modify::groups
