#pragma once

// ELLIPSE: one Ellipse entity, whole or as an elliptical arc. Typed, the user
// gives the major axis (both ends, or the centre and one end), then the other
// axis as a distance or a point, or a rotation about the major axis; with Arc
// the ellipse is then cut by a start and an end angle (or parameter, or an
// included angle). While isometric drafting is on, Isocircle hands the input
// to the isometric circle. Over JSON it draws from {center, major, ratio,
// start?, end?} or hands {isocircle: …} to the isometric circle run.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"
#include "engine/cmd/settings/iso.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::draw {

// An ellipse before it is cut: centre, major half-axis vector and minor over
// major, in (0, 1].
struct EllipseShape {
    doc::Vec2 center;
    doc::Vec2 major;
    double ratio = 1.0;
    friend bool operator==(const EllipseShape&, const EllipseShape&) = default;
};

// What the typed ELLIPSE has collected.
struct EllipseState {
    // The ellipse of the arc phase, once its shape is complete and an arc
    // is wanted.
    std::optional<EllipseShape> ellipse;
    // The arc's start parameter, once given.
    std::optional<double> start;
    // Present after the keyword Isocircle.
    std::optional<cmd::settings::iso::IsoCircle> isocircle;
    // The axis points (two are used).
    std::vector<doc::Vec2> points;
    // The first point is the centre (keyword Center).
    bool center_first = false;
    // An elliptical arc is wanted.
    bool arc = false;
    // The other axis is given as a rotation about the major axis.
    bool rotation = false;
    // The arc's ends are parameters rather than angles.
    bool parameter = false;
    // The end is given as an included angle.
    bool included = false;
};

// The centre and major half-axis of the two axis points; none before two.
std::optional<std::pair<doc::Vec2, doc::Vec2>> ellipse_axis(const EllipseState& state);
// The shape whose other axis reaches `q`; when that axis is the longer one
// it becomes the major axis. None for a zero axis or a ratio of 1e-9 or less.
std::optional<EllipseShape> ellipse_from_other_axis_point(const EllipseState& state, doc::Vec2 q);
// The shape of a circle about the major axis turned by `theta` out of the
// plane: ratio |cos θ|; none within 0.6° of a right angle.
std::optional<EllipseShape> ellipse_from_rotation(const EllipseState& state, double theta);

class EllipseCommand final : public InteractiveCommand {
public:
    // `arc` starts with an elliptical arc wanted (the ellipse.arc entry).
    explicit EllipseCommand(bool arc = false) { state_.arc = arc; }

    std::string_view name() const override { return "ELLIPSE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    const EllipseState& state() const { return state_; }

private:
    StepResult arc_step(Session& session, const Input& input);
    StepResult included_step(Session& session, const Input& input);
    StepResult isocircle_step(Session& session, const Input& input);
    StepResult axis_step(Session& session, const Input& input);
    // Begins the arc phase, or adds the whole ellipse.
    StepResult finish_ellipse(Session& session, const EllipseShape& shape);

    EllipseState state_;
};

// The "ellipse" row's factory.
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_ellipse_command(Session& session);

// {center, major, ratio, start?, end?} | {isocircle: …} -> {"handle"} (and
// "plane" for the isometric form).
std::expected<nlohmann::json, CommandError> ellipse_run(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::draw
