#pragma once

// Reading JSON text that users and drawings hand in: a value tree that
// refuses duplicate keys and nesting deeper than 128 levels, with messages
// that end in " at line {line} column {column}"; and the readers of the
// records stored as such text (lineweights, layers, layer lists).

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/entity_values.hpp"
#include "doc/error.hpp"
#include "doc/tables.hpp"

namespace plandrix::doc {

struct ParsedJson {
    nlohmann::json value;
    // For a top-level array: the byte offset just past each element.
    std::vector<std::size_t> element_ends;
};

// Parses the whole text (only white space may follow the value).
std::expected<ParsedJson, JsonError> parse_json_text(std::string_view text);

// " at line {line} column {column}" of the byte offset (1-based, columns
// counted in bytes).
std::string position_suffix(std::string_view text, std::size_t offset);

// A colour given as JSON text (the object or the [kind, value] form); a
// duplicate "kind" or "value" is refused; messages end with the position.
std::expected<Color, JsonError> color_from_json_text(std::string_view text);

// "byLayer", "byBlock", "default", {"mm100": n} or {"byLayer": null} …
std::expected<Lineweight, JsonError> lineweight_from_json(const nlohmann::json& value);

// A layer record: an object (unknown keys skipped, absent ones default) or
// an array of the member values in declared order.
std::expected<Layer, JsonError> layer_from_json(const nlohmann::json& value);
// A JSON text holding one array of layer records; no partial list.
std::expected<std::vector<Layer>, JsonError> layer_list_from_json(std::string_view text);

}  // namespace plandrix::doc
