#include "runners.hpp"

#include <cstdlib>
#include <iostream>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/file/read_file.hpp"
#include "engine/command_info.hpp"
#include "engine/registry.hpp"
#include "fonts/settings.hpp"
#include "mcp/bridge_backend.hpp"
#include "mcp/headless_backend.hpp"
#include "mcp/server.hpp"

namespace plandrix::console {

namespace {

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool is_handle_key(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"arc",      "clip",     "refs",      "line",     "parts",
                                                 "handle",   "insert",   "source",    "blocks",   "handles",
                                                 "members",  "objects",  "matches",   "viewport", "boundary",
                                                 "entities", "viewports", "selection"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

struct HandleWalk {
    const doc::Document* document = nullptr;
    std::vector<std::uint64_t> found;

    void value(const nlohmann::json& v, int level) {
        if (level > 16) return;
        if (v.is_array()) {
            for (const auto& e : v) value(e, level + 1);
        } else if (v.is_object()) {
            for (const auto& [key, member] : v.items()) {
                if (is_handle_key(key)) {
                    handle_value(member, level + 1);
                } else {
                    value(member, level + 1);
                }
            }
        }
    }
    void handle_value(const nlohmann::json& v, int level) {
        if (level > 16) return;
        if (v.is_string()) {
            auto h = doc::Handle::parse_hex(v.get_ref<const std::string&>());
            if (h && document != nullptr && document->entity(doc::Handle{*h}) != nullptr) found.push_back(*h);
        } else if (v.is_array()) {
            for (const auto& e : v) handle_value(e, level + 1);
        } else if (v.is_object()) {
            value(v, level);
        }
    }
};

std::vector<std::uint64_t> collect_handles(const nlohmann::json& result, const engine::Session& session) {
    HandleWalk walk;
    if (const engine::DocumentEntry* d = session.current_document()) walk.document = d->model.get();
    if (result.is_object()) {
        walk.value(result, 0);
    } else if (result.is_array()) {
        const bool all_strings = std::all_of(result.begin(), result.end(), [](const auto& e) { return e.is_string(); });
        if (all_strings) {
            walk.handle_value(result, 0);
        } else {
            walk.value(result, 0);
        }
    } else if (result.is_string()) {
        walk.handle_value(result, 0);
    }
    return walk.found;
}

std::optional<std::uint64_t> current_identity(const engine::Session& session) {
    if (const engine::DocumentEntry* d = session.current_document()) return d->identity;
    return std::nullopt;
}

}  // namespace

RunResult open_file(engine::Session& session, std::string_view path) {
    if (!valid_utf8(path)) return std::unexpected(CliError{fmt::format("{}: the file name is not valid Unicode", path)});
    auto opened = session.run_command_json("open", nlohmann::json{{"path", std::string(path)}});
    if (!opened) return std::unexpected(CliError::command(opened.error()));
    return {};
}

RunResult run_info(const InfoArgs& args, Output& out) {
    // The process ends right after the summary, so the drawing is left for
    // the system to take back with the process: freeing a large drawing
    // entity by entity would take a good part of the run. The pointer stays
    // reachable until the end.
    static engine::Session* kept = nullptr;
#if defined(__GLIBC__)
    // Reading a large drawing frees big working buffers and then allocates
    // the entities; kept in the process instead of handed back to the
    // system, that memory is reused without being faulted in afresh.
    ::mallopt(M_MMAP_THRESHOLD, std::numeric_limits<int>::max());
    ::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
    kept = new engine::Session;
    engine::Session& session = *kept;
    if (auto opened = open_file(session, args.file); !opened) return opened;
    auto summary = session.run_command_json("drawing.inspect", nlohmann::json{{"entities", false}});
    if (!summary) return std::unexpected(CliError::command(summary.error()));
    out.json(*summary, args.compact);
    return {};
}

bool command_filter(const std::optional<std::string>& lowered_filter, std::string_view id, std::string_view label) {
    if (!lowered_filter) return true;
    return id.find(*lowered_filter) != std::string_view::npos ||
           doc::text::ascii_lower(label).find(*lowered_filter) != std::string::npos;
}

RunResult run_commands(const CommandsArgs& args, Output& out) {
    engine::Session session;
    session.new_document(false);
    std::optional<std::string> filter;
    if (args.filter) filter = doc::text::ascii_lower(*args.filter);
    nlohmann::json list = nlohmann::json::array();
    for (const engine::CommandSpec& spec : engine::command_registry()) {
        if (!command_filter(filter, spec.name, spec.label)) continue;
        list.push_back(engine::command_info_json(engine::CommandInfo::build(spec, session)));
    }
    out.json(list, args.compact);
    return {};
}

std::optional<nlohmann::json> substitute_last(const nlohmann::json& params, std::optional<std::uint64_t> last_handle) {
    if (params.is_string() && params.get_ref<const std::string&>() == "{last}") {
        if (!last_handle) return std::nullopt;
        return nlohmann::json(doc::Handle{*last_handle}.to_hex());
    }
    if (params.is_array() || params.is_object()) {
        nlohmann::json copy = params;
        for (auto it = copy.begin(); it != copy.end(); ++it) {
            auto replaced = substitute_last(*it, last_handle);
            if (!replaced) return std::nullopt;
            *it = std::move(*replaced);
        }
        return copy;
    }
    return params;
}

RunResult run_run(const RunArgs& args, Output& out) {
    engine::Session session;
    for (const OpenStep& step : args.open_steps) {
        switch (step.kind) {
            case OpenStep::Kind::File:
                if (auto opened = open_file(session, step.path); !opened) return opened;
                break;
            case OpenStep::Kind::Sample:
                if (auto sample = sample_document(SampleName::Bracket); !sample) {
                    return std::unexpected(sample.error());
                } else {
                    session.open_document(std::move(*sample), "Bracket", std::nullopt);
                }
                break;
            case OpenStep::Kind::Metric:
                session.new_document(true);
                break;
        }
    }
    // Script files are read whole before any step runs.
    std::vector<std::string> scripts(args.steps.size());
    for (std::size_t i = 0; i < args.steps.size(); ++i) {
        const ScriptStep& step = args.steps[i];
        if (step.kind == ScriptStep::Kind::Text) {
            scripts[i] = step.text;
        } else if (step.kind == ScriptStep::Kind::File) {
            auto text = engine::read_file_capped(step.text);
            if (!text) return std::unexpected(CliError{fmt::format("{}: {}", step.text, text.error())});
            scripts[i] = std::move(*text);
        }
    }
    if (session.current_document() == nullptr) session.new_document(false);

    std::optional<std::uint64_t> last_handle;
    for (std::size_t i = 0; i < args.steps.size(); ++i) {
        const ScriptStep& step = args.steps[i];
        const auto before = current_identity(session);
        if (step.kind != ScriptStep::Kind::Command) {
            if (auto done = session.run_script(scripts[i]); !done)
                return std::unexpected(CliError::command(done.error()));
            if (current_identity(session) != before) last_handle.reset();
            continue;
        }
        auto params = substitute_last(step.call.params, last_handle);
        if (!params)
            return std::unexpected(CliError{fmt::format(
                "--cmd {}: `{{last}}` needs an earlier --cmd in this run to have returned a handle", step.call.id)});
        auto result = session.run_command_json(step.call.id, *params);
        if (!result) return std::unexpected(CliError::command(result.error()));
        if (current_identity(session) != before) last_handle.reset();
        if (auto handles = collect_handles(*result, session); !handles.empty()) last_handle = handles.back();
        if (!result->is_null()) out.json(*result, true);
    }
    for (const std::string& line : session.history_lines) out.note(line);
    if (args.save) {
        if (auto saved = write_output(session, *args.save, std::nullopt, out); !saved) return saved;
    }
    if (args.export_path) {
        auto window = frame_image(session, framing_of(args.framing), nullptr);
        if (!window) return std::unexpected(CliError{"--view current: the drawing has no model-space view"});
        if (auto saved = write_output(session, *args.export_path, *window, out); !saved) return saved;
    }
    return {};
}

RunResult run_mcp(const McpArgs& args) {
    std::unique_ptr<mcp::Backend> backend;
    if (!args.connect) {
        backend = std::make_unique<mcp::HeadlessBackend>();
    } else if (!args.lazy && !args.launch) {
        auto bridge = mcp::BridgeBackend::connect(*args.connect);
        if (!bridge) return std::unexpected(CliError{fmt::format("cannot connect to {}: {}", *args.connect, bridge.error())});
        backend = std::move(*bridge);
    } else {
        backend = std::make_unique<mcp::BridgeBackend>(*args.connect, args.launch);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!valid_utf8(line)) return std::unexpected(CliError{"stream did not contain valid UTF-8"});
        if (auto reply = mcp::server::handle_line(*backend, line)) {
            std::cout << *reply << '\n';
            std::cout.flush();
            if (!std::cout) return std::unexpected(CliError{"failed to write the reply to standard output"});
        }
    }
    if (std::cin.bad()) return std::unexpected(CliError{"failed to read standard input"});
    return {};
}

}  // namespace plandrix::console
