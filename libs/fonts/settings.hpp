#pragma once
// The process-wide FONTALT and FONTFALLBACK settings.

#include <string>
#include <string_view>
#include <vector>

namespace plandrix::fonts {

void set_fontalt(std::string_view text);
std::string fontalt();

void set_fontfallback(std::string_view text);
std::string fontfallback();

// Both values copied at once under the settings lock.
struct FontSettingsCopy {
    std::string fontalt;
    std::vector<std::string> fallback;
};
FontSettingsCopy font_settings();

}  // namespace plandrix::fonts
