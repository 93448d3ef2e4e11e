#include "engine/selection_hooks.hpp"

namespace plandrix::engine {

Prompt selection_subprompt(const Prompt& command_prompt, const SelectionSubprompt& /*sub*/) { return command_prompt; }

std::optional<Input> route_selection_input(Session& /*session*/, Input input) { return input; }

}  // namespace plandrix::engine
