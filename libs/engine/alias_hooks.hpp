#pragma once

// What command lookup needs of the user's command aliases (the table that
// alias files and ALIASEDIT fill). No alias table is kept yet, so no typed
// name is a user alias.

#include <optional>
#include <string>
#include <string_view>

namespace plandrix::engine::aliases {

// The command name stored for the alias `folded` (already lower-cased,
// compared exactly), or none.
inline std::optional<std::string> lookup(std::string_view /*folded*/) { return std::nullopt; }

}  // namespace plandrix::engine::aliases
