#include "doc/dim_style.hpp"

namespace plandrix::doc {

std::optional<nlohmann::json> DimStyle::normalized_override(std::string_view key, const nlohmann::json& value) {
    const std::optional<std::string_view> field = field_key(key);
    if (!field) return std::nullopt;
    DimStyle style = standard();
    if (!style.apply_overrides(Overrides{{std::string(*field), value}}).empty()) return std::nullopt;
    const nlohmann::json j = style.to_json();
    if (!j.is_object()) return std::nullopt;
    const auto it = j.find(std::string(*field));
    if (it == j.end()) return std::nullopt;
    return *it;
}

}  // namespace plandrix::doc
