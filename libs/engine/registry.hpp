#pragma once

// The command registry: one `CommandSpec` row per command, gathered once into
// one process-wide, read-only list from the row lists of the command
// families. Typed names, JSON calls, menus, accelerators and the command
// listing all find their command here.
//
// A command family adds its rows by handing its `commands` function to
// `add_command_family` under its slot; the slots fix the order of the final
// list whatever the order of the calls. The families compiled into the
// engine are added in one place (registry_families.cpp) when the registry is
// first built.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;
class InteractiveCommand;

// Creates the command's interactive form for typed use.
using CommandFactory =
    std::function<std::expected<std::unique_ptr<InteractiveCommand>, CommandError>(Session&)>;
// Whether the command may start now: none, or the reason it may not (the
// text after the colon of "command `{name}` is not available right now:").
using CommandGuard = std::function<std::optional<std::string>(const Session&)>;
// Runs the command at once from JSON parameters.
using CommandRun = std::function<std::expected<nlohmann::json, CommandError>(Session&, const nlohmann::json&)>;

struct CommandSpec {
    // "Cmd+N", "Cmd+Shift+S", "F8", "Delete"; absent on most rows.
    std::optional<std::string> accelerator;
    // Lower-case ASCII, unique: "line", "zoom.extents", "-block", "ai_deselect".
    std::string name;
    // What menus and listings show, and the label of the command's undo step.
    std::string label;
    // From the top-level menu down to the item; empty keeps it out of menus.
    std::vector<std::string> menu_path;
    // Further lower-case names a user may type ("l" for line).
    std::vector<std::string> aliases;
    // The compact description of the JSON parameters and the result.
    std::string params_doc;
    // Absent: the command has no prompts and, typed, runs at once from null.
    CommandFactory factory;
    // Absent: always available.
    CommandGuard guard;
    // Every row has one.
    CommandRun run;
    // A run that changes the drawing is recorded as one undo step.
    bool records_undo = false;
    // May start with a leading apostrophe while another command runs.
    bool transparent = false;
};

using CommandList = std::vector<CommandSpec>;

// The places of the families' lists in the registry, in registry order.
// Slots named `Own…` hold rows that the registry declares beside the
// families.
enum class CommandFamily : std::uint8_t {
    File,
    OwnFile,
    Edit,
    OwnSelection,
    View,
    Draw,
    DrawSecond,
    Dimension,
    MultileaderEdit,
    AnnotationScale,
    OwnHatch,
    Block,
    Modify,
    DrawOrder,
    Array,
    ModifySecond,
    Group,
    Grip,
    Compare,
    Layer,
    LayoutPlot,
    Exchange,
    OwnImage,
    Properties,
    OwnInquiry,
    RegionBoolean,
    Drafting,
    OwnOptions,
    Utility,
    Table,
    OwnAnnotation,
    Constraint,
    OwnLisp,
};

// Adds a family's row list under its slot; lists of one slot keep the order
// in which they were added. Only possible before the registry is first
// built: afterwards the list never changes and this answers false.
bool add_command_family(CommandFamily slot, CommandList (*commands)());

// The whole registry, built on the first call (from any thread; concurrent
// first callers wait) and never changed afterwards.
const std::vector<CommandSpec>& command_registry();

// The row whose name equals `name` folded to lower case (ASCII letters
// only), byte for byte; aliases are not consulted. None for the empty name.
const CommandSpec* find_command(std::string_view name);

// The command name to run for a typed name: the folded name when a row has
// it; else the target of a user alias of that exact (folded) text; else the
// name of the first row, in registry order, one of whose aliases equals the
// name ignoring ASCII case; else the folded name, which may name nothing.
std::string resolve_command(std::string_view typed);

// Guards. `require_document` is the guard of most rows.
std::optional<std::string> guard_always(const Session& session);
// "no drawing open" without a current document.
std::optional<std::string> require_document(const Session& session);
// "no drawing open", or "nothing selected" when the current document's
// selection is empty.
std::optional<std::string> require_selection(const Session& session);
inline std::optional<std::string> guard_drawing_open(const Session& session) { return require_document(session); }
inline std::optional<std::string> guard_selection(const Session& session) { return require_selection(session); }

// Runs the named command's JSON function on {"handles": [hex, ...]} for an
// interactive command whose own undo step covers the change: no guard, no
// undo step. A text "message" of the result goes to the history.
std::expected<void, CommandError> run_command_on_handles(Session& session, std::string_view name,
                                                         std::span<const doc::Handle> handles);

// Writes what the user should read of a command's outcome to the history:
// the result's text "message", or the error's text.
void report_command_result(Session& session, const std::expected<nlohmann::json, CommandError>& outcome);

}  // namespace plandrix::engine
