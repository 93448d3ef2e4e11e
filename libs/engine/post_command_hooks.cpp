#include "engine/post_command_hooks.hpp"

namespace plandrix::engine {

void solve_constraints_report(Session& /*session*/, const doc::Shared<doc::Document>* /*model_before*/,
                              bool /*report*/) {}

void update_associative_hatch(Session& /*session*/, const doc::Shared<doc::Document>* /*model_before*/,
                              std::optional<std::uint64_t> /*identity*/) {}

// groups_need_tidy and tidy_groups live with the group commands.

}  // namespace plandrix::engine
