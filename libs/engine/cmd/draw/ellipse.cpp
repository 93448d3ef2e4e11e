#include "engine/cmd/draw/ellipse.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <variant>

#include "doc/entity_kinds.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"
#include "geom/ellipse.hpp"

namespace plandrix::engine::draw {

namespace {

using geom::kDegree;

using doc::Vec2;
using geom::normalize_angle;

// cos 89.4°: flatter rotations leave no visible ellipse.
constexpr double kMinRotationRatio = 0.010471784116245646;

double direction_of(Vec2 v) { return normalize_angle(std::atan2(v.y, v.x)); }

geom::Ellipse as_geom(const EllipseShape& shape, double start = 0.0, double end = geom::kTwoPi) {
    return geom::Ellipse{shape.center, shape.major, shape.ratio, start, end};
}

doc::Ellipse as_entity(const geom::Ellipse& e) {
    return doc::Ellipse{{e.center.x, e.center.y, 0.0}, {e.major.x, e.major.y, 0.0}, e.ratio, e.start, e.end};
}

// The ellipse parameter whose point lies in direction `d` from the centre.
double parameter_of_direction(const EllipseShape& shape, Vec2 d) {
    return geom::ellipse_angle_of_point(as_geom(shape), shape.center + d);
}

// The angular unit kind of the current drawing; decimal degrees without one.
std::int64_t angle_unit(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return 0;
    return units::AngleSettings::from_document(entry->model->header).aunits;
}

std::optional<double> typed_angle(const Session& session, std::string_view text) {
    const std::optional<units::ParsedAngle> a = units::parse_angle(text, angle_unit(session));
    if (!a) return std::nullopt;
    return a->radians;
}

// The shape a point gives once both axis points are known: the rotation of
// its direction from the centre, or the other axis reaching it.
std::optional<EllipseShape> shape_through_point(const EllipseState& state, Vec2 p) {
    const auto axis = ellipse_axis(state);
    if (!axis) return std::nullopt;
    if (state.rotation) return ellipse_from_rotation(state, direction_of(p - axis->first));
    return ellipse_from_other_axis_point(state, p);
}

Prompt prompt_at(std::string message, PromptAccept accept, std::optional<Vec2> base) {
    Prompt p(std::move(message), accept);
    p.base = base;
    return p;
}

}  // namespace

std::optional<std::pair<Vec2, Vec2>> ellipse_axis(const EllipseState& state) {
    if (state.points.size() < 2) return std::nullopt;
    const Vec2 p0 = state.points[0];
    const Vec2 p1 = state.points[1];
    if (state.center_first) return std::pair{p0, p1 - p0};
    const Vec2 center = geom::midpoint(p0, p1);
    return std::pair{center, p0 - center};
}

std::optional<EllipseShape> ellipse_from_other_axis_point(const EllipseState& state, Vec2 q) {
    const auto axis = ellipse_axis(state);
    if (!axis) return std::nullopt;
    auto [center, major] = *axis;
    const double a = major.length();
    if (!(a >= 1e-12)) return std::nullopt;
    const double b = (q - center).length();
    double ratio = 0.0;
    if (b > a) {
        // The other axis is the longer one: it becomes the major axis.
        major = Vec2{-major.y, major.x} * (b / a);
        ratio = a / b;
    } else {
        ratio = b / a;
    }
    if (!(ratio > 1e-9)) return std::nullopt;
    return EllipseShape{center, major, std::min(ratio, 1.0)};
}

std::optional<EllipseShape> ellipse_from_rotation(const EllipseState& state, double theta) {
    const auto axis = ellipse_axis(state);
    if (!axis) return std::nullopt;
    const auto [center, major] = *axis;
    if (!(major.length() >= 1e-12)) return std::nullopt;
    const double ratio = std::abs(std::cos(theta));
    if (!(ratio >= kMinRotationRatio)) return std::nullopt;
    return EllipseShape{center, major, std::min(ratio, 1.0)};
}

Prompt EllipseCommand::prompt(const Session& session) const {
    const EllipseState& s = state_;
    if (s.ellipse) {
        const Vec2 c = s.ellipse->center;
        if (s.included) {
            return prompt_at("Specify included angle for arc", accept_point_or_value(), c).with_default("180");
        }
        if (!s.start) {
            if (!s.parameter) {
                return prompt_at("Specify start angle", accept_point_or_value(), c).with_keywords({"Parameter"});
            }
            return prompt_at("Specify start parameter", accept_point_or_value(), c).with_keywords({"Angle"});
        }
        if (!s.parameter) {
            return prompt_at("Specify end angle", accept_point_or_value(), c)
                .with_keywords({"Parameter", "Included angle"});
        }
        return prompt_at("Specify end parameter", accept_point_or_value(), c).with_keywords({"Angle"});
    }
    if (s.isocircle) return cmd::settings::iso::isocircle_prompt(*s.isocircle);
    if (s.points.empty()) {
        if (s.center_first) return Prompt("Specify center of ellipse", accept_point());
        std::vector<std::string> keywords = {"Arc", "Center"};
        if (session.settings.isodraft) keywords.emplace_back("Isocircle");
        return Prompt("Specify axis endpoint of ellipse", accept_point()).with_keywords(std::move(keywords));
    }
    if (s.points.size() == 1) {
        return prompt_at(s.center_first ? "Specify endpoint of axis" : "Specify other endpoint of axis",
                         accept_point(), s.points[0]);
    }
    const std::optional<Vec2> base = [&]() -> std::optional<Vec2> {
        if (auto axis = ellipse_axis(s)) return axis->first;
        return std::nullopt;
    }();
    if (s.rotation) return prompt_at("Specify rotation around major axis", accept_point_or_value(), base);
    return prompt_at("Specify distance to other axis", accept_point_or_value(), base).with_keywords({"Rotation"});
}

StepResult EllipseCommand::step(Session& session, const Input& input) {
    if (state_.ellipse) return state_.included ? included_step(session, input) : arc_step(session, input);
    if (state_.isocircle) return isocircle_step(session, input);
    return axis_step(session, input);
}

StepResult EllipseCommand::arc_step(Session& session, const Input& input) {
    EllipseState& s = state_;
    const EllipseShape& e = *s.ellipse;
    std::optional<double> v;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        const Vec2 d = p->point - e.center;
        v = s.parameter ? normalize_angle(direction_of(d) - direction_of(e.major)) : parameter_of_direction(e, d);
    } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::optional<double> angle = typed_angle(session, t->text);
        if (!angle) return std::unexpected(CommandError::plain("Requires an angle."));
        if (s.parameter) {
            v = normalize_angle(*angle);
        } else {
            const double phi = direction_of(e.major) + *angle;
            v = parameter_of_direction(e, Vec2{std::cos(phi), std::sin(phi)});
        }
    } else if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == "Angle") {
            s.parameter = false;
        } else if (k->text == "Parameter") {
            s.parameter = true;
        } else if (k->text == "Included angle" && s.start && !s.parameter) {
            s.included = true;
        }
        return StepOutcome::Continue;
    }
    if (!v) return StepOutcome::Continue;
    if (!s.start) {
        s.start = *v;
        return StepOutcome::Continue;
    }
    auto added = session.add_entity(as_entity(as_geom(e, *s.start, *v)));
    if (!added) return std::unexpected(added.error());
    return StepOutcome::Done;
}

StepResult EllipseCommand::included_step(Session& session, const Input& input) {
    const EllipseShape& e = *state_.ellipse;
    double included = 0.0;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        included = direction_of(p->point - e.center);
    } else if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::optional<double> angle = typed_angle(session, t->text);
        if (!angle) return std::unexpected(CommandError::plain("Requires an angle."));
        included = *angle;
    } else if (std::holds_alternative<Input::Enter>(input.value)) {
        included = std::numbers::pi;
    } else {
        return StepOutcome::Continue;
    }
    const double s = state_.start.value_or(0.0);
    const Vec2 at_start = as_geom(e).point_at(s);
    const double phi = included + direction_of(at_start - e.center);
    const double end = parameter_of_direction(e, Vec2{std::cos(phi), std::sin(phi)});
    auto added = session.add_entity(as_entity(as_geom(e, s, end)));
    if (!added) return std::unexpected(added.error());
    return StepOutcome::Done;
}

StepResult EllipseCommand::isocircle_step(Session& session, const Input& input) {
    auto answer = state_.isocircle->step(session, input);
    if (!answer) return std::unexpected(answer.error());
    if (!*answer) return StepOutcome::Continue;
    const geom::Ellipse& e = **answer;
    return finish_ellipse(session, EllipseShape{e.center, e.major, e.ratio});
}

StepResult EllipseCommand::axis_step(Session& session, const Input& input) {
    EllipseState& s = state_;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        if (s.points.size() < 2) {
            s.points.push_back(p->point);
            return StepOutcome::Continue;
        }
        const std::optional<EllipseShape> shape = shape_through_point(s, p->point);
        // A point that admits no ellipse is passed over without a message.
        if (!shape) return StepOutcome::Continue;
        return finish_ellipse(session, *shape);
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == "Arc") {
            s.arc = true;
        } else if (k->text == "Center") {
            s.center_first = true;
        } else if (k->text == "Rotation") {
            if (s.points.size() >= 2) s.rotation = true;
        } else if (k->text == "Isocircle") {
            if (s.points.empty()) s.isocircle = cmd::settings::iso::IsoCircle{};
        }
        return StepOutcome::Continue;
    }
    if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        if (s.points.size() < 2) return StepOutcome::Continue;
        if (s.rotation) {
            const std::optional<double> angle = typed_angle(session, t->text);
            std::optional<EllipseShape> shape;
            if (angle) shape = ellipse_from_rotation(s, *angle);
            if (!shape) return std::unexpected(CommandError::plain("Requires an angle between 0 and 89.4 degrees."));
            return finish_ellipse(session, *shape);
        }
        const std::optional<double> d = units::parse_distance(t->text);
        if (!d) return std::unexpected(CommandError::plain("Requires a distance."));
        const auto [center, major] = *ellipse_axis(s);
        const double a = major.length();
        const Vec2 u = a > 1e-9 ? major * (1.0 / a) : Vec2{};
        const std::optional<EllipseShape> shape = ellipse_from_other_axis_point(s, center + Vec2{-u.y, u.x} * *d);
        if (!shape) return StepOutcome::Continue;
        return finish_ellipse(session, *shape);
    }
    if (std::holds_alternative<Input::Enter>(input.value)) return StepOutcome::Cancelled;
    return StepOutcome::Continue;
}

StepResult EllipseCommand::finish_ellipse(Session& session, const EllipseShape& shape) {
    if (state_.arc) {
        state_.ellipse = shape;
        return StepOutcome::Continue;
    }
    auto added = session.add_entity(as_entity(as_geom(shape)));
    if (!added) return std::unexpected(added.error());
    return StepOutcome::Done;
}

std::vector<doc::EntityKind> EllipseCommand::preview(const Session& session, Vec2 cursor) const {
    const EllipseState& s = state_;
    // Like the two-point ellipse, the isocircle keeps its cursor shape
    // through the arc phase; the arc's ends are not previewed.
    if (s.isocircle) {
        if (auto e = s.isocircle->preview(session, cursor)) return {as_entity(*e)};
        return {};
    }
    if (s.points.size() == 1) return {doc::Line{{s.points[0].x, s.points[0].y, 0.0}, {cursor.x, cursor.y, 0.0}}};
    if (s.points.size() == 2) {
        if (auto shape = shape_through_point(s, cursor)) return {as_entity(as_geom(*shape))};
    }
    return {};
}

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> make_ellipse_command(Session& /*session*/) {
    return std::make_unique<EllipseCommand>();
}

std::expected<nlohmann::json, CommandError> ellipse_run(Session& session, const nlohmann::json& params) {
    constexpr std::string_view kCommand = "ellipse";
    if (params.is_object() && params.contains("isocircle")) return cmd::settings::iso::isocircle(session, params);

    auto center = required_point_param(kCommand, params, "center");
    if (!center) return std::unexpected(center.error());
    auto major = required_point_param(kCommand, params, "major");
    if (!major) return std::unexpected(major.error());
    auto ratio = required_f64_param(kCommand, params, "ratio");
    if (!ratio) return std::unexpected(ratio.error());
    if (*ratio <= 0.0 || *ratio > 1.0 || !(major->length() >= 1e-12)) {
        return std::unexpected(
            CommandError::invalid_params(std::string(kCommand), "ratio must be in (0, 1] and major non-zero"));
    }
    const double start = f64_param(params, "start", 0.0) * kDegree;
    const double end = f64_param(params, "end", 0.0) * kDegree;
    auto added = session.add_entity(as_entity(geom::Ellipse{*center, *major, *ratio, start, end}));
    if (!added) return std::unexpected(added.error());
    return handle_json(*added);
}

}  // namespace plandrix::engine::draw
