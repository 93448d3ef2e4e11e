#pragma once

// The JSON view of the drafting settings: one member per field, under the
// field's name, in the record's order. The session summary and the drafting
// settings command answer it.

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/drafting_settings.hpp"

namespace plandrix::engine {

// One member of the view: its key and how it reads the record.
struct DraftingSettingsField {
    std::string_view key;
    nlohmann::json (*value)(const DraftingSettings&);
};

// The members in their order; a change here is a change of the view.
extern const std::array<DraftingSettingsField, 60> kDraftingSettingsFields;

// Reals as numbers, switches as booleans, snapunit and gridunit as [x, y],
// polaraddang as an array and isoplane as "left", "top" or "right".
nlohmann::json drafting_settings_json(const DraftingSettings& settings);

}  // namespace plandrix::engine
