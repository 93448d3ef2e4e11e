#pragma once

// The typed OFFSET: a distance (typed, two points, or Through), then any
// number of offsets, each picking an object and then a side or through
// point; the Erase and Layer options, Multiple mode and an Undo that takes
// back the command's own offsets. OFFSETDIST, OFFSETERASE and OFFSETLAYER
// carry the settings from one use to the next.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::modify {

// (erase source, on current layer) from OFFSETERASE and OFFSETLAYER; both
// off without a drawing.
std::pair<bool, bool> offset_settings(const Session& session);

class OffsetCommand final : public InteractiveCommand {
public:
    enum class Mode { Main, EraseOption, LayerOption };

    std::string_view name() const override { return "OFFSET"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

private:
    struct UndoStep {
        doc::Shared<doc::Document> model;
        std::optional<doc::Handle> picked;
    };

    StepResult step_option(Session& session, const Input& input);
    StepResult step_distance(Session& session, const Input& input);
    StepResult step_offset(Session& session, const Input& input);
    StepResult offset_at(Session& session, doc::Vec2 point);
    StepResult undo(Session& session);
    void show_picked(Session& session);

    bool distance_known_ = false;
    double distance_ = 0.0;
    std::optional<doc::Vec2> first_point_;
    std::optional<doc::Handle> picked_;
    std::vector<UndoStep> undo_;
    bool through_ = false;
    bool multiple_ = false;
    Mode mode_ = Mode::Main;
};

}  // namespace plandrix::engine::cmd::modify
