#include "engine/command_defaults.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "doc/dim_style.hpp"
#include "doc/text.hpp"
#include "engine/session.hpp"
#include "engine/sysvars.hpp"

namespace plandrix::engine {

using nlohmann::json;

namespace {

// The session switches served here, by name.
bool* session_switch(DraftingSettings& settings, std::string_view name) {
    if (name == "ATTREQ") return &settings.attreq;
    if (name == "AUDITCTL") return &settings.auditctl;
    if (name == "TRANSPARENCYDISPLAY") return &settings.transparency_display;
    return nullptr;
}

const bool* session_switch(const DraftingSettings& settings, std::string_view name) {
    return session_switch(const_cast<DraftingSettings&>(settings), name);
}

// A whole number: a JSON integer or boolean, a whole float below 1e15 in
// magnitude, or a text of a signed decimal integer.
std::optional<std::int64_t> whole_number(const json& value) {
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v || std::abs(v) >= 1e15) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    return sysvars::value_as_int(value);
}

}  // namespace

std::optional<json> command_default_sysvar(const Session& session, std::string_view name) {
    if (const bool* on = session_switch(session.settings, name)) return *on ? 1 : 0;
    return std::nullopt;
}

std::optional<std::expected<void, CommandError>> set_command_default_sysvar(Session& session, std::string_view name,
                                                                            const json& value) {
    if (bool* on = session_switch(session.settings, name)) {
        const auto v = whole_number(value);
        if (v != 0 && v != 1) {
            return std::unexpected(
                CommandError::invalid_params("setvar", fmt::format("invalid value for {} (0 or 1)", name)));
        }
        *on = v == 1;
        return std::expected<void, CommandError>{};
    }
    return std::nullopt;
}

bool command_default_read_only(std::string_view /*name*/) { return false; }

void add_listed_sysvars(const Session& session, json& out) {
    auto add = [&](std::string_view name) {
        std::string key(name);
        if (out.contains(key)) return;
        if (auto v = sysvars::get_var(session, name)) out[key] = std::move(*v);
    };
    for (const std::string_view name : {"AUDITCTL", "ATTREQ", "TRANSPARENCYDISPLAY"}) add(name);
    for (const auto& [name, key] : doc::DimStyle::variable_fields()) add(name);
}

}  // namespace plandrix::engine
