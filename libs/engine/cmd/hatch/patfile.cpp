#include "engine/cmd/hatch/patfile.hpp"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "doc/pat_file.hpp"
#include "doc/text.hpp"
#include "engine/session.hpp"
#include "engine/source_text.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

// The user patterns of the whole process. std::mutex is not poisoned by a
// holder that failed, so a lock left behind is simply taken again.
struct UserPatternTable {
    std::mutex lock;
    std::vector<doc::PatternDef> entries;
};

UserPatternTable& table() {
    static UserPatternTable instance;
    return instance;
}

std::vector<std::string> builtin_names() {
    std::vector<std::string> names;
    for (auto& p : doc::builtin_hatch_patterns()) names.push_back(std::move(p.name));
    return names;
}

// The file's base name: the last part of the path after "/" or "\", less
// its last four characters (the ".pat"); empty when that part is no longer.
std::string_view base_name(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.size() <= 4 ? std::string_view{} : last.substr(0, last.size() - 4);
}

}  // namespace

namespace patfile {

Registration register_patterns(std::string_view pat_text) {
    doc::PatternFile file = doc::parse_pat_file(pat_text);
    Registration out;
    out.warnings = std::move(file.problems);
    const auto builtins = doc::builtin_hatch_patterns();

    auto& t = table();
    std::lock_guard guard(t.lock);
    for (auto& def : file.patterns) {
        if (doc::find_pattern(builtins, def.name)) {
            out.warnings.push_back(fmt::format("{} is a built-in pattern; the built-in definition is kept", def.name));
            continue;
        }
        auto existing = std::ranges::find_if(
            t.entries, [&](const doc::PatternDef& e) { return doc::text::iequals(e.name, def.name); });
        if (existing != t.entries.end()) {
            out.added.push_back(def.name);
            *existing = std::move(def);
            continue;
        }
        if (t.entries.size() >= kMaxUserPatterns) {
            out.warnings.push_back(
                fmt::format("more than {} user patterns; {} not loaded", kMaxUserPatterns, def.name));
            continue;
        }
        out.added.push_back(def.name);
        t.entries.push_back(std::move(def));
    }
    return out;
}

void clear_user_patterns() {
    auto& t = table();
    std::lock_guard guard(t.lock);
    t.entries.clear();
}

std::expected<nlohmann::json, CommandError> run(Session&, const nlohmann::json& params) {
    if (params.is_object()) {
        if (auto it = params.find("clear"); it != params.end() && *it == true) clear_user_patterns();
    }
    auto source = read_source_text("hatch.patterns", params, "file", "text");
    if (!source) return std::unexpected(std::move(source.error()));
    Registration registration;
    if (*source) registration = register_patterns((*source)->text);

    nlohmann::json user = nlohmann::json::array();
    {
        auto& t = table();
        std::lock_guard guard(t.lock);
        for (const auto& e : t.entries)
            user.push_back({{"name", e.name}, {"description", e.description}, {"families", e.lines.size()}});
    }
    return nlohmann::json{{"standard", builtin_names()},
                          {"user", std::move(user)},
                          {"added", registration.added},
                          {"warnings", registration.warnings}};
}

std::expected<void, CommandError> load_pattern_params(const nlohmann::json& params) {
    auto source = read_source_text("hatch", params, "patternFile", "patternText");
    if (!source) return std::unexpected(std::move(source.error()));
    if (!*source) return {};
    Registration registration = register_patterns((*source)->text);
    if (registration.added.empty())
        return std::unexpected(CommandError::invalid_params(
            "hatch", fmt::format("no hatch pattern could be read from {}: {}", (*source)->label,
                                 fmt::join(registration.warnings, "; "))));
    return {};
}

std::optional<std::string> load_typed_file(Session& session, std::string_view typed) {
    if (typed.size() < 4 || !doc::text::iequals(typed.substr(typed.size() - 4), ".pat")) return std::nullopt;
    auto source = read_source_text("hatch", nlohmann::json{{"file", typed}}, "file", "text");
    if (!source) {
        session.history(source.error().message());
        return std::string{};
    }
    // A string under "file" always gives a source or an error.
    Registration registration = register_patterns((*source)->text);
    for (auto& warning : registration.warnings) session.history(std::move(warning));
    session.history(fmt::format("{} pattern(s) loaded from {}: {}", registration.added.size(), typed,
                                fmt::join(registration.added, ", ")));
    if (registration.added.empty()) return std::string{};
    std::string_view base = base_name(typed);
    auto match = std::ranges::find_if(registration.added,
                                      [&](const std::string& name) { return doc::text::iequals(name, base); });
    return match != registration.added.end() ? *match : registration.added.front();
}

std::vector<doc::PatternDef> all_patterns() {
    auto all = doc::builtin_hatch_patterns();
    auto& t = table();
    std::lock_guard guard(t.lock);
    all.insert(all.end(), t.entries.begin(), t.entries.end());
    return all;
}

std::vector<std::string> pattern_names() {
    auto names = builtin_names();
    auto& t = table();
    std::lock_guard guard(t.lock);
    for (const auto& e : t.entries) names.push_back(e.name);
    return names;
}

}  // namespace patfile

std::optional<doc::PatternDef> hatch_pattern_by_name(std::string_view name) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    return doc::find_pattern(t.entries, name);
}

std::vector<doc::PatternLine> custom_pattern_lines(std::string_view name) {
    // The table never holds a built-in name, so a built-in name finds
    // nothing here and gets no lines of its own.
    auto def = hatch_pattern_by_name(name);
    return def ? std::move(def->lines) : std::vector<doc::PatternLine>{};
}

}  // namespace plandrix::engine::cmd::hatch
