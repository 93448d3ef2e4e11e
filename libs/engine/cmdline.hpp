#pragma once

// Cutting a typed or scripted line into the answers it holds: "line 0,0 10,0"
// starts LINE and gives it two points, while a LISP expression keeps its own
// blanks.

#include <optional>
#include <string_view>
#include <utility>

namespace plandrix::engine::cmdline {

// The first input of the line and the rest after it (none when the line is
// used up), both views into `line`. A plain line is cut at its first space or
// tab; a line that starts with "(" (after any "!") is cut after the
// parenthesis that closes it, parentheses inside strings not counting.
// Nothing is trimmed: two blanks in a row give an empty input.
std::pair<std::string_view, std::optional<std::string_view>> split_line(std::string_view line);

}  // namespace plandrix::engine::cmdline
