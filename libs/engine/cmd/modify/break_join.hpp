#pragma once

// BREAK and BREAKATPOINT: removing the part of a line, circle, arc or light
// polyline between two points, or splitting it at one point. JOIN: chaining
// objects that meet end to end into one light polyline.

#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "geom/segment.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify::break_join {

// The pieces left of the geometry once the part between p1 and p2 is gone.
std::expected<std::vector<doc::EntityKind>, CommandError> break_pieces(const doc::EntityKind& kind, doc::Vec2 p1,
                                                                       doc::Vec2 p2);

// Breaks the object; answers its handle then the new pieces' (empty when
// nothing is left).
std::expected<std::vector<doc::Handle>, CommandError> break_object(Session& session, doc::Handle handle, doc::Vec2 p1,
                                                                   doc::Vec2 p2);

// The open splines an object gives for joining into a spline: a line, an
// arc, an elliptical arc, each segment of an open light polyline, or an open
// spline clamped; nothing for other kinds, closed or full curves.
std::vector<geom::Spline> curves_to_splines(const doc::EntityKind& kind);

// Whether two ellipses lie on one curve, and then the parameter shift from
// the second to the first.
std::optional<double> same_ellipse_shift(const doc::Ellipse& first, const doc::Ellipse& second);

// Joins into one spline (or, for arcs of one ellipse, one elliptical arc)
// when a spline or an ellipse is among the objects; none when it does not
// apply. The first object keeps the result; the others joined are erased.
std::expected<std::optional<doc::Handle>, CommandError> join_into_spline(Session& session,
                                                                         const std::vector<doc::Handle>& handles);

// Chains the lines, arcs and open light polylines of one space end to end
// into one new light polyline in that space; answers its handle.
std::expected<doc::Handle, CommandError> join_objects(Session& session, const std::vector<doc::Handle>& handles);

// The segments in chain order: the first, then repeatedly the first
// remaining segment (in pool order) with an end within 1e-6 of either end of
// the chain, turned to run along it. `used` gets the pool indices taken.
std::vector<geom::Segment> chain_segments(const std::vector<geom::Segment>& pool, std::vector<std::size_t>& used);

std::expected<nlohmann::json, CommandError> run_join(Session& session, const nlohmann::json& params);

// The typed BREAK: pick the object (the pick is the first break point
// unless "First point" gives another), then the second break point.
class BreakCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "BREAK"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

private:
    std::optional<doc::Handle> handle_;
    doc::Vec2 first_;
    bool first_pending_ = false;
};

std::expected<nlohmann::json, CommandError> run_break(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_breakatpoint(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify::break_join
