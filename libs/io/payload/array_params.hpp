#pragma once

// The parameters of an associative array as the JSON text kept in the
// extended data of the array block's record.

#include <string>
#include <string_view>

#include "doc/array_params.hpp"
#include "io/payload/json.hpp"

namespace plandrix::io::payload {

// Compact JSON: "source", "kind" ({"type":"rect"|"polar", members...}),
// "levels", "levelSpacing", then "replaced" when not empty.
std::string serialize(const doc::ArrayParams& params);
// The record of a whole text; validity (`ArrayParams::is_valid`) is the
// caller's next step.
Read<doc::ArrayParams> array_params_from_json(std::string_view text);

void write_array_kind(JsonWriter& w, const doc::ArrayKind& kind);
Read<doc::ArrayKind> read_array_kind(const nlohmann::json& v);

}  // namespace plandrix::io::payload
