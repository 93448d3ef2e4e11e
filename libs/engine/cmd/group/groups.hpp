#pragma once

// Named groups of objects: the operations every group command shares, the
// JSON forms of group, ungroup, groupedit and groups.list, and the rows of
// the group family.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::groups {

// A drawing holds at most this many groups.
inline constexpr std::size_t kMaxGroups = 100'000;

// Whether a (trimmed) name may name a group: not empty, at most 255 bytes,
// not starting with "*", no control character (below 32, 127 to 159) and
// none of < > / \ " : ; ? * | , = and the backquote.
bool is_valid_group_name(std::string_view name);

// The position of the first group whose name equals the trimmed `name`
// ignoring ASCII case.
std::optional<std::size_t> find_group_index(const doc::Document& document, std::string_view name);

// Creates a group of the live handles (repeats dropped) and answers its
// stored name; an absent or blank name gives the next "*A{n}".
std::expected<std::string, CommandError> create_group(Session& session, std::optional<std::string_view> name,
                                                      std::string_view description,
                                                      const std::vector<doc::Handle>& handles, bool selectable);
// Appends the live handles that are not members yet; answers how many.
std::expected<std::size_t, CommandError> add_group_members(Session& session, std::size_t position,
                                                           const std::vector<doc::Handle>& handles);
// Removes the members among `handles`; answers how many and whether the
// group, left empty, was deleted.
std::expected<std::pair<std::size_t, bool>, CommandError> remove_group_members(
    Session& session, std::size_t position, const std::vector<doc::Handle>& handles);
std::expected<void, CommandError> rename_group(Session& session, std::size_t position, std::string_view new_name);
// Deletes the groups at the positions (ascending, no repeats); answers their
// names in list order.
std::vector<std::string> delete_groups(Session& session, const std::vector<std::size_t>& positions);
// The positions (ascending) of the groups that hold any of the handles.
std::vector<std::size_t> groups_holding(const doc::Document& document, const std::vector<doc::Handle>& handles);

// Writes the group listing to the command history.
void group_list_lines(Session& session);
// One line of a listing: "{name}: {description}, {count} object(s),
// selectable" (the description and its comma left out when empty, "not
// selectable" for a group that is not).
std::string group_list_line(const doc::Document& document, const doc::ObjectGroup& group);

// The handle list under `key`: empty when missing or null; texts are
// hexadecimal handles, non-negative whole numbers handle values.
std::expected<std::vector<doc::Handle>, CommandError> group_handles_param(const nlohmann::json& params,
                                                                          std::string_view key);

// {groups: [{name, description, selectable, unnamed, members}]}
nlohmann::json group_entries_json(const doc::Document& document);

std::expected<nlohmann::json, CommandError> run_group(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_ungroup(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_groupedit(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_groups_list(Session& session, const nlohmann::json& params);

// Moves `count` members starting at `first` to `destination` of the
// remaining list (clamped to its end); refused with "positions must be
// within 0-{last}" when the range or the destination is outside the group.
std::expected<void, CommandError> reorder_group_members(Session& session, std::size_t position, std::uint64_t first,
                                                        std::uint64_t destination, std::uint64_t count);
// {option?: create | ? | list | order | add | remove | explode | rename |
// selectable, name?, ...}: the option command's JSON form.
std::expected<nlohmann::json, CommandError> run_group_options(Session& session, const nlohmann::json& params);

// {value?: 0-3}: sets PICKSTYLE, or without a value switches group
// selection on or off; answers {value, message}.
std::expected<nlohmann::json, CommandError> pickstyle_run(Session& session, const nlohmann::json& params);

// PICKSTYLE at the command line: one typed value, 0 to 3.
class PickstyleCommand : public InteractiveCommand {
public:
    explicit PickstyleCommand(std::uint8_t start_value) : start_value(start_value) {}
    std::string_view name() const override { return "PICKSTYLE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    std::uint8_t start_value;
};

// The rows of the group family.
CommandList commands();

}  // namespace plandrix::engine::cmd::groups
