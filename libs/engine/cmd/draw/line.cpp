#include "engine/cmd/draw/line.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "doc/entity_kinds.hpp"
#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace plandrix::engine::draw {

namespace {

using doc::Vec2;

// Points closer than this are the same point.
constexpr double kSamePoint = 1e-12;

constexpr std::string_view kUndo = "Undo";
constexpr std::string_view kClose = "Close";

doc::Line line_between(Vec2 a, Vec2 b) { return doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}; }

bool same_point(Vec2 a, Vec2 b) { return (a - b).length() <= kSamePoint; }

Prompt point_prompt(std::string message) {
    Prompt p(std::move(message), accept_point());
    // The first end may be a tangent or perpendicular still to be resolved.
    p.deferred_snaps = true;
    return p;
}

// The direction of a typed angle once the drawing's ANGBASE and ANGDIR are
// applied: the session records polar entries as typed.
double typed_direction(const Session& session, double typed) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return typed;
    const units::AngleSettings angles = units::AngleSettings::from_document(entry->model->header);
    return angles.angdir ? angles.angbase - typed : angles.angbase + typed;
}

CommandError line_params_error(std::string message) { return CommandError::invalid_params("line", std::move(message)); }

}  // namespace

Prompt LineCommand::prompt(const Session& /*session*/) const {
    if (chain_.points.empty()) {
        if (!chain_.pending) return point_prompt("Specify first point");
        return point_prompt("Specify next point").with_keywords({std::string(kUndo)});
    }
    Prompt p = point_prompt("Specify next point");
    p.base = chain_.points.back();
    if (chain_.points.size() >= 3) return std::move(p).with_keywords({std::string(kClose), std::string(kUndo)});
    return std::move(p).with_keywords({std::string(kUndo)});
}

StepResult LineCommand::step(Session& session, const Input& input) {
    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        if (chain_.pending) return point_after_pending(session, p->point);
        return take_point(session, p->point);
    }
    if (const auto* s = std::get_if<Input::SnappedPoint>(&input.value)) {
        if (s->snap.deferred) return take_deferred(session, *s->snap.deferred);
        // An ordinary snap handed over with its details: a point like any
        // other, recorded as the session records plain points.
        session.lastpoint = s->snap.point;
        if (chain_.pending) return point_after_pending(session, s->snap.point);
        return take_point(session, s->snap.point);
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == kUndo) return undo(session);
        if (k->text == kClose) return close(session);
    }
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Done;
    return std::unexpected(CommandError::plain("Point or option keyword required."));
}

StepResult LineCommand::take_point(Session& session, Vec2 point) {
    // A polar entry only matters right after a pending pick.
    session.last_relative_polar.reset();
    if (chain_.points.empty()) {
        chain_.points.push_back(point);
        return StepOutcome::Continue;
    }
    // A second click on the same spot draws nothing.
    if (same_point(point, chain_.points.back())) return StepOutcome::Continue;
    auto added = session.add_entity(line_between(chain_.points.back(), point));
    if (!added) return std::unexpected(std::move(added.error()));
    chain_.drawn.push_back(*added);
    chain_.points.push_back(point);
    return StepOutcome::Continue;
}

StepResult LineCommand::take_deferred(Session& session, const DeferredSnap& pick) {
    if (chain_.pending) return line_from_deferred_pick(session, chain_, pick);
    if (chain_.points.empty()) {
        chain_.pending = pick;
        return StepOutcome::Continue;
    }
    const auto line = deferred_tangent_perpendicular(chain_.points.back(), pick);
    if (!line) return std::unexpected(CommandError::plain("No tangent or perpendicular from the last point."));
    const StepResult taken = take_point(session, line->second);
    if (taken) session.lastpoint = line->second;
    return taken;
}

StepResult LineCommand::point_after_pending(Session& session, Vec2 point) {
    // The polar record describes this very point; it is read once.
    const std::optional<RelativePolar> polar = std::exchange(session.last_relative_polar, std::nullopt);
    const DeferredSnap& pending = *chain_.pending;
    const bool circular = std::holds_alternative<DeferredSnap::Circle>(pending.shape) ||
                          std::holds_alternative<DeferredSnap::Arc>(pending.shape);
    // A typed length and angle after a tangent pick: the line runs at that
    // angle from where a line of that direction touches the curve. (After a
    // perpendicular pick the typed point itself is the far end.)
    if (polar && circular && pending.mode == kDeferredTangent && std::abs(polar->distance) > kSamePoint) {
        const double direction = typed_direction(session, polar->angle);
        if (const std::optional<Vec2> touch = tangent_point_for_direction(pending, direction, pending.pick)) {
            const Vec2 end = *touch + Vec2{std::cos(direction), std::sin(direction)} * polar->distance;
            auto added = session.add_entity(line_between(*touch, end));
            if (!added) return std::unexpected(std::move(added.error()));
            chain_.drawn.push_back(*added);
            chain_.points = {*touch, end};
            chain_.pending.reset();
            session.lastpoint = end;
            return StepOutcome::Continue;
        }
    }
    return line_from_deferred_pick(session, chain_, point);
}

StepResult LineCommand::undo(Session& session) {
    if (chain_.pending) {
        chain_.pending.reset();
        return StepOutcome::Continue;
    }
    if (!chain_.drawn.empty()) {
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        doc::make_mut(entry->model).remove_entity(chain_.drawn.back());
        chain_.drawn.pop_back();
    }
    if (!chain_.points.empty()) chain_.points.pop_back();
    return StepOutcome::Continue;
}

StepResult LineCommand::close(Session& session) {
    // A chain that already ends on its first point (or has only that point)
    // needs no closing Line: it would have no length.
    if (!chain_.points.empty() && !same_point(chain_.points.back(), chain_.points.front())) {
        auto added = session.add_entity(line_between(chain_.points.back(), chain_.points.front()));
        if (!added) return std::unexpected(std::move(added.error()));
    }
    return StepOutcome::Done;
}

std::vector<doc::EntityKind> LineCommand::preview(const Session& session, Vec2 cursor) const {
    if (chain_.pending) {
        LineEnd other = cursor;
        if (std::optional<DeferredSnap> snapped = cursor_deferred_snap(session)) other = *snapped;
        const auto line = deferred_tangent_perpendicular(*chain_.pending, other);
        if (!line) return {};
        return {line_between(line->first, line->second)};
    }
    if (chain_.points.empty()) return {};
    return {line_between(chain_.points.back(), cursor)};
}

StepResult line_from_deferred_pick(Session& session, LineChain& chain, const LineEnd& next) {
    if (!chain.pending) return std::unexpected(CommandError::plain("Point or option keyword required."));
    const auto line = deferred_tangent_perpendicular(*chain.pending, next);
    if (!line) {
        return std::unexpected(CommandError::plain(chain.pending->mode == kDeferredTangent
                                                       ? "No tangent line through that point; pick another point."
                                                       : "No perpendicular line through that point; pick another point."));
    }
    auto added = session.add_entity(line_between(line->first, line->second));
    if (!added) return std::unexpected(std::move(added.error()));
    chain.drawn.push_back(*added);
    chain.points = {line->first, line->second};
    chain.pending.reset();
    session.lastpoint = line->second;
    return StepOutcome::Continue;
}

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_line_command(Session& /*session*/) {
    return std::make_unique<LineCommand>();
}

std::expected<nlohmann::json, CommandError> line_run(Session& session, const nlohmann::json& params) {
    const std::optional<std::vector<Vec2>> given = points_param_by_key(params, "points");
    if (!given) return std::unexpected(line_params_error("`points` [[x,y],...] (2 or more) is required"));
    if (given->size() < 2) return std::unexpected(line_params_error("need at least 2 points"));
    const std::vector<Vec2> points = dedup_points(*given);
    if (points.size() < 2) return std::unexpected(line_params_error("need at least 2 different points"));

    nlohmann::json handles = nlohmann::json::array();
    auto add = [&](Vec2 a, Vec2 b) -> std::expected<void, CommandError> {
        auto added = session.add_entity(line_between(a, b));
        if (!added) return std::unexpected(std::move(added.error()));
        handles.push_back(added->to_hex());
        return {};
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (auto ok = add(points[i - 1], points[i]); !ok) return std::unexpected(std::move(ok.error()));
    }
    if (bool_param(params, "closed", false) && points.size() > 2 && !same_point(points.back(), points.front())) {
        if (auto ok = add(points.back(), points.front()); !ok) return std::unexpected(std::move(ok.error()));
    }
    return nlohmann::json{{"handles", std::move(handles)}};
}

}  // namespace plandrix::engine::draw
