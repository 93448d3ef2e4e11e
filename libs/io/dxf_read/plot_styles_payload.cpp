#include "io/dxf_read/plot_styles_payload.hpp"

#include <nlohmann/json.hpp>

namespace plandrix::io::dxf_read {

std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles_payload(std::string_view text) {
    constexpr std::size_t kMaxBytes = 0x4000000;
    constexpr std::size_t kMaxTables = 1000;
    if (text.size() > kMaxBytes) return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto version = j.find("version");
    const auto tables = j.find("tables");
    if (version == j.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) return std::nullopt;
    if (tables == j.end() || !tables->is_array() || tables->size() > kMaxTables) return std::nullopt;
    std::vector<doc::PlotStyleTable> out;
    for (const nlohmann::json& t : *tables) {
        auto table = doc::PlotStyleTable::from_json(t);
        if (!table) return std::nullopt;
        table->normalize();
        if (!table->name.empty()) out.push_back(std::move(*table));
    }
    return out;
}

}  // namespace plandrix::io::dxf_read
