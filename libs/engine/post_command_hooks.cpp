#include "engine/post_command_hooks.hpp"

namespace plandrix::engine {

void solve_constraints_report(Session& /*session*/, const doc::Shared<doc::Document>* /*model_before*/,
                              bool /*report*/) {}

void update_associative_hatch(Session& /*session*/, const doc::Shared<doc::Document>* /*model_before*/,
                              std::optional<std::uint64_t> /*identity*/) {}

// Groups carry no member list in the drawing model yet, so no member can be
// missing.
bool groups_need_tidy(const doc::Document& /*document*/) { return false; }

bool tidy_groups(doc::Document& /*document*/) { return false; }

}  // namespace plandrix::engine
