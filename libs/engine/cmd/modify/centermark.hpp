#pragma once

// Centre marks of circles and arcs and centre lines between two lines:
// ordinary lines on the CENTER linetype. The runs over JSON and the
// pick-by-pick CENTERMARK and CENTERLINE commands share the geometry.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine::cmd::modify::centermark {

// How far the lines reach past the curve or the line ends: CENTEREXE when
// it reads as a finite number, else 0.12 (3.5 in a metric drawing).
double center_mark_extension(const Session& session);

// Adds a line on the CENTER linetype, adding that linetype first when the
// drawing lacks it.
std::expected<doc::Handle, CommandError> add_center_line(Session& session, doc::Vec2 p1, doc::Vec2 p2);

// The two lines of a circle's or arc's centre mark, horizontal first.
std::expected<std::vector<std::string>, CommandError> centermark_for_arc(Session& session, doc::Handle handle);

// The centre line midway between two lines.
std::expected<doc::Handle, CommandError> centerline_from_lines(Session& session, doc::Handle first,
                                                               doc::Handle second);

// {handle | handles} → {"handles": [...]}; {h1, h2} → {"handle": H}.
std::expected<nlohmann::json, CommandError> centermark_run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> centerline_run(Session& session, const nlohmann::json& params);

// CENTERMARK (mode set) marks every circle or arc picked until Enter;
// CENTERLINE takes two lines.
class CenterMarkCommand final : public InteractiveCommand {
public:
    explicit CenterMarkCommand(bool mark) : mark_(mark) {}
    std::string_view name() const override { return mark_ ? "CENTERMARK" : "CENTERLINE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;

private:
    std::optional<doc::Handle> first_line_;
    bool mark_ = true;
};

// The centermark and centerline rows.
CommandList commands();

}  // namespace plandrix::engine::cmd::modify::centermark
