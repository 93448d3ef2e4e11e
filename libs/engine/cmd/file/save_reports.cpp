#include "engine/cmd/file/save_reports.hpp"

#include <map>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "fonts/font.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {

namespace {

std::mutex reports_mutex;
// The last fonts list reported per document, so that every save of the
// same drawing doesn't repeat it.
std::map<std::uint64_t, std::string> last_fonts_lists;

// The Windows font file that stands in for a Linux font, if any.
std::optional<std::string_view> windows_counterpart(const std::string& font) {
    return fonts::parse_style_words(font);
}

// Whether the font belongs to one of the Linux families that have Windows
// counterparts (condensed and narrow faces included).
bool linux_family(std::string_view font) { return fonts::truetype_substitute(font).has_value(); }

}  // namespace

nlohmann::json non_portable_fonts(const doc::Document& saved, bool portable) {
    nlohmann::json list = nlohmann::json::array();
    for (const doc::TextStyle& style : saved.text_styles) {
        if (style.name.find('|') != std::string::npos) continue;
        std::string font = style.font;
        if (portable)
            if (auto windows = windows_counterpart(style.font)) font = std::string(*windows);
        if (linux_family(font)) list.push_back({{"font", style.font}, {"style", style.name}});
    }
    return list;
}

void report_non_portable_fonts(Session& session, std::uint64_t identity, const doc::Document& saved,
                               nlohmann::json& result) {
    const bool portable = result.is_object() && result.contains("portableFonts") && result["portableFonts"].is_boolean()
                              ? result["portableFonts"].get<bool>()
                              : false;
    const nlohmann::json list = non_portable_fonts(saved, portable);
    std::string text;
    bool any_counterpart = false;
    for (const auto& entry : list) {
        if (!text.empty()) text += ", ";
        const std::string& font = entry["font"].get_ref<const std::string&>();
        text += fmt::format("{} ({})", entry["style"].get_ref<const std::string&>(), font);
        any_counterpart = any_counterpart || windows_counterpart(font).has_value();
    }
    std::string previous;
    {
        std::lock_guard lock(reports_mutex);
        previous = std::exchange(last_fonts_lists[identity], text);
    }
    if (list.empty()) return;
    if (text != previous)
        session.history(fmt::format("Fonts that CAD programs on Windows don't have: {}.{}", text,
                                    any_counterpart ? " SAVEAS with portableFonts writes Windows fonts for those that "
                                                      "have one."
                                                    : ""));
    if (result.is_object()) result["nonPortableFonts"] = list;
}

void forget_fonts_report(std::uint64_t identity) {
    std::lock_guard lock(reports_mutex);
    last_fonts_lists.erase(identity);
}

}  // namespace plandrix::engine::cmd::file
