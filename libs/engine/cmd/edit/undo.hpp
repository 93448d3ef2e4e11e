#pragma once

// UNDO, U, REDO and MREDO: step the current document through its undo and
// redo lists, set marks and groups, and change its undo settings. The JSON
// runs do the work; the interactive UNDO and MREDO turn answers into their
// parameters.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::edit {

// A yes/no value of `key`: a boolean, a non-zero integer, or one of the
// texts 1/y/on/yes/true and 0/n/no/off/false; none for anything else.
std::optional<bool> flag_param(const nlohmann::json& params, std::string_view key);

std::expected<nlohmann::json, CommandError> undo(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> u(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> redo(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> mredo(Session& session, const nlohmann::json& params);
// Redoes up to `count` steps.
std::expected<nlohmann::json, CommandError> redo_steps(Session& session, std::size_t count);

enum class UndoPhase : std::uint8_t { Main = 0, Auto = 1, Control = 2, Combine = 3, Layer = 4, BackConfirm = 5 };

class UndoCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "UNDO"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

private:
    UndoPhase phase_ = UndoPhase::Main;
};

class MredoCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "MREDO"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
};

}  // namespace plandrix::engine::cmd::edit
