#pragma once

// What a saved, exported or written file cannot hold of the drawing: the
// report added to a command's result as `notSaved`, with its history line.

#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::file {

// For a file named `name` (its extension picks the format): the DWG losses
// for DWG, the DXF losses for DXF of 2013 and later, nothing for pictures.
void report_losses_for_path(Session& session, nlohmann::json& result, const doc::Document& drawing,
                            std::string_view name);

}  // namespace plandrix::engine::cmd::file
