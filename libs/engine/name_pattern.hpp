#pragma once

// Wildcard patterns for names typed by the user or passed in JSON: `*` any
// run of characters, `?` one character, `#` one ASCII digit, everything else
// itself. Case never matters (full Unicode lower-casing); only the first
// 1024 characters of the pattern and 4096 of the name take part.

#include <string>
#include <string_view>
#include <vector>

namespace plandrix::engine {

bool wildcard_match(std::string_view pattern, std::string_view text);

// A typed list of names or patterns: cut at each comma, each piece trimmed,
// empty pieces dropped.
std::vector<std::string> split_name_list(std::string_view text);

}  // namespace plandrix::engine
