#pragma once

// The process-wide table of user hatch patterns, read from .pat text.
//
// Besides the built-in patterns every drawing knows, the user can load
// patterns from .pat files or inline text. They live in one table shared by
// all open drawings and all threads, guarded by one lock that each operation
// holds only while it reads or changes the table. The table is not saved: a
// hatch that uses a user pattern keeps the pattern's line families itself
// (`custom_pattern_lines`).
//
// Invariants of the table: at most 4096 entries, no two names equal when
// ASCII case is ignored, and no name of a built-in pattern.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity_kinds.hpp"
#include "doc/hatch_patterns.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::hatch::patfile {

// The most entries the user pattern table holds.
inline constexpr std::size_t kMaxUserPatterns = 4096;

// What one load of .pat text did.
struct Registration {
    // The names added or redefined, as the text writes them, in file order.
    std::vector<std::string> added;
    // The reader's problems first, then the patterns that were not loaded.
    std::vector<std::string> warnings;
    friend bool operator==(const Registration&, const Registration&) = default;
};

// Reads .pat text and loads its patterns into the table in file order: a
// built-in name is refused with a warning, an existing name is redefined in
// place, a new name is appended while the table has room. The whole pass
// holds the lock, so others see the load complete or not at all.
Registration register_patterns(std::string_view pat_text);

// Empties the table.
void clear_user_patterns();

// The run of the "hatch.patterns" command: `clear` (true empties the table
// first), `text` (inline .pat text) or `file` (a .pat path), `text` tried
// first. Answers {"standard": [built-in names], "user": [{"name",
// "description", "families"}, ...], "added": [...], "warnings": [...]}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

// Loads the `patternText` (tried first) or `patternFile` source of the
// "hatch" command's parameters. Nothing to do without a source. Fails with
// the reader's error, or with "no hatch pattern could be read from {label}:
// {warnings joined by "; "}" when nothing was added.
std::expected<void, CommandError> load_pattern_params(const nlohmann::json& params);

// The text typed at HATCH's pattern-name prompt. None when it does not end
// in ".pat" (any case): it is then a pattern name. Otherwise the file is
// loaded, its warnings and "{n} pattern(s) loaded from {path}: {names}" go
// to the history, and the answer is the added name equal to the file's base
// name (ASCII case ignored), else the first added name, else "" (also after
// a read error, whose text goes to the history).
std::optional<std::string> load_typed_file(Session& session, std::string_view typed);

// The built-in patterns in library order, then copies of the table's
// entries in table order.
std::vector<doc::PatternDef> all_patterns();

// The built-in names in library order, then the table's names in order.
std::vector<std::string> pattern_names();

}  // namespace plandrix::engine::cmd::hatch::patfile

namespace plandrix::engine::cmd::hatch {

// A copy of the table entry of that name (ASCII case ignored); built-in
// patterns are not searched.
std::optional<doc::PatternDef> hatch_pattern_by_name(std::string_view name);

// The line families a hatch of that pattern stores itself: empty for a
// built-in name or a name the table lacks, else a copy of the entry's.
std::vector<doc::PatternLine> custom_pattern_lines(std::string_view name);

// The names the hatch commands call these operations by.
inline std::expected<void, CommandError> load_hatch_patterns_param(const nlohmann::json& params) {
    return patfile::load_pattern_params(params);
}
inline std::vector<std::string> hatch_pattern_names() { return patfile::pattern_names(); }
inline std::vector<doc::PatternLine> hatch_pattern_lines(std::string_view name) {
    return custom_pattern_lines(name);
}
inline std::optional<std::string> hatch_pattern_from_typed_file(Session& session, std::string_view typed) {
    return patfile::load_typed_file(session, typed);
}

}  // namespace plandrix::engine::cmd::hatch
