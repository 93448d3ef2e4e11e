#pragma once

// JSON-RPC 2.0 handling of the model-context server: one line in, at most
// one reply line out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mcp/backend.hpp"

namespace plandrix::mcp::server {

std::optional<std::string> handle_line(Backend& backend, std::string_view line);
std::optional<nlohmann::json> handle_message(Backend& backend, const nlohmann::json& message);
nlohmann::json error_reply(nlohmann::json id, std::int64_t code, std::string_view message);
nlohmann::json invalid_request(nlohmann::json id, std::string_view message);

// The reply as one line of JSON, invalid UTF-8 replaced.
std::string compact(const nlohmann::json& value);

}  // namespace plandrix::mcp::server
