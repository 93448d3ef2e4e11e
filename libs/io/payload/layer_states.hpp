#pragma once

// The drawing's named layer states as the JSON text of its own dictionary
// entry: {"version":1,"states":[{"name":...,"layers":[...]}]} with every
// layer written whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/layer_state.hpp"
#include "io/payload/json.hpp"

namespace plandrix::io::payload {

inline constexpr std::size_t kMaxLayerStates = 100'000;

void write_layer(JsonWriter& w, const doc::Layer& layer);
Read<doc::Layer> read_layer(const nlohmann::json& v);

// The payload text; none for an empty list (no entry is written then).
std::optional<std::string> layer_states_payload(const std::vector<doc::LayerState>& states);

// The states of a payload text: refused when it is too long, not one JSON
// object of the payload's form, of another version, or holds more than
// 100,000 states.
Read<std::vector<doc::LayerState>> parse_layer_states(std::string_view text);

// What a read of a dictionary payload did.
struct PayloadOutcome {
    bool applied = false;
    // Set when the text was dropped: the warning line added to the drawing.
    std::optional<std::string> warning;
};

// Replaces the document's layer states by those of the text. A text that
// is dropped leaves the document's states as they were, a warning line,
// and the text kept for writing back (`keep_refused`).
PayloadOutcome read_layer_states(doc::Document& document, std::string_view text);

}  // namespace plandrix::io::payload
