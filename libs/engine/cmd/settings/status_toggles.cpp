#include "engine/cmd/settings/status_toggles.hpp"

#include <string>

#include <fmt/format.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::settings {

using nlohmann::json;

std::expected<json, CommandError> toggle_status_setting(Session& session, const json& params, SettingFlag flag,
                                                        std::string_view label) {
    bool& value = session.settings.*flag;
    const auto on = params.is_object() ? params.find("on") : params.end();
    value = params.is_object() && on != params.end() && on->is_boolean() ? on->get<bool>() : !value;
    return json{{"on", value}, {"message", fmt::format("<{} {}>", label, value ? "on" : "off")}};
}

CommandList status_toggle_commands() {
    struct Row {
        const char* name;
        SettingFlag flag;
        const char* label;
    };
    static constexpr Row kRows[] = {
        {"ortho", &DraftingSettings::orthomode, "Ortho"},
        {"snap", &DraftingSettings::snapmode, "Snap"},
        {"polar", &DraftingSettings::polarmode, "Polar"},
        {"otrack", &DraftingSettings::otrack, "Object Snap Tracking"},
        {"dynmode", &DraftingSettings::dynmode, "Dynamic Input"},
        {"lwdisplay", &DraftingSettings::lwdisplay, "Lineweight"},
        {"transparencydisplay", &DraftingSettings::transparency_display, "Transparency"},
        {"qpmode", &DraftingSettings::qpmode, "Quick Properties"},
        {"selectioncycling", &DraftingSettings::selection_cycling, "Selection Cycling"},
        {"grid", &DraftingSettings::gridmode, "Grid"},
    };
    CommandList rows;
    for (const Row& r : kRows) {
        CommandSpec spec;
        spec.name = r.name;
        spec.label = r.label;
        spec.params_doc = "{on?: bool}";
        spec.run = [flag = r.flag, label = r.label](Session& session, const json& params) {
            return toggle_status_setting(session, params, flag, label);
        };
        spec.transparent = true;
        rows.push_back(std::move(spec));
    }
    return rows;
}

}  // namespace plandrix::engine::cmd::settings
