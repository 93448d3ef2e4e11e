#pragma once

// What the session needs of object selection at command prompts: the
// pending window, crossing, box, fence or polygon sub-mode, its prompt, and
// the routing of inputs through an object-selection prompt. The selection
// machine provides these; until it is part of the engine inputs pass through
// unchanged and no sub-mode is ever started.

#include <cstdint>
#include <optional>
#include <vector>

#include "doc/vec.hpp"
#include "engine/input.hpp"
#include "engine/prompt.hpp"

namespace plandrix::engine {

class Session;

// A pending selection sub-mode with the points given so far.
struct SelectionSubprompt {
    enum class Mode : std::uint8_t { Window, Crossing, Fence, WindowPolygon, CrossingPolygon, Box, GroupName };
    Mode mode = Mode::Window;
    std::vector<doc::Vec2> points;
};

// The prompt of a pending sub-mode, shown in place of the command's
// object-selection prompt.
Prompt selection_subprompt(const Prompt& command_prompt, const SelectionSubprompt& sub);

// Routes one input given at an object-selection prompt: none when selection
// consumed it, else the input the command receives.
std::optional<Input> route_selection_input(Session& session, Input input);

}  // namespace plandrix::engine
