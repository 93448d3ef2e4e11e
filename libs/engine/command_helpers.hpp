#pragma once

// Small operations single commands share, kept in one place so that their
// behaviour and wording stay fixed: anonymous group names, a direction
// parameter, the errors of image attachment, plotter, layout and alias
// files, references that follow a renamed block or style, and the one-circle
// preview of the circle commands.

#include <cstddef>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

// "*A" and n, or none when a group of exactly that name exists.
std::optional<std::string> anonymous_group_name(std::size_t n, const std::set<std::string>& existing);

// The unit direction [dx, dy] under `key` for SPLINE: none when absent or
// null; a length not above 1e-9 (but above 1e-12) gives (0, 0); anything
// else fails naming the key.
std::expected<std::optional<doc::Vec2>, CommandError> json_direction_param(const nlohmann::json& params,
                                                                           std::string_view key);

CommandError image_attach_error(std::string_view path, std::string_view reason);
CommandError file_error(std::string_view command, std::string_view text, const std::error_code& error);
CommandError alias_not_a_name_error(std::string_view alias);
CommandError alias_unknown_command_error(std::string_view alias, std::string_view command);

// Appends "line {n}: {message}" while fewer than 100 problems are held.
void push_pgp_problem(std::vector<std::string>& problems, std::size_t line, std::string_view message);

// A block reference to the block, or a multileader whose content block it
// is (names compared ignoring ASCII case).
bool block_reference_matches(std::string_view old_name, const doc::Entity& entity);
void retarget_block_reference(std::string_view new_name, doc::Entity& entity);
// A table of the table style ("tablestyle"), or a multileader of the
// multileader style ("mleaderstyle").
bool style_reference_matches(std::string_view table, std::string_view old_name, const doc::Entity& entity);
void retarget_style_reference(std::string_view new_name, doc::Entity& entity);

// One circle at the centre, elevation 0, radius |r|.
std::vector<doc::EntityKind> circle_preview(doc::Vec2 centre, double r);

}  // namespace plandrix::engine
