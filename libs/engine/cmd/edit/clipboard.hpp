#pragma once

// Cut, Copy, their "with Base Point" variants, Paste, Paste as Block and
// Paste to Original Coordinates: objects travel between drawings through the
// session's clipboard.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/select_objects.hpp"

namespace plandrix::engine::cmd::edit {

std::expected<nlohmann::json, CommandError> cutclip(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> cutbase(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> copyclip(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> copybase(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> pasteclip(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> pasteorig(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> pasteblock(Session& session, const nlohmann::json& params);

struct CutOutcome {
    std::size_t count = 0;
    std::optional<std::string> message;
};

// Copies the objects (repeats and unknown handles skipped) to the clipboard
// with the base point, else the lower-left corner of their boxes; answers
// how many.
std::expected<std::size_t, CommandError> copy_objects(Session& session, const std::vector<doc::Handle>& handles,
                                                      std::optional<doc::Vec2> base);
// Copies the objects not on locked layers and removes them from the drawing.
std::expected<CutOutcome, CommandError> cut_objects(Session& session, const std::vector<doc::Handle>& handles,
                                                    std::optional<doc::Vec2> base);
nlohmann::json cut_result(const CutOutcome& outcome);

// Selects objects, then runs a command on them (CUTCLIP, COPYCLIP).
class SelectThenRun final : public InteractiveCommand {
public:
    SelectThenRun(std::string command, std::string display) : command_(std::move(command)), display_(std::move(display)) {}
    std::string_view name() const override { return display_; }
    Prompt prompt(const Session& /*session*/) const override { return machine_.prompt(); }
    StepResult start(Session& session) override;
    StepResult step(Session& session, const Input& input) override;

private:
    StepResult act(Session& session, const std::vector<doc::Handle>& handles);
    std::string command_;
    std::string display_;
    SelectObjects machine_;
};

// CUTBASE and COPYBASE: a base point, then the objects.
class BaseCopyCommand final : public InteractiveCommand {
public:
    explicit BaseCopyCommand(bool cut) : cut_(cut) {}
    std::string_view name() const override { return cut_ ? "CUTBASE" : "COPYBASE"; }
    Prompt prompt(const Session& session) const override;
    StepResult start(Session& session) override;
    StepResult step(Session& session, const Input& input) override;

private:
    StepResult act(Session& session, const std::vector<doc::Handle>& handles);
    std::optional<doc::Vec2> base_;
    SelectObjects machine_;
    bool cut_ = false;
};

enum class PasteMode : std::uint8_t { Paste = 0, PasteAsBlock = 1, PasteOriginal = 2 };

class PasteCommand final : public InteractiveCommand {
public:
    explicit PasteCommand(PasteMode mode) : mode_(mode) {}
    std::string_view name() const override;
    Prompt prompt(const Session& session) const override;
    StepResult start(Session& session) override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::Entity> preview_extra(const Session& session, doc::Vec2 cursor) const override;
    std::optional<CursorFeedback> cursor_feedback(const Session& session, doc::Vec2 cursor) const override;

private:
    PasteMode mode_;
};

}  // namespace plandrix::engine::cmd::edit
