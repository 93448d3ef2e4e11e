#pragma once

// What command lookup needs of the user's command aliases (the table that
// alias files and ALIASEDIT fill; engine/cmd/file/pgp/aliases.hpp).

#include <optional>
#include <string>
#include <string_view>

namespace plandrix::engine::aliases {

// The command name stored for the alias `folded` (already lower-cased,
// compared exactly), or none.
std::optional<std::string> lookup(std::string_view folded);

}  // namespace plandrix::engine::aliases
