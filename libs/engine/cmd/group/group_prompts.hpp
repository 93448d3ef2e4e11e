#pragma once

// GROUP, UNGROUP, GROUPEDIT and -GROUP typed at the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/interactive.hpp"
#include "engine/select_objects.hpp"

namespace plandrix::engine::cmd::groups {

// Selects objects and makes a group of them, with an optional name and
// description.
class GroupCommand : public InteractiveCommand {
public:
    enum class Mode { Select, Name, Description };

    std::string_view name() const override { return "GROUP"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;

    Mode mode = Mode::Select;
    std::optional<std::string> group_name;
    std::string description;
    SelectObjects selection;

private:
    StepResult create(Session& session, const std::vector<doc::Handle>& handles, bool clear_selection);
};

// Deletes the group of a picked object or of a typed name.
class UngroupCommand : public InteractiveCommand {
public:
    std::string_view name() const override { return "UNGROUP"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;

    bool by_name = false;
};

// Picks or names a group, then adds objects, removes objects or renames it.
class GroupEditCommand : public InteractiveCommand {
public:
    enum class Step { SelectGroup, GroupName, Option, AddObjects, RemoveObjects, NewName };

    std::string_view name() const override { return "GROUPEDIT"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    Step stage = Step::SelectGroup;
    std::string group_name;
    SelectObjects selection;
};

// -GROUP typed at the command line: an option, a group, then what the
// option needs (objects, a new name, positions, a yes or no).
class GroupOptionsCommand : public InteractiveCommand {
public:
    enum class Step {
        Option,
        List,
        GroupName,
        Description,
        SelectObjects,
        NewName,
        Selectable,
        FirstPosition,
        DestinationPosition,
        Count,
    };
    enum class Option { Create, Order, Add, Remove, Explode, Rename, Selectable };

    std::string_view name() const override { return "-GROUP"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    Step stage = Step::Option;
    Option option = Option::Create;
    // The name to create, or the stored name of the chosen group.
    std::optional<std::string> group_name;
    std::string description;
    SelectObjects selection;
    std::uint64_t first_position = 0;
    std::uint64_t destination_position = 0;

private:
    StepResult apply_to_selection(Session& session, const std::vector<doc::Handle>& handles);
    // The members of the chosen group; 0 when it is gone.
    std::size_t member_count(const Session& session) const;
};

}  // namespace plandrix::engine::cmd::groups
