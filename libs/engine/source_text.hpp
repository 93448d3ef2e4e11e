#pragma once

// The one reader of definition texts (hatch patterns, linetypes, command
// aliases) that a caller hands over either inline in the JSON parameters or
// as the path of a file: it fetches the text, enforces the size limit and
// words the errors alike for every command.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"

namespace plandrix::engine {

// A source text and how the caller names it in its messages: the path as
// given, or "the given text" for inline text.
struct SourceText {
    std::string text;
    std::string label;
    friend bool operator==(const SourceText&, const SourceText&) = default;
};

// The most bytes a source may have (8 MiB).
inline constexpr std::size_t kMaxSourceTextBytes = 8u * 1024u * 1024u;

// The text under `text_key` when it is a string, else the file named under
// `path_key` read whole and decoded as UTF-8 (invalid sequences replaced by
// U+FFFD). None when the parameters are not an object or neither key gives
// a source. Failures are invalid parameters of `command`: "`{key}` is larger
// than 8 MB", "`{key}` must be a file path", "{path}: {system error}" and
// "{path}: larger than 8 MB".
std::expected<std::optional<SourceText>, CommandError> read_source_text(std::string_view command,
                                                                       const nlohmann::json& params,
                                                                       std::string_view path_key,
                                                                       std::string_view text_key);

}  // namespace plandrix::engine
