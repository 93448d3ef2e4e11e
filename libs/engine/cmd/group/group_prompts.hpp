#pragma once

// GROUP, UNGROUP and GROUPEDIT typed at the command line.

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

}  // namespace plandrix::engine::cmd::groups
