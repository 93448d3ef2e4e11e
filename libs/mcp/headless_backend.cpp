#include "mcp/headless_backend.hpp"

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/command_info.hpp"
#include "engine/input.hpp"
#include "mcp/render_request.hpp"

namespace plandrix::mcp {

const MethodRow kHeadlessMethods[12] = {
    {"cmdline.input", "{text}",
     "Type a line at the command line exactly like a user (commands, prompts, keywords; empty = Enter)."},
    {"cmdline.script", "{text}", "Run a multi-line script, like a .scr file."},
    {"cmdline.key", "{key: \"enter\"|\"escape\"}", "Press Enter or Escape at the command line."},
    {"cmdline.state", "", "Current prompt, keywords, accepted input kinds and history tail."},
    {"engine.execute", "{command, params}", "Run any command with JSON parameters. Never opens a dialog."},
    {"engine.commands", "", "Every command: id, label, menu path, shortcut, aliases, params doc, enabled."},
    {"drawing.inspect", "{entities?, limit?}", "Drawing summary and entities with handles and geometry."},
    {"ui.render", "{path?, width?, height?, fit?, window?, background?, plot_style?}",
     "Render the drawing; replies pngBase64."},
    {"app.open", "{path}", "Open a drawing."},
    {"app.save", "{path?}", "Save the drawing (Save As with a path)."},
    {"control.methods", "", "This list."},
    {"ping", "", "Replies \"pong\"."},
};

nlohmann::json input_kinds_json(const engine::PromptAccept& accept) {
    return {{"point", accept.point},
            {"number", accept.number},
            {"text", accept.text},
            {"select", accept.select},
            {"enter", accept.enter}};
}

HeadlessBackend::HeadlessBackend() : session_(std::make_unique<engine::Session>()) { session_->new_document(false); }

nlohmann::json HeadlessBackend::cmdline_state() const {
    const engine::Session& s = *session_;
    const std::optional<engine::Prompt> prompt = s.prompt();
    nlohmann::json state = nlohmann::json::object();
    state["prompt"] = s.ui_state();
    state["running"] = s.active ? nlohmann::json(s.active->name) : nlohmann::json(nullptr);
    state["keywords"] = prompt ? nlohmann::json(prompt->keywords) : nlohmann::json::array();
    const bool has_kinds = prompt && prompt->accept != engine::PromptAccept{};
    state["accept"] = has_kinds ? input_kinds_json(prompt->accept) : nlohmann::json(nullptr);
    state["buffer"] = "";
    const auto& lines = s.history_lines;
    const std::size_t from = lines.size() > 20 ? lines.size() - 20 : 0;
    state["history"] = std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end());
    state["historyExpanded"] = false;
    return state;
}

namespace {

std::string string_member(const nlohmann::json& params, const char* name) {
    if (params.is_object()) {
        auto it = params.find(name);
        if (it != params.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}

std::vector<std::string> lines_since(const std::vector<std::string>& lines, std::size_t mark) {
    if (lines.size() < mark) return {};
    return {lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end()};
}

std::expected<nlohmann::json, std::string> command_reply(std::expected<nlohmann::json, engine::CommandError> r) {
    if (!r) return std::unexpected(r.error().message());
    return std::move(*r);
}

}  // namespace

std::expected<nlohmann::json, std::string> HeadlessBackend::call(std::string_view method, nlohmann::json params) {
    engine::Session& s = *session_;
    if (method == "ping") return nlohmann::json("pong");
    if (method == "engine.execute" || method == "command") {
        if (!params.is_object() || !params.contains("command") || !params["command"].is_string())
            return std::unexpected(std::string("missing `command`"));
        nlohmann::json inner = nlohmann::json::object();
        if (auto it = params.find("params"); it != params.end() && !it->is_null()) inner = *it;
        return command_reply(s.run_command_json(params["command"].get<std::string>(), inner));
    }
    if (method == "drawing.inspect" || method == "document.inspect")
        return command_reply(s.run_command_json("drawing.inspect", params));
    if (method == "app.open") {
        if (!params.is_object() || !params.contains("path") || !params["path"].is_string())
            return std::unexpected(std::string("missing path"));
        return command_reply(s.run_command_json("open", nlohmann::json{{"path", params["path"]}}));
    }
    if (method == "app.save") {
        const bool with_path = params.is_object() && params.contains("path");
        return command_reply(s.run_command_json(with_path ? "saveas" : "qsave", params));
    }
    if (method == "engine.commands") return engine::command_catalog_json(s);
    if (method == "control.methods") {
        nlohmann::json list = nlohmann::json::array();
        for (const MethodRow& row : kHeadlessMethods)
            list.push_back({{"method", row.method}, {"params", row.params}, {"description", row.description}});
        return list;
    }
    if (method == "cmdline.state") return cmdline_state();
    if (method == "cmdline.input" || method == "cmdline.key") {
        const std::size_t mark = s.history_lines.size();
        std::expected<void, engine::CommandError> done;
        if (method == "cmdline.input") {
            done = s.submit_line(string_member(params, "text"));
        } else {
            const std::string key = doc::text::ascii_lower(string_member(params, "key"));
            if (key == "esc" || key == "escape") {
                s.cancel();
            } else {
                done = s.handle_input(engine::Input::Enter{});
            }
        }
        if (!done) s.message(done.error().message());
        nlohmann::json reply = cmdline_state();
        reply["output"] = lines_since(s.history_lines, mark);
        if (!done) reply["error"] = done.error().message();
        return reply;
    }
    if (method == "cmdline.script") {
        const std::size_t mark = s.history_lines.size();
        if (auto done = s.run_script(string_member(params, "text")); !done)
            return std::unexpected(done.error().message());
        return nlohmann::json{{"output", lines_since(s.history_lines, mark)}, {"state", cmdline_state()}};
    }
    if (method == "ui.render") {
        return render_current_drawing(s, params);
    }
    if (method == "ui.screenshot") return std::unexpected(std::string("no UI in headless mode; use render"));
    return std::unexpected(
        fmt::format("unknown method `{}`; `control.methods` lists them (docs/control-protocol.md)", method));
}

}  // namespace plandrix::mcp
