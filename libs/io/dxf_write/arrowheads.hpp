#pragma once

// Every arrowhead name a save's dimension styles and dimension overrides
// mention, resolved to a block record: a block definition of the drawing, or
// a block the save generates for a built-in arrowhead the drawing lacks.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "io/dxf_write/prepare.hpp"

namespace plandrix::io::dxf_write {

// The value a style field takes in the Standard dimension style once that
// one override is applied; none when the name is no field.
std::optional<nlohmann::json> dimension_override_json(std::string_view field,
                                                      const nlohmann::json& value);

// Fills the plan's arrowhead map and the generated arrowhead blocks.
void prepare_arrowhead_blocks(SavePrep& prep);

}  // namespace plandrix::io::dxf_write
