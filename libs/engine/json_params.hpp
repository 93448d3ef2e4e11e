#pragma once

// The readers of commands' JSON parameters, so that one key takes the same
// forms and fails with the same words in every command, and the builder of
// the result of a change that had to skip objects.
//
// Parameters that are not a JSON object have no keys. Keys are compared
// exactly. A reader's error names its key in backquotes and carries the
// command name the caller passes in.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

// The member `key` of an object, or null when the parameters are no object or
// lack the key.
const nlohmann::json* param_value(const nlohmann::json& params, std::string_view key);

// A JSON number of any kind as a finite real; none otherwise.
std::optional<double> finite_number(const nlohmann::json& value);

// The key's finite number, else the default.
double f64_param(const nlohmann::json& params, std::string_view key, double default_value);
// The key's JSON boolean, else the default ("true" as text gives the default).
bool bool_param(const nlohmann::json& params, std::string_view key, bool default_value);
// The key's JSON text, else none; a view into the parameters.
std::optional<std::string_view> str_param(const nlohmann::json& params, std::string_view key);

// None when the key is absent or null; a number above 0 (or a zero of either
// sign when `zero_allowed`); anything else fails with "`{key}` must be
// positive" ("`{key}` must be zero or positive").
std::expected<std::optional<double>, CommandError> positive_f64_param(std::string_view command,
                                                                      const nlohmann::json& params,
                                                                      std::string_view key, bool zero_allowed);
// A finite number, else "`{key}` (number) is required".
std::expected<double, CommandError> required_f64_param(std::string_view command, const nlohmann::json& params,
                                                       std::string_view key);

// A point given as [x, y, …], {"x", "y"} or point text ("1,2", "3<45",
// "1'6,2"), read with the origin as base and angles in plain degrees from
// east, counter-clockwise.
std::optional<doc::Vec2> parse_point_value(const nlohmann::json& value);
std::optional<doc::Vec2> point_param(const nlohmann::json& params, std::string_view key);
// A point, else "`{key}` ([x, y]) is required", also for a malformed one.
std::expected<doc::Vec2, CommandError> required_point_param(std::string_view command, const nlohmann::json& params,
                                                            std::string_view key);
// An array whose elements are all points; none otherwise.
std::optional<std::vector<doc::Vec2>> points_param_by_key(const nlohmann::json& params, std::string_view key);

// The objects a command works on: "handles" (an array of hexadecimal texts
// or unsigned integers), else "handle" (one of them), else the current
// document's selection. Malformed handles fail with a message naming the
// value.
std::expected<std::vector<doc::Handle>, CommandError> handles_param(const Session& session,
                                                                    const nlohmann::json& params);
// A list of handles read as the "handles" parameter is read; its errors name
// `handles`.
std::expected<std::vector<doc::Handle>, CommandError> handle_list_param(const nlohmann::json& list);

// Drops each point within 1e-12 of the point kept before it.
std::vector<doc::Vec2> dedup_points(std::span<const doc::Vec2> points);

// The whole number a system variable's value stands for: `already` when the
// caller's own integer reading gave one; else a number or a distance text
// that is whole, finite and below 1e15 in magnitude.
std::optional<std::int64_t> json_number_param(std::optional<std::int64_t> already, const nlohmann::json& value);
// A non-negative JSON integer, or a text of decimal digits after an optional
// "+" (blanks around it allowed) that fits 64 bits.
std::optional<std::uint64_t> json_integer_param(const nlohmann::json& value);

// {"changed", "locked": on locked layers + outside the working set,
// "message"?} for a change that had to skip objects.
nlohmann::json report_skipped_objects(std::size_t locked, std::size_t outside, std::size_t changed);

}  // namespace plandrix::engine
