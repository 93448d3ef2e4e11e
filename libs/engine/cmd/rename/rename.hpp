#pragma once

// Renaming named objects of the current drawing, carrying the new name into
// everything that refers to the object.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::rename {

// Whether a name may name a table entry: at most 255 bytes, not blank, not
// starting with "*", and none of < > / \ " : ; ? * | , = and the backquote.
bool valid_table_name(std::string_view name);

// Applies `change` to every entity of model space, of every layout and of
// every block definition whose kind passes `test`; all entities are tested
// before the first change.
std::expected<void, CommandError> rewrite_entities(doc::Document& d,
                                                   const std::function<bool(const doc::EntityKind&)>& test,
                                                   const std::function<void(doc::EntityKind&)>& change);

// Renames the block definition `from` (ignoring case) and every reference to
// it: block references, multileader contents, INSNAME and the arrow blocks
// of the dimension styles.
std::expected<void, CommandError> rename_block(Session& session, std::string_view from, std::string_view to);

// Renames a named view, coordinate system, table style or multileader style
// (`table` "view", "ucs", "tablestyle", "mleaderstyle"); the styles carry the
// new name into the current-style variable and the entities using them.
std::expected<void, CommandError> rename_style(Session& session, std::string_view table, std::string_view from,
                                               std::string_view to);

// {table?: "layer" (default) | linetype | ltype | style | textstyle | dimstyle
// | block | ucs | view | tablestyle | mleaderstyle | multileaderstyle, from,
// to}. Null for a linetype; otherwise what the table's own rename answers.
std::expected<nlohmann::json, CommandError> run_rename(Session& session, const nlohmann::json& params);

// Whether the drawing has a named object of that kind ("block", "layer",
// "linetype", "style", "dimstyle", "tablestyle", "mleaderstyle", "ucs",
// "view"); true for any other kind, which has no table to look in.
bool named_object_exists(const doc::Document& d, std::string_view table, std::string_view name);

// The kinds of named object RENAME offers at the command line.
struct RenameObjectType {
    const char* keyword;
    // None: the kind has no rename yet.
    const char* table;
    const char* label;
};
extern const std::array<RenameObjectType, 12> kRenameObjectTypes;

// -RENAME: the kind of object, its old name, then its new name.
class RenameCommand : public InteractiveCommand {
public:
    std::string_view name() const override { return "-RENAME"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    // Chosen at the first prompt.
    const RenameObjectType* type = nullptr;
    // Given at the second prompt, trimmed.
    std::optional<std::string> old_name;
};

// The rename row.
CommandList commands();

}  // namespace plandrix::engine::cmd::rename
