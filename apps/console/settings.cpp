#include <cstdlib>

#include "fonts/settings.hpp"
#include "runners.hpp"

namespace plandrix::console {

namespace {

std::optional<std::filesystem::path> g_settings_dir;

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

}  // namespace

std::optional<std::filesystem::path> choose_settings_dir(const Settings& settings) {
    // The option (or VESKO_CONFIG_DIR through it), then the two variables;
    // a blank value means no settings folder and ends the search.
    std::optional<std::string> chosen = settings.config_dir;
    if (!chosen) {
        for (const char* name : {"VESKO_CONFIG_DIR", "PLANDRIX_CONFIG_DIR"}) {
            if (const char* value = std::getenv(name)) {
                chosen = value;
                break;
            }
        }
    }
    if (chosen) {
        if (blank(*chosen)) return std::nullopt;
        return std::filesystem::path(*chosen);
    }
    const char* appdata = std::getenv("APPDATA");
    if (appdata == nullptr || *appdata == '\0') return std::nullopt;
    return std::filesystem::path(appdata) / "Plandrix" / "Vesko";
}

const std::optional<std::filesystem::path>& settings_dir() { return g_settings_dir; }

void apply_settings(const Settings& settings) {
    g_settings_dir = choose_settings_dir(settings);
    if (settings.fontalt) fonts::set_fontalt(*settings.fontalt);
    if (settings.fontfallback) fonts::set_fontfallback(*settings.fontfallback);
}

}  // namespace plandrix::console
