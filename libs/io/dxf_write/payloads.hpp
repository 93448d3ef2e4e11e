#pragma once

// The system's own named-object-dictionary payloads: compact JSON documents
// that DXF has no place for (constraints, layer states, plot style tables,
// annotation settings), each cut into the code-1 strings of an XRECORD, and
// the ARRAY extended data of a block record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/array_params.hpp"
#include "doc/document.hpp"

namespace plandrix::io::dxf_write {

using PayloadStrings = std::vector<std::string>;

// Each backslash pair becomes \u005c, then the text is cut into chunks of
// 250 characters (not bytes); an empty text gives none.
PayloadStrings payload_strings(std::string_view json);

std::optional<PayloadStrings> constraints_payload(const std::vector<doc::Constraint>& constraints,
                                                  const doc::Parametric& parametric);
std::optional<PayloadStrings> layer_states_payload(const std::vector<doc::LayerState>& states);
std::optional<PayloadStrings> plot_styles_payload(const std::vector<doc::PlotStyleTable>& tables);
std::optional<PayloadStrings> annotation_payload(const doc::Document& document);

// (1000 "ARRAY", 1002 "{", one 1000 per chunk of at most 240 file
// characters, 1002 "}"); empty when the parameters cannot be written.
std::vector<std::pair<std::int32_t, std::string>> array_xdata(const doc::ArrayParams& params);
// The same framing for a text already made.
std::vector<std::pair<std::int32_t, std::string>> array_xdata_text(std::string_view text);

// Chunks of at most 250 bytes, never splitting a character.
std::vector<std::string> split_text_bytes(std::string_view text);

// Compact JSON text; invalid UTF-8 replaced.
std::string compact_json(const nlohmann::ordered_json& j);

}  // namespace plandrix::io::dxf_write
