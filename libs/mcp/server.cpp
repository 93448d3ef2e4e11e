#include "mcp/server.hpp"

#include <fmt/format.h>

#include "mcp/tools.hpp"

namespace plandrix::mcp::server {

namespace {

using nlohmann::json;

constexpr const char* kInstructions =
    "Plandrix is a 2D/3D CAD drafting app; these tools drive its drawing engine. Coordinates are drawing units, "
    "y up. The fastest path is the command_line tool, which takes the typed command syntax of the command line, "
    "e.g. `line 0,0 10,0 10,5 c`, `circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` then pick, `zoom e`. Or execute "
    "with JSON (list_commands shows ids and params). Verify with inspect_drawing / query_entities and look with "
    "render.";

json initialize_result(Backend& backend, const json& params) {
    std::string version = "2025-06-18";
    if (params.is_object()) {
        auto it = params.find("protocolVersion");
        if (it != params.end() && it->is_string()) {
            const std::string& asked = it->get_ref<const std::string&>();
            if (asked == "2025-03-26" || asked == "2024-11-05") version = asked;
        }
    }
    return json{{"capabilities", {{"resources", {{"listChanged", false}}}, {"tools", {{"listChanged", false}}}}},
                {"instructions", fmt::format("{} Backend: {}.", kInstructions, backend.describe())},
                {"protocolVersion", version},
                {"serverInfo", {{"name", "plandrix"}, {"title", "Plandrix"}, {"version", "0.17.0"}}}};
}

json resource_list() {
    return json{{"resources",
                 json::array({json{{"mimeType", "application/json"}, {"name", "Active drawing"}, {"uri", "plandrix://drawing"}},
                              json{{"mimeType", "application/json"},
                                   {"name", "Command catalog"},
                                   {"uri", "plandrix://commands"}}})}};
}

struct Failure {
    std::int64_t code;
    std::string message;
};

std::expected<json, Failure> dispatch(Backend& backend, const std::string& method, const json& params) {
    if (method == "initialize") return initialize_result(backend, params);
    if (method == "ping") return json::object();
    if (method == "tools/list") return tools::definitions(backend.has_ui());
    if (method == "tools/call") {
        const json* name = nullptr;
        if (params.is_object()) {
            auto it = params.find("name");
            if (it != params.end() && it->is_string()) name = &*it;
        }
        if (name == nullptr) return std::unexpected(Failure{-32602, "missing tool `name`"});
        json arguments = params.value("arguments", json(nullptr));
        auto result = tools::call(backend, name->get_ref<const std::string&>(), arguments);
        if (!result) return std::unexpected(Failure{-32602, std::move(result.error())});
        return std::move(*result);
    }
    if (method == "resources/list") return resource_list();
    if (method == "resources/read") {
        std::string uri;
        if (params.is_object()) {
            auto it = params.find("uri");
            if (it != params.end() && it->is_string()) uri = it->get<std::string>();
        }
        std::string backend_method;
        if (uri == "plandrix://drawing") {
            backend_method = "drawing.inspect";
        } else if (uri == "plandrix://commands") {
            backend_method = "engine.commands";
        } else {
            return std::unexpected(Failure{-32002, fmt::format("unknown resource `{}`", uri)});
        }
        auto reply = backend.call(backend_method, json::object());
        if (!reply) return std::unexpected(Failure{-32603, std::move(reply.error())});
        return json{{"contents",
                     json::array({json{{"mimeType", "application/json"}, {"text", compact(*reply)}, {"uri", uri}}})}};
    }
    return std::unexpected(Failure{-32601, fmt::format("method `{}` not found", method)});
}

}  // namespace

std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json error_reply(json id, std::int64_t code, std::string_view message) {
    return json{{"error", {{"code", code}, {"message", message}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

json invalid_request(json id, std::string_view message) { return error_reply(std::move(id), -32600, message); }

std::optional<json> handle_message(Backend& backend, const json& message) {
    if (!message.is_object()) return invalid_request(nullptr, "message must be an object");
    std::optional<json> id;
    if (auto it = message.find("id"); it != message.end()) id = *it;
    auto m = message.find("method");
    if (m == message.end() || !m->is_string()) {
        if (message.contains("result") || message.contains("error")) return std::nullopt;
        return invalid_request(id.value_or(nullptr), "missing `method`");
    }
    if (!id) return std::nullopt;
    const json params = message.value("params", json(nullptr));
    auto result = dispatch(backend, m->get_ref<const std::string&>(), params);
    if (!result) return error_reply(*id, result.error().code, result.error().message);
    return json{{"id", *id}, {"jsonrpc", "2.0"}, {"result", std::move(*result)}};
}

namespace {

bool is_space_byte(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Unicode white space at either end: ASCII blanks and the few multi-byte
// spaces a client might send (no-break space, the U+2000 family, ideographic).
std::size_t space_length_at(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (is_space_byte(b(i))) return 1;
    if (i + 1 < s.size() && b(i) == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
    if (i + 2 < s.size() && b(i) == 0xE1 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;
    if (i + 2 < s.size() && b(i) == 0xE2 && b(i + 1) == 0x80 &&
        (b(i + 2) <= 0x8A || b(i + 2) == 0xA8 || b(i + 2) == 0xA9 || b(i + 2) == 0xAF))
        return 3;
    if (i + 2 < s.size() && b(i) == 0xE2 && b(i + 1) == 0x81 && b(i + 2) == 0x9F) return 3;
    if (i + 2 < s.size() && b(i) == 0xE3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;
    return 0;
}

std::string_view trim_unicode(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t n = space_length_at(s, start);
        if (n == 0) break;
        start += n;
    }
    s.remove_prefix(start);
    for (;;) {
        bool trimmed = false;
        for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
            if (space_length_at(s, s.size() - n) == n) {
                s.remove_suffix(n);
                trimmed = true;
                break;
            }
        }
        if (!trimmed) return s;
    }
}

}  // namespace

std::optional<std::string> handle_line(Backend& backend, std::string_view line) {
    const std::string_view text = trim_unicode(line);
    if (text.empty()) return std::nullopt;
    json message;
    try {
        message = json::parse(text);
    } catch (const json::parse_error& e) {
        return compact(error_reply(nullptr, -32700, fmt::format("parse error: {}", e.what())));
    }
    if (message.is_array()) {
        if (message.empty()) return compact(invalid_request(nullptr, "empty batch"));
        json replies = json::array();
        for (const json& element : message)
            if (auto reply = handle_message(backend, element)) replies.push_back(std::move(*reply));
        if (replies.empty()) return std::nullopt;
        return compact(replies);
    }
    auto reply = handle_message(backend, message);
    if (!reply) return std::nullopt;
    return compact(*reply);
}

}  // namespace plandrix::mcp::server
