#include "engine/command_info.hpp"

#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

CommandInfo CommandInfo::build(const CommandSpec& spec, const Session& session) {
    CommandInfo info;
    info.id = spec.name;
    info.label = spec.label;
    info.menu = spec.menu_path;
    info.shortcut = spec.accelerator;
    info.aliases = spec.aliases;
    info.params = spec.params_doc;
    info.interactive = static_cast<bool>(spec.factory);
    if (spec.guard) {
        if (auto why = spec.guard(session)) {
            info.enabled = false;
            info.disabled_reason = std::move(*why);
        }
    }
    return info;
}

nlohmann::json command_info_json(const CommandInfo& info) {
    nlohmann::json out = nlohmann::json::object();
    out["id"] = info.id;
    out["label"] = info.label;
    out["menu"] = info.menu;
    out["shortcut"] = info.shortcut ? nlohmann::json(*info.shortcut) : nlohmann::json(nullptr);
    out["aliases"] = info.aliases;
    out["params"] = info.params;
    out["interactive"] = info.interactive;
    out["enabled"] = info.enabled;
    if (info.disabled_reason) out["disabledReason"] = *info.disabled_reason;
    return out;
}

nlohmann::json command_catalog_json(const Session& session) {
    nlohmann::json list = nlohmann::json::array();
    for (const CommandSpec& spec : command_registry()) list.push_back(command_info_json(CommandInfo::build(spec, session)));
    return list;
}

}  // namespace plandrix::engine
