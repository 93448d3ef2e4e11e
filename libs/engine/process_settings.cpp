#include <cmath>

#include "engine/autosave.hpp"
#include "engine/cmd/file/backup.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/process_settings_hooks.hpp"
#include "engine/sysvars.hpp"
#include "fonts/settings.hpp"

namespace plandrix::engine {

std::optional<nlohmann::json> process_setting_var(std::string_view name) {
    if (name == "SAVETIME") return autosave::interval();
    if (name == "ISAVEBAK") return cmd::file::backups_enabled.load();
    if (name == "SAVEFILEPATH") return autosave::folder();
    if (name == "FONTALT") return fonts::fontalt();
    if (name == "FONTFALLBACK") return fonts::fontfallback();
    if (name == "QNEWTEMPLATE") return cmd::file::qnew_template();
    return std::nullopt;
}

std::optional<std::expected<void, CommandError>> set_process_setting_var(std::string_view name,
                                                                         const nlohmann::json& value) {
    using Result = std::expected<void, CommandError>;
    const auto refused = [&]() -> Result { return std::unexpected(sysvars::invalid_value(name)); };
    if (name == "SAVETIME") {
        const auto minutes = sysvars::value_as_real(value);
        if (!minutes || !std::isfinite(*minutes) || *minutes < 0.0 || *minutes > 600.0) return refused();
        autosave::set_interval(static_cast<std::uint32_t>(std::round(*minutes)));
        return Result{};
    }
    if (name == "ISAVEBAK") {
        const auto on = sysvars::value_as_switch(value);
        if (!on) return refused();
        cmd::file::backups_enabled = *on;
        return Result{};
    }
    if (name != "SAVEFILEPATH" && name != "FONTALT" && name != "FONTFALLBACK" && name != "QNEWTEMPLATE")
        return std::nullopt;
    if (!value.is_string()) return refused();
    const std::string& text = value.get_ref<const std::string&>();
    if (name == "SAVEFILEPATH") autosave::set_folder(text);
    else if (name == "FONTALT") fonts::set_fontalt(text);
    else if (name == "FONTFALLBACK") fonts::set_fontfallback(text);
    else cmd::file::set_qnew_template(text);
    return Result{};
}

}  // namespace plandrix::engine
