#include "engine/cmd/draw/circle.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "doc/entity_kinds.hpp"
#include "doc/header.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/tangent_circle.hpp"
#include "engine/units.hpp"
#include "geom/circle.hpp"

namespace plandrix::engine::draw {

namespace {

using doc::Vec2;

constexpr std::string_view kCommand = "circle";
constexpr std::string_view kNotPositive = "Value must be positive and nonzero.";

doc::Circle circle_entity(Vec2 center, double radius) {
    return doc::Circle{{center.x, center.y, 0.0}, std::abs(radius)};
}

CommandError invalid(std::string message) {
    return CommandError::invalid_params(std::string(kCommand), std::move(message));
}

// A point under `key`: none when absent or null, the point when it reads as
// one, else an error naming the key: a malformed point never lets the run
// fall through to another form.
std::expected<std::optional<Vec2>, CommandError> optional_point(const nlohmann::json& params, std::string_view key) {
    const nlohmann::json* value = param_value(params, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (std::optional<Vec2> p = parse_point_value(*value)) return p;
    return std::unexpected(invalid(fmt::format("`{}` must be a point [x, y]", key)));
}

}  // namespace

double circle_radius_default(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return 0.0;
    return entry->model->header.get_f64("CIRCLERAD", 0.0);
}

Prompt circle_radius_prompt(const Session& session, std::string message, Vec2 base) {
    Prompt p(std::move(message), accept_point_or_value());
    p.base = base;
    p.input_hint = true;
    const double r = circle_radius_default(session);
    if (r > 0.0) p.default_value = units::format_number(r, 4);
    return p;
}

std::expected<void, CommandError> add_circle_remembering_radius(Session& session, Vec2 center, double radius) {
    auto added = session.add_entity(circle_entity(center, radius));
    if (!added) return std::unexpected(added.error());
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    doc::make_mut(entry->model).header.set("CIRCLERAD", doc::HeaderValue::Real{std::abs(radius)});
    return {};
}

// --- The typed command ----------------------------------------------------------

Prompt CircleCommand::prompt(const Session& session) const {
    if (tangent_) return tangent_->prompt(session);
    switch (mode_) {
        case CircleMode::Center:
        case CircleMode::Tangent:
            if (points_.empty()) {
                return Prompt("Specify center point for circle", accept_point())
                    .with_keywords({"3P", "2P", "Ttr (tan tan radius)"});
            }
            if (diameter_) {
                Prompt p("Specify diameter of circle", accept_point_or_value());
                p.base = points_.front();
                p.input_hint = true;
                return p;
            }
            return circle_radius_prompt(session, "Specify radius of circle", points_.front())
                .with_keywords({"Diameter"});
        case CircleMode::ThreePoint: {
            static constexpr const char* kMessages[3] = {"Specify first point on circle",
                                                         "Specify second point on circle",
                                                         "Specify third point on circle"};
            Prompt p(points_.size() < 3 ? kMessages[points_.size()] : "", accept_point());
            if (!points_.empty()) p.base = points_.back();
            return p;
        }
        case CircleMode::TwoPoint: {
            if (points_.empty()) return Prompt("Specify first end point of circle's diameter", accept_point());
            Prompt p("Specify second end point of circle's diameter", accept_point());
            p.base = points_.back();
            return p;
        }
    }
    return Prompt();
}

StepResult CircleCommand::step(Session& session, const Input& input) {
    if (tangent_) return tangent_->step(session, input);
    if (const auto* p = std::get_if<Input::Point>(&input.value)) return take_point(session, p->point);
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == "3P") {
            mode_ = CircleMode::ThreePoint;
        } else if (k->text == "2P") {
            mode_ = CircleMode::TwoPoint;
        } else if (k->text == "Diameter") {
            diameter_ = true;
        } else {
            mode_ = CircleMode::Tangent;
            tangent_ = std::make_unique<TangentCircleCommand>(TangentCircleCommand::Mode::Ttr);
        }
        return StepOutcome::Continue;
    }
    if (const auto* t = std::get_if<Input::Text>(&input.value)) return take_text(session, t->text);
    if (std::holds_alternative<Input::Enter>(input.value)) return take_enter(session);
    return StepOutcome::Continue;
}

StepResult CircleCommand::take_point(Session& session, Vec2 p) {
    if (mode_ == CircleMode::Center && !points_.empty() && (p - points_.front()).length() <= 1e-12) {
        return std::unexpected(CommandError::plain(std::string(kNotPositive)));
    }

    std::optional<geom::Circle> circle;
    if (mode_ == CircleMode::TwoPoint && points_.size() == 1) {
        circle = geom::circle_from_diameter(points_[0], p);
    } else if (mode_ == CircleMode::ThreePoint && points_.size() == 2) {
        circle = geom::circle_through_3_points(points_[0], points_[1], p);
        // Collinear or unusable points: the third point is asked for again.
        if (!circle) return std::unexpected(CommandError::plain("Circle does not exist."));
    } else if (mode_ == CircleMode::Center && points_.size() == 1) {
        const double d = (p - points_[0]).length();
        circle = geom::Circle{points_[0], diameter_ ? d * 0.5 : d};
    } else {
        points_.push_back(p);
        return StepOutcome::Continue;
    }

    // A failed add leaves the points as they were, so the same prompt asks
    // for the point again instead of waiting for nothing.
    auto added = add_circle_remembering_radius(session, circle->center, circle->radius);
    if (!added) return std::unexpected(added.error());
    points_.push_back(p);
    return StepOutcome::Done;
}

StepResult CircleCommand::take_text(Session& session, std::string_view text) {
    if (mode_ != CircleMode::Center) return std::unexpected(CommandError::plain("Invalid point."));
    if (points_.empty()) return std::unexpected(CommandError::plain("Point or option keyword required."));
    if (points_.size() > 1) return std::unexpected(CommandError::plain("Invalid point."));
    const std::optional<double> d = units::parse_distance(text);
    if (!d) return std::unexpected(CommandError::plain("Requires numeric distance or second point."));
    const double v = diameter_ ? *d * 0.5 : *d;
    if (!(v > 0.0)) return std::unexpected(CommandError::plain(std::string(kNotPositive)));
    auto added = add_circle_remembering_radius(session, points_[0], v);
    if (!added) return std::unexpected(added.error());
    return StepOutcome::Done;
}

StepResult CircleCommand::take_enter(Session& session) {
    if (mode_ != CircleMode::Center || points_.size() != 1) return StepOutcome::Cancelled;
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    // The remembered radius is a radius even at the diameter prompt.
    const double r = circle_radius_default(session);
    if (!(r > 0.0)) return StepOutcome::Continue;
    auto added = add_circle_remembering_radius(session, points_[0], r);
    if (!added) return std::unexpected(added.error());
    return StepOutcome::Done;
}

std::vector<doc::EntityKind> CircleCommand::preview(const Session& session, Vec2 cursor) const {
    if (tangent_) return tangent_->preview(session, cursor);
    if (points_.size() == 1) {
        const Vec2 a = points_[0];
        if (mode_ == CircleMode::Center) {
            const double d = (cursor - a).length();
            return {circle_entity(a, diameter_ ? d * 0.5 : d), doc::Line{{a.x, a.y, 0.0}, {cursor.x, cursor.y, 0.0}}};
        }
        if (mode_ == CircleMode::ThreePoint || mode_ == CircleMode::TwoPoint) {
            const geom::Circle c = geom::circle_from_diameter(a, cursor);
            return {circle_entity(c.center, c.radius)};
        }
    }
    if (points_.size() == 2 && mode_ == CircleMode::ThreePoint) {
        if (auto c = geom::circle_through_3_points(points_[0], points_[1], cursor)) {
            return {circle_entity(c->center, c->radius)};
        }
    }
    return {};
}

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_circle_command(Session& /*session*/) {
    return std::make_unique<CircleCommand>();
}

// --- The JSON run ------------------------------------------------------------------

std::expected<nlohmann::json, CommandError> circle_run(Session& session, const nlohmann::json& params) {
    constexpr std::string_view kGive = "give {center, radius} or {p1, p2[, p3]}";
    if (!params.is_object() || params.empty()) return std::unexpected(invalid(std::string(kGive)));

    Vec2 center;
    double r = 0.0;
    auto given_center = optional_point(params, "center");
    if (!given_center) return std::unexpected(given_center.error());
    if (*given_center) {
        // The centre form wins over the point forms.
        center = **given_center;
        auto radius = positive_f64_param(kCommand, params, "radius", false);
        if (!radius) return std::unexpected(radius.error());
        if (*radius) {
            r = std::abs(**radius);
        } else {
            auto diameter = positive_f64_param(kCommand, params, "diameter", false);
            if (!diameter) return std::unexpected(diameter.error());
            if (!*diameter) return std::unexpected(invalid("`radius` or `diameter` is required"));
            r = std::abs(**diameter * 0.5);
        }
    } else {
        auto p1 = optional_point(params, "p1");
        if (!p1) return std::unexpected(p1.error());
        auto p2 = optional_point(params, "p2");
        if (!p2) return std::unexpected(p2.error());
        auto p3 = optional_point(params, "p3");
        if (!p3) return std::unexpected(p3.error());
        if (!*p1 || !*p2) return std::unexpected(invalid(std::string(kGive)));
        if (*p3) {
            const std::optional<geom::Circle> c = geom::circle_through_3_points(**p1, **p2, **p3);
            if (!c) return std::unexpected(invalid("points are collinear"));
            center = c->center;
            r = c->radius;
        } else {
            const geom::Circle c = geom::circle_from_diameter(**p1, **p2);
            center = c.center;
            r = c.radius;
        }
    }
    if (!(r > 1e-12) || std::isinf(r)) return std::unexpected(invalid("radius must be positive"));

    auto added = session.add_entity(circle_entity(center, r));
    if (!added) return std::unexpected(added.error());
    return handle_json(*added);
}

}  // namespace plandrix::engine::draw
