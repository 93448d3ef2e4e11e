#pragma once

// FILLET and CHAMFER at the command line: pick two objects (or one polyline),
// with the method's options as keywords. The settings live in the drawing's
// header (FILLETRAD, CHAMFERA to CHAMFERD, CHAMMODE, TRIMMODE); several
// corners can be made in one run and taken back one by one.

#include <optional>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "engine/cmd/modify/chamfer.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::modify::fillet {

// The chamfer method of the settings: length and angle when CHAMMODE reads
// as 1, else the two distances.
std::expected<CornerMode, CommandError> chamfer_settings(const Session& session);
// Whether corners are trimmed: true unless TRIMMODE reads as 0.
bool trim_mode(const Session& session);

class FilletChamferCommand final : public InteractiveCommand {
public:
    explicit FilletChamferCommand(bool chamfer) : chamfer_(chamfer) {}

    std::string_view name() const override { return chamfer_ ? "CHAMFER" : "FILLET"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;

private:
    enum class OptionPrompt : std::uint8_t { None, TrimMode, Method, Length, Angle };
    enum class ValuePrompt : std::uint8_t { None, First, Second };

    StepResult value_step(Session& session, const Input& input);
    StepResult option_step(Session& session, const Input& input);
    StepResult keyword_step(Session& session, std::string_view keyword);
    StepResult pick_step(Session& session, doc::Vec2 point);
    StepResult corner_done(Session& session);

    std::optional<std::pair<doc::Handle, doc::Vec2>> first_;
    std::vector<doc::Shared<doc::Document>> snapshots_;
    bool chamfer_ = false;
    bool polyline_ = false;
    bool multiple_ = false;
    OptionPrompt option_ = OptionPrompt::None;
    ValuePrompt value_ = ValuePrompt::None;
};

}  // namespace plandrix::engine::cmd::modify::fillet
