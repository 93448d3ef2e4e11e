#pragma once

// The Edit commands that set or act on the current document's selection:
// SELECT (interactive and with JSON forms), Select All, Deselect All and
// Clear, which erases the selection.

#include <expected>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/select_objects.hpp"

namespace plandrix::engine::cmd::edit {

std::expected<nlohmann::json, CommandError> select(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> selectall(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> deselect_all(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> erase_selection(Session& session, const nlohmann::json& params);

// What Select All takes: shown objects not on a locked layer.
bool selectable(const doc::Document& document, const doc::Entity& entity);

// Removes the objects from the current document (model space, layouts and
// block definitions); answers how many were removed.
std::expected<std::size_t, CommandError> erase_entities(Session& session, const std::vector<doc::Handle>& handles);

// The handles as upper-case hexadecimal texts.
nlohmann::json handles_json(const std::vector<doc::Handle>& handles);

class SelectCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "SELECT"; }
    Prompt prompt(const Session& /*session*/) const override { return machine_.prompt(); }
    StepResult step(Session& session, const Input& input) override;

private:
    // SELECT starts empty: it does not take over the highlighted objects.
    SelectObjects machine_;
};

}  // namespace plandrix::engine::cmd::edit
