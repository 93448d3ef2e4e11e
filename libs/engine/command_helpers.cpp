#include "engine/command_helpers.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/json_params.hpp"

namespace plandrix::engine {

std::optional<std::string> anonymous_group_name(std::size_t n, const std::set<std::string>& existing) {
    std::string name = fmt::format("*A{}", n);
    if (existing.contains(name)) return std::nullopt;
    return name;
}

std::expected<std::optional<doc::Vec2>, CommandError> json_direction_param(const nlohmann::json& params,
                                                                           std::string_view key) {
    if (!params.is_object()) return std::nullopt;
    const auto it = params.find(std::string(key));
    if (it == params.end() || it->is_null()) return std::nullopt;
    if (const std::optional<doc::Vec2> d = parse_point_value(*it)) {
        const double len = std::hypot(d->x, d->y);
        if (len > 1e-12) return len > 1e-9 ? doc::Vec2{d->x / len, d->y / len} : doc::Vec2{0.0, 0.0};
    }
    return std::unexpected(
        CommandError::invalid_params("spline", fmt::format("`{}` must be a non-zero direction [dx, dy]", key)));
}

CommandError image_attach_error(std::string_view path, std::string_view reason) {
    return CommandError::invalid_params("imageattach", fmt::format("{}: {}", path, reason));
}

CommandError file_error(std::string_view command, std::string_view text, const std::error_code& error) {
    return CommandError::invalid_params(std::string(command), fmt::format("{}: {}", text, error.message()));
}

CommandError alias_not_a_name_error(std::string_view alias) {
    return CommandError::invalid_params("aliasedit", fmt::format("{}: the command must be a name", alias));
}

CommandError alias_unknown_command_error(std::string_view alias, std::string_view command) {
    return CommandError::invalid_params("aliasedit", fmt::format("{}: unknown command {}", alias, command));
}

void push_pgp_problem(std::vector<std::string>& problems, std::size_t line, std::string_view message) {
    if (problems.size() <= 99) problems.push_back(fmt::format("line {}: {}", line, message));
}

bool block_reference_matches(std::string_view old_name, const doc::Entity& entity) {
    if (const auto* ins = doc::get_if<doc::Insert>(&entity.kind)) return doc::text::iequals(ins->block, old_name);
    if (const auto* ml = doc::get_if<doc::MLeader>(&entity.kind)) {
        return ml->block && doc::text::iequals(ml->block->block, old_name);
    }
    return false;
}

void retarget_block_reference(std::string_view new_name, doc::Entity& entity) {
    if (auto* ins = doc::get_if<doc::Insert>(&entity.kind)) ins->block = std::string(new_name);
    if (auto* ml = doc::get_if<doc::MLeader>(&entity.kind); ml != nullptr && ml->block) {
        ml->block->block = std::string(new_name);
    }
}

bool style_reference_matches(std::string_view table, std::string_view old_name, const doc::Entity& entity) {
    if (table == "tablestyle") {
        const auto* t = doc::get_if<doc::Table>(&entity.kind);
        return t != nullptr && doc::text::iequals(t->style, old_name);
    }
    if (table == "mleaderstyle") {
        const auto* m = doc::get_if<doc::MLeader>(&entity.kind);
        return m != nullptr && doc::text::iequals(m->style, old_name);
    }
    return false;
}

void retarget_style_reference(std::string_view new_name, doc::Entity& entity) {
    if (auto* t = doc::get_if<doc::Table>(&entity.kind)) t->style = std::string(new_name);
    if (auto* m = doc::get_if<doc::MLeader>(&entity.kind)) m->style = std::string(new_name);
}

std::vector<doc::EntityKind> circle_preview(doc::Vec2 centre, double r) {
    return {doc::Circle{doc::Vec3{centre.x, centre.y, 0.0}, std::abs(r)}};
}

}  // namespace plandrix::engine
