#pragma once

// Object selection at command prompts: while the active command asks to
// select objects, every input passes through here first. Clicks become picked
// objects or window corners, typed mode names open window, crossing, fence,
// polygon, box and group sub-prompts, and "previous", "last" and "all" select
// at once; the command then only sees picked handles, Enter, Esc and the
// texts it must judge itself.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"

namespace plandrix::engine {

class Session;

// Routes one input given at an object-selection prompt: none when selection
// consumed it, else the input the command receives. "no active document" when
// a query needs the drawing and none is open.
std::expected<std::optional<Input>, CommandError> route_selection_input(Session& session, Input input);

// The handles widened by group selection (PICKSTYLE): the members of the
// selectable groups holding a picked handle follow the picked ones.
std::vector<doc::Handle> expand_selection_to_groups(const Session& session, std::vector<doc::Handle> handles);

// The members, present in the space, of the first group whose name equals
// the trimmed name ignoring ASCII case; none when no group has that name.
std::optional<std::vector<doc::Handle>> group_members_by_name(const doc::Document& document, const doc::Space& space,
                                                              std::string_view name);

}  // namespace plandrix::engine
