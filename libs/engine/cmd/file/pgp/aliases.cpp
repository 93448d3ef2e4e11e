#include "engine/cmd/file/pgp/aliases.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/command_helpers.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/source_text.hpp"

namespace plandrix::engine::aliases {

namespace {

constexpr std::size_t kMaxWarnings = 100;
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxAliasChars = 64;
constexpr std::size_t kMaxStoredFile = 1024;

struct Table {
    std::mutex mutex;
    std::map<std::string, std::string> aliases;
    std::optional<std::string> file;
};

Table& table() {
    static Table t;
    return t;
}

// The code points of a text; a malformed byte counts as U+FFFD.
std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0xFFFD;
        const std::size_t len = doc::text::decode_utf8(s, i, cp);
        out.push_back(len == 0 ? char32_t{0xFFFD} : cp);
        i += len == 0 ? 1 : len;
    }
    return out;
}

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Trims Unicode white space at both ends.
std::string_view trim(std::string_view s) {
    const auto width_at_front = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        const auto cps = code_points(t.substr(0, std::min<std::size_t>(4, t.size())));
        if (cps.empty() || !is_space(cps.front())) return 0;
        const auto c = static_cast<unsigned char>(t.front());
        return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    };
    while (const std::size_t w = width_at_front(s)) s.remove_prefix(w);
    for (;;) {
        std::size_t start = s.size();
        while (start > 0 && (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) --start;
        if (start == 0) break;
        --start;
        const auto cps = code_points(s.substr(start));
        if (cps.size() != 1 || !is_space(cps.front())) break;
        s.remove_suffix(s.size() - start);
    }
    return s;
}

}  // namespace

std::optional<std::string> lookup(std::string_view folded) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.aliases.find(std::string(folded));
    if (it == t.aliases.end()) return std::nullopt;
    return it->second;
}

std::expected<std::string, std::string> check_alias(std::string_view text) {
    const std::string_view trimmed = trim(text);
    const auto cps = code_points(trimmed);
    const bool bad = cps.empty() || cps.size() > kMaxAliasChars ||
                     std::any_of(cps.begin(), cps.end(), [](char32_t c) {
                         return is_space(c) || is_control(c) || c == U'\'' || c == U'{';
                     });
    if (bad) return std::unexpected(fmt::format("`{}` can't be an alias", trimmed));
    std::string folded = doc::text::ascii_lower(trimmed);
    if (find_command(folded) != nullptr) return std::unexpected(fmt::format("{} is a command name; it stays the command", trimmed));
    return folded;
}

std::optional<std::string> resolve_target(std::string_view text) {
    std::string_view t = trim(text);
    while (t.starts_with('*')) t.remove_prefix(1);
    t = trim(t);
    while (t.starts_with('_') || t.starts_with('.')) t.remove_prefix(1);
    const CommandSpec* spec = find_command(doc::text::ascii_lower(t));
    if (spec == nullptr) return std::nullopt;
    return spec->name;
}

LoadReport parse_pgp(std::string_view text, std::optional<std::string> file) {
    LoadReport report;
    const auto warn = [&](std::size_t line, std::string problem) {
        if (report.warnings.size() < kMaxWarnings) report.warnings.push_back(fmt::format("line {}: {}", line, problem));
    };
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const std::size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
        line = trim(line);
        if (line.empty()) continue;
        if (code_points(line).size() > kMaxLine) {
            warn(number, "line too long; skipped");
            continue;
        }
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            warn(number, fmt::format("`{}` is not ALIAS, *COMMAND; skipped", line));
            continue;
        }
        const std::string_view alias = trim(line.substr(0, comma));
        const std::string_view command = trim(line.substr(comma + 1));
        if (!command.starts_with('*')) {
            warn(number, fmt::format("{} is an external command; Plandrix doesn't run programs from alias files", alias));
            continue;
        }
        auto checked = check_alias(alias);
        if (!checked) {
            warn(number, fmt::format("{}; skipped", checked.error()));
            continue;
        }
        auto target = resolve_target(command);
        if (!target) {
            warn(number, fmt::format("{}: unknown command {}; skipped", alias, command));
            continue;
        }
        if (entries.size() >= kMaxAliases) {
            warn(number, fmt::format("more than {} aliases; the rest are skipped", kMaxAliases));
            break;
        }
        std::erase_if(entries, [&](const auto& e) { return e.first == *checked; });
        entries.emplace_back(std::move(*checked), std::move(*target));
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.aliases = std::map<std::string, std::string>(entries.begin(), entries.end());
    if (file) t.file = std::move(file);
    report.loaded = t.aliases.size();
    return report;
}

namespace {

// The file the options profile may keep: short and free of control
// characters, so a hand-edited profile can't smuggle a path that misleads.
bool trusted_file(const std::string& file) {
    const auto cps = code_points(file);
    return cps.size() <= kMaxStoredFile && std::none_of(cps.begin(), cps.end(), is_control);
}

nlohmann::json table_aliases_json(const Table& t) {
    nlohmann::json aliases = nlohmann::json::object();
    for (const auto& [alias, command] : t.aliases) aliases[alias] = command;
    return aliases;
}

// Reads the source of REINIT or ALIASEDIT and loads it; none when the
// parameters name no source. The file is recorded only when the text came
// from the file parameter.
std::expected<std::optional<LoadReport>, CommandError> load_source(std::string_view command,
                                                                   const nlohmann::json& params) {
    auto source = read_source_text(command, params, "file", "text");
    if (!source) return std::unexpected(source.error());
    if (!*source) return std::optional<LoadReport>{};
    const auto text_it = params.find("text");
    const bool inline_text = text_it != params.end() && text_it->is_string();
    return parse_pgp((*source)->text, inline_text ? std::nullopt : std::optional<std::string>((*source)->label));
}

CommandError aliasedit_error(std::string message) { return CommandError::invalid_params("aliasedit", std::move(message)); }

}  // namespace

nlohmann::json result_json(const std::vector<std::string>& warnings, std::uint64_t loaded) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return nlohmann::json{{"aliases", table_aliases_json(t)},
                          {"file", t.file ? nlohmann::json(*t.file) : nlohmann::json(nullptr)},
                          {"loaded", loaded},
                          {"warnings", warnings}};
}

nlohmann::json state_json() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const bool shown = t.file && trusted_file(*t.file);
    return nlohmann::json{{"aliases", table_aliases_json(t)},
                          {"file", shown ? nlohmann::json(*t.file) : nlohmann::json(nullptr)}};
}

void restore_state(const nlohmann::json& state) {
    if (!state.is_object()) return;
    std::optional<std::string> file;
    if (const auto it = state.find("file"); it != state.end() && !it->is_null()) {
        if (!it->is_string()) return;
        if (trusted_file(it->get_ref<const std::string&>())) file = it->get<std::string>();
    }
    const auto it = state.find("aliases");
    if (it == state.end() || !it->is_object()) return;
    std::map<std::string, std::string> restored;
    // nlohmann keeps object members in ascending key order.
    for (const auto& [key, value] : it->items()) {
        if (restored.size() >= kMaxAliases) break;
        auto alias = check_alias(key);
        if (!alias || !value.is_string()) continue;
        auto target = resolve_target(value.get_ref<const std::string&>());
        if (!target) continue;
        restored[*alias] = std::move(*target);
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.aliases = std::move(restored);
    t.file = std::move(file);
}

std::expected<nlohmann::json, CommandError> reinit(Session& session, const nlohmann::json& params) {
    auto loaded = load_source("reinit", params);
    if (!loaded) return std::unexpected(loaded.error());
    if (*loaded) {
        session.history(fmt::format("{} command alias(es) loaded.", (*loaded)->loaded));
        return result_json((*loaded)->warnings, (*loaded)->loaded);
    }
    std::optional<std::string> file;
    {
        std::lock_guard lock(table().mutex);
        file = table().file;
    }
    if (!file) {
        session.history("No command alias file is loaded; ALIASEDIT {file} loads one.");
        return result_json({}, 0);
    }
    auto again = load_source("reinit", nlohmann::json{{"file", *file}});
    if (!again) return std::unexpected(again.error());
    const LoadReport& report = **again;
    session.history(fmt::format("{} command alias(es) loaded from {}.", report.loaded, *file));
    return result_json(report.warnings, report.loaded);
}

std::expected<nlohmann::json, CommandError> aliasedit(Session&, const nlohmann::json& params) {
    Table& t = table();
    if (params.is_object()) {
        if (const auto it = params.find("clear"); it != params.end() && it->is_boolean() && it->get<bool>()) {
            std::lock_guard lock(t.mutex);
            t.aliases.clear();
            t.file.reset();
        }
    }
    std::uint64_t loaded = 0;
    std::vector<std::string> warnings;
    auto source = load_source("aliasedit", params);
    if (!source) return std::unexpected(source.error());
    if (*source) {
        loaded = (*source)->loaded;
        warnings = std::move((*source)->warnings);
    }
    if (!params.is_object()) return result_json(warnings, loaded);

    if (const auto it = params.find("set"); it != params.end() && !it->is_null()) {
        if (!it->is_object()) return std::unexpected(aliasedit_error("`set` is an object {alias: command}"));
        for (const auto& [key, value] : it->items()) {
            auto alias = check_alias(key);
            if (!alias) return std::unexpected(aliasedit_error(alias.error()));
            if (!value.is_string()) return std::unexpected(alias_not_a_name_error(key));
            const auto& command = value.get_ref<const std::string&>();
            auto target = resolve_target(command);
            if (!target) return std::unexpected(alias_unknown_command_error(key, command));
            std::lock_guard lock(t.mutex);
            if (!t.aliases.contains(*alias) && t.aliases.size() >= kMaxAliases)
                return std::unexpected(aliasedit_error(fmt::format("more than {} aliases", kMaxAliases)));
            t.aliases[*alias] = std::move(*target);
            ++loaded;
        }
    }
    if (const auto it = params.find("remove"); it != params.end() && !it->is_null()) {
        if (!it->is_array()) return std::unexpected(aliasedit_error("`remove` is a list of aliases"));
        std::lock_guard lock(t.mutex);
        for (const auto& element : *it) {
            if (!element.is_string()) continue;
            t.aliases.erase(doc::text::ascii_lower(trim(element.get_ref<const std::string&>())));
        }
    }
    return result_json(warnings, loaded);
}

}  // namespace plandrix::engine::aliases
