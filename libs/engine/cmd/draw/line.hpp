#pragma once

// LINE: a chain of independent two-point Lines, drawn segment by segment
// while the command runs, or from a list of points in one JSON call.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"
#include "engine/snap_deferred.hpp"

namespace plandrix::engine::draw {

// What LINE holds while it runs.
struct LineChain {
    // A deferred tangent or perpendicular pick taken before any point.
    std::optional<DeferredSnap> pending;
    // The chain's points; the last is where the next segment starts.
    std::vector<doc::Vec2> points;
    // The Lines added so far, in order.
    std::vector<doc::Handle> drawn;
};

class LineCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "LINE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    const LineChain& chain() const { return chain_; }

private:
    StepResult take_point(Session& session, doc::Vec2 point);
    StepResult take_deferred(Session& session, const DeferredSnap& pick);
    StepResult point_after_pending(Session& session, doc::Vec2 point);
    StepResult undo(Session& session);
    StepResult close(Session& session);

    LineChain chain_;
};

// Resolves the chain's pending deferred pick against the next end (a point
// or a second deferred pick) and draws that Line: the chain's points become
// its two ends, LASTPOINT its second end, and the pending pick is dropped.
// Fails, changing nothing, when no tangent or perpendicular line exists.
StepResult line_from_deferred_pick(Session& session, LineChain& chain, const LineEnd& next);

// The "line" row's factory.
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_line_command(Session& session);

// {points, closed?} -> {"handles": [...]}.
std::expected<nlohmann::json, CommandError> line_run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::draw
