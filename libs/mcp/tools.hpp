#pragma once

// The tools the model-context server offers, and how one tool call becomes
// one control method of the back end.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mcp/backend.hpp"

namespace plandrix::mcp::tools {

// {"tools": [...]}: twelve tools, and the three window tools last when
// `with_ui_tools`.
nlohmann::json definitions(bool with_ui_tools);

bool matches_schema(const nlohmann::json& value, const nlohmann::json& schema);

// A tool result, or the refusal text of a call that could not start.
std::expected<nlohmann::json, std::string> call(Backend& backend, std::string_view name, const nlohmann::json& arguments);

nlohmann::json json_result(const nlohmann::json& reply);
nlohmann::json error_result(std::string_view message);
nlohmann::json filter_commands(const nlohmann::json& arguments, nlohmann::json reply);
bool command_matches(const nlohmann::json& entry, std::string_view needle);
bool contains_ignore_case(std::string_view haystack, std::string_view needle);

}  // namespace plandrix::mcp::tools
