#pragma once

// CIRCLE: one Circle entity. Typed, from a centre and a radius or diameter,
// three points on it (3P), the ends of a diameter (2P), or two tangent
// objects and a radius (Ttr, handed to the tangent circle command); the
// radius of every circle made this way is remembered in the drawing's
// CIRCLERAD and offered next time. Over JSON, from {center, radius},
// {center, diameter}, {p1, p2} or {p1, p2, p3}, leaving CIRCLERAD alone.

#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::draw {

enum class CircleMode : std::uint8_t { Center, ThreePoint, TwoPoint, Tangent };

class CircleCommand final : public InteractiveCommand {
public:
    std::string_view name() const override { return "CIRCLE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    CircleMode mode() const { return mode_; }
    const std::vector<doc::Vec2>& points() const { return points_; }
    bool diameter() const { return diameter_; }

private:
    StepResult take_point(Session& session, doc::Vec2 p);
    StepResult take_text(Session& session, std::string_view text);
    StepResult take_enter(Session& session);

    // The points taken so far, in input order.
    std::vector<doc::Vec2> points_;
    // The tangent circle command once Ttr was chosen; it then answers every
    // prompt, step and preview.
    std::unique_ptr<InteractiveCommand> tangent_;
    // The distance taken is a diameter.
    bool diameter_ = false;
    CircleMode mode_ = CircleMode::Center;
};

// The "circle" row's factory: the centre-and-radius form, no points.
std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_circle_command(Session& session);

// {center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3} -> {"handle"}.
std::expected<nlohmann::json, CommandError> circle_run(Session& session, const nlohmann::json& params);

// CIRCLERAD of the current drawing as a real (integers converted, text read
// as a number); 0 when missing, unreadable, not finite or without a drawing.
double circle_radius_default(const Session& session);

// A radius or diameter prompt about `base`, offering CIRCLERAD with four
// decimals as its default while it is above 0.
Prompt circle_radius_prompt(const Session& session, std::string message, doc::Vec2 base);

// Adds the Circle {center, |radius|} and then sets CIRCLERAD to |radius|.
std::expected<void, CommandError> add_circle_remembering_radius(Session& session, doc::Vec2 center, double radius);

}  // namespace plandrix::engine::draw
