#include "engine/cmdline.hpp"

namespace plandrix::engine::cmdline {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The position of the ")" that closes the "(" at `open`, or npos when the
// line ends first.
std::size_t closing_paren(std::string_view line, std::size_t open) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = open; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 1) return i;
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::pair<std::string_view, std::optional<std::string_view>> split_line(std::string_view line) {
    std::size_t open = line.find_first_not_of('!');
    if (open != std::string_view::npos && line[open] == '(') {
        std::size_t close = closing_paren(line, open);
        if (close == std::string_view::npos) return {line, std::nullopt};
        std::string_view first = line.substr(0, close + 1);
        if (close + 1 == line.size()) return {first, std::nullopt};
        std::size_t rest = is_blank(line[close + 1]) ? close + 2 : close + 1;
        return {first, line.substr(rest)};
    }
    std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) return {line, std::nullopt};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

}  // namespace plandrix::engine::cmdline
