#pragma once

// The typed TRIM and EXTEND: pick objects one after another on the main
// prompt, each trimmed at the cutting edges or extended to the boundary
// edges at once; choose the edges, draw a fence or a crossing rectangle,
// erase objects (TRIM), set the trim mode, projection and edge mode, and undo
// the command's own changes without touching the drawing's undo history.

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::trimextend {

class TrimExtendCommand final : public InteractiveCommand {
public:
    struct Main {};
    struct SelectEdges {
        std::vector<doc::Handle> gathered;
    };
    struct Fence {
        std::vector<doc::Vec2> points;
    };
    struct Crossing {
        std::optional<doc::Vec2> first;
    };
    struct Mode {};
    struct Projection {};
    struct EdgeMode {};
    struct Erase {
        std::vector<doc::Handle> gathered;
    };
    using State = std::variant<Main, SelectEdges, Fence, Crossing, Mode, Projection, EdgeMode, Erase>;

    explicit TrimExtendCommand(bool extend) : extend_(extend) {}

    std::string_view name() const override { return extend_ ? "EXTEND" : "TRIM"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    const State& state() const { return state_; }
    const std::optional<std::vector<doc::Handle>>& edges() const { return edges_; }

private:
    void begin_edge_selection(Session& session);
    // Runs one change of the drawing and keeps the model as it was before
    // it when the change went through; a failure goes to the history.
    template <class F>
    void apply(Session& session, F&& change);
    StepResult step_main(Session& session, const Input& input);
    StepResult step_gather(Session& session, const Input& input);
    StepResult step_fence_or_crossing(Session& session, const Input& input);
    StepResult step_option(Session& session, const Input& input);
    StepResult undo(Session& session);

    State state_ = Main{};
    // Each the model as it was before one change this command made.
    std::vector<doc::Shared<doc::Document>> snapshots_;
    // Absent: every shown object of the current space is an edge.
    std::optional<std::vector<doc::Handle>> edges_;
    bool extend_ = false;
};

}  // namespace plandrix::engine::cmd::trimextend
