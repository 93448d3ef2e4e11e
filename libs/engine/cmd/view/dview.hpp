#pragma once

// DVIEW: twisting, panning and zooming the view of the Model tab or of the
// active floating viewport, with an undo of its own inside the command.
// Inside a floating viewport the whole command is one undoable edit of the
// viewport, labelled "DView"; in the Model tab it changes views only.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/select_objects.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"

namespace plandrix::engine::cmd::view {

// The refusal of DVIEW and of a view twist in a layout's paper space.
inline constexpr std::string_view kNotInPaperSpace = "This command is not available in Paper space.";

// The document's model and selection as they were before a view edit.
struct DviewSnapshot {
    doc::Shared<doc::Document> model;
    std::vector<doc::Handle> selection;
};

// Which view a DVIEW change goes to.
struct DviewTarget {
    enum class Kind : std::uint8_t {
        // The active viewport when there is one, else the model view; refused
        // in paper space.
        Decide,
        Model,
        Viewport,
    };
    Kind kind = Kind::Decide;
    // The viewport's handle for `Viewport`.
    doc::Handle viewport{};
};

// The target of a view change now: the active viewport, else the model
// view; "This command is not available in Paper space." in a layout's paper
// space; no active document without a drawing.
std::expected<DviewTarget, CommandError> decide_dview_target(const Session& session);

// The current document's model and selection.
std::optional<DviewSnapshot> take_dview_snapshot(const Session& session);

// Records one undo step "DView" holding the snapshot when the current
// document's model changed since it (never while LISP runs), and raises the
// view revision.
std::expected<void, CommandError> dview_record_undo(Session& session, const DviewSnapshot& snapshot,
                                                    doc::Handle viewport);

// Applies a view chosen by DVIEW: its twist reduced into [0, 2π) goes to
// the viewport first (for a viewport target), then the view is stored with
// the view history. A refused view puts the model back and fails with "The
// view is too large to show."
std::expected<void, CommandError> dview_apply_view(Session& session, DviewTarget target, const View& view);

// {twist: degrees}: sets the view twist of the active viewport (one undo
// step "DView") or of the model view; answers {"twist": degrees}.
std::expected<nlohmann::json, CommandError> dview(Session& session, const nlohmann::json& params);

// The state of the typed DVIEW.
struct DviewState {
    enum class Step : std::uint8_t { SelectObjects, Options, Twist, PanBase, PanSecond, Zoom };
    Step step = Step::SelectObjects;
    // Undecided until the start hook runs.
    std::optional<DviewTarget> target;
    SelectObjects selection;
    // The objects shown while the view changes.
    std::vector<doc::Handle> picked;
    // No objects were picked: a figure is shown in a square instead.
    bool figure = false;
    doc::Vec2 figure_corner;
    double figure_size = 0.0;
    doc::Vec2 pan_base;
    // DVIEW's own earlier views, newest last, for its Undo option.
    std::vector<View> earlier;
    // Taken by the start hook; taken out by the ending.
    std::optional<DviewSnapshot> snapshot;
};

// Keeps the picked objects to preview; with none, places the figure: a
// square of side half the current view height centred on the view.
// Empties the document's selection and moves on to the options.
std::expected<void, CommandError> dview_take_selection(DviewState& state, Session& session,
                                                       std::vector<doc::Handle> handles);

// Ends DVIEW: for a viewport target its undo step, then a redraw.
std::expected<void, CommandError> dview_finish(DviewState& state, Session& session);

class DviewCommand : public InteractiveCommand {
public:
    std::string_view name() const override { return "DVIEW"; }
    StepResult start(Session& session) override;
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    void cancel(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;
    std::vector<doc::Entity> preview_extra(const Session& session, doc::Vec2 cursor) const override;

    const DviewState& state() const { return state_; }

private:
    StepResult options(Session& session, const Input& input);
    // Applies a view and returns to the options, keeping the view it
    // replaces for Undo.
    StepResult change_view(Session& session, const View& view);

    DviewState state_;
};

// Creates the typed DVIEW: no active document without a drawing; refused in
// paper space without an active viewport.
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> dview_factory(Session& session);

}  // namespace plandrix::engine::cmd::view
