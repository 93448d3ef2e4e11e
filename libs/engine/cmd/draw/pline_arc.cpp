#include "engine/cmd/draw/pline_arc.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"
#include "geom/arc_build.hpp"

namespace plandrix::engine::draw {

namespace {

using doc::Vec2;
using Stage = PlineArcStage;

constexpr double kSamePoint = 1e-12;

constexpr std::string_view kInvalidArc = "Invalid arc for these values.";
constexpr std::string_view kPointOrKeyword = "Point or option keyword required.";

// The drawing's angle settings and AUPREC; all zero without a drawing.
struct AngleContext {
    units::AngleSettings angles;
    std::int64_t auprec = 0;
};

AngleContext angle_context(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return {};
    return {units::AngleSettings::from_document(entry->model->header), entry->model->header.get_i64("AUPREC", 0)};
}

std::unexpected<CommandError> fail(std::string_view message) {
    return std::unexpected(CommandError::plain(std::string(message)));
}

std::optional<Vec2> point_of(const Input& input) {
    if (const auto* p = std::get_if<Input::Point>(&input.value)) return p->point;
    if (const auto* s = std::get_if<Input::SnappedPoint>(&input.value)) return s->snap.point;
    return std::nullopt;
}

const std::string* text_of(const Input& input) {
    const auto* t = std::get_if<Input::Text>(&input.value);
    return t ? &t->text : nullptr;
}

Vec2 unit(double angle) { return {std::cos(angle), std::sin(angle)}; }

Vec2 point_data(const PlineArcState& s) { return {s.first, s.second}; }

PlineArcState with_point(Stage stage, Vec2 p) { return {stage, p.x, p.y}; }

std::optional<PlineArcSegment> segment_of(Vec2 current, const std::optional<geom::CircularArc>& arc) {
    if (!arc) return std::nullopt;
    return arc_to_bulge_segment(current, *arc);
}

PlineArcStep segment_or_invalid(std::optional<PlineArcSegment> segment) {
    if (!segment) return fail(kInvalidArc);
    return *segment;
}

// The chord of `angle` on a circle of `radius` laid from the current point
// towards the absolute direction `towards`.
std::optional<PlineArcSegment> chord_segment(Vec2 current, double angle, double radius, double towards) {
    // The chord's length comes from the radius's size: a radius typed
    // negative (accepted for the end-point form) must not turn the chord
    // back against the direction asked for.
    const double chord = 2.0 * std::abs(radius) * std::sin(std::abs(angle) / 2.0);
    const Vec2 end = current + unit(towards) * chord;
    return segment_of(current, geom::arc_start_end_angle(current, end, angle));
}

// What Enter takes at the chord-direction prompt: the start direction turned
// by half the included angle.
double default_chord_direction(const PlineArcState& state, Vec2 direction) {
    return geom::direction_angle(direction.x, direction.y) + state.first / 2.0;
}

// The refusal of a value stage for input that gives no value.
std::string_view value_message(Stage stage) {
    switch (stage) {
        case Stage::AngleRadius: return "Requires a positive radius.";
        case Stage::Radius: return "Requires a nonzero radius.";
        case Stage::CentreLength: return "Requires a distance.";
        case Stage::LineLength: return "Requires a positive length.";
        default: return "Requires a direction.";
    }
}

// A typed included angle: its size within (0, 360) degrees, its sign
// reversed under clockwise angles.
std::expected<double, CommandError> included_angle(const std::string& text, const AngleContext& ctx) {
    const std::optional<units::ParsedAngle> parsed = units::parse_angle(text, ctx.angles.aunits);
    if (!parsed || !std::isfinite(parsed->radians)) return fail("Requires an angle.");
    const double a = parsed->radians;
    if (std::abs(a) < 1e-9 || std::abs(a) >= geom::kTwoPi - 1e-9)
        return fail("The included angle must be between 0 and 360 degrees.");
    return ctx.angles.angdir ? -a : a;
}

// A distance answer: typed text, or a point's distance from the current
// point.
std::optional<double> distance_of(const Input& input, Vec2 current) {
    if (const std::string* t = text_of(input)) return units::parse_distance(*t);
    if (const std::optional<Vec2> p = point_of(input)) return (*p - current).length();
    return std::nullopt;
}

PlineArcStep distance_step(const PlineArcState& state, const Input& input, Vec2 current, Vec2 direction) {
    const std::optional<double> value = distance_of(input, current);
    const bool finite = value && std::isfinite(*value);
    switch (state.stage) {
        case Stage::AngleRadius:
            if (!finite || *value <= 1e-12) return fail(value_message(state.stage));
            return PlineArcState{Stage::ChordDirection, state.first, *value};
        case Stage::Radius:
            if (!finite || std::abs(*value) <= 1e-12) return fail(value_message(state.stage));
            return PlineArcState{Stage::RadiusEnd, *value, 0.0};
        case Stage::CentreLength:
            if (!finite) return fail(value_message(state.stage));
            return segment_or_invalid(segment_of(current, geom::arc_start_center_length(current, point_data(state), *value)));
        default:  // LineLength
            if (!finite || *value <= 1e-12) return fail(value_message(state.stage));
            return PlineArcSegment{current + direction * *value, 0.0};
    }
}

PlineArcStep chord_direction_step(const PlineArcState& state, const Input& input, Vec2 current, Vec2 direction,
                                  const AngleContext& ctx) {
    double towards = 0.0;
    if (std::holds_alternative<Input::Enter>(input.value)) {
        towards = default_chord_direction(state, direction);
    } else if (const std::optional<Vec2> p = point_of(input)) {
        if ((*p - current).length() <= kSamePoint) return fail("Requires a direction.");
        towards = geom::direction_angle(p->x - current.x, p->y - current.y);
    } else if (const std::string* t = text_of(input)) {
        const std::optional<double> a = units::read_angle_text(ctx.angles, *t);
        if (!a) return fail("Requires an angle.");
        towards = *a;
    } else {
        return fail("Requires a direction.");
    }
    return segment_or_invalid(chord_segment(current, state.first, state.second, towards));
}

PlineArcStep tangent_direction_step(const Input& input, Vec2 current, const AngleContext& ctx) {
    Vec2 v;
    if (const std::optional<Vec2> p = point_of(input)) {
        v = *p - current;
    } else if (const std::string* t = text_of(input)) {
        const std::optional<double> a = units::read_angle_text(ctx.angles, *t);
        if (!a) return fail("Requires an angle.");
        v = unit(*a);
    } else {
        return fail("Requires a direction.");
    }
    const double len = v.length();
    if (!(len > 1e-9)) return fail("Requires a direction.");
    return with_point(Stage::DirectionEnd, v * (1.0 / len));
}

}  // namespace

std::optional<PlineArcState> pline_arc_start(std::string_view keyword, bool arc_mode) {
    if (!arc_mode) {
        if (keyword == "Length") return PlineArcState{Stage::LineLength};
        return std::nullopt;
    }
    if (keyword == "Angle") return PlineArcState{Stage::IncludedAngle};
    if (keyword == "CEnter") return PlineArcState{Stage::Centre};
    if (keyword == "Direction") return PlineArcState{Stage::Direction};
    if (keyword == "Radius") return PlineArcState{Stage::Radius};
    if (keyword == "Second pt") return PlineArcState{Stage::SecondPoint};
    return std::nullopt;
}

Prompt pline_arc_prompt(const PlineArcState& state, Vec2 current, Vec2 direction, const Session& session) {
    const PromptAccept point = accept_point();
    const PromptAccept value = accept_point_or_value();
    PromptAccept number;
    number.number = true;
    number.enter = true;

    auto with_base = [&](Prompt p) {
        p.base = current;
        return p;
    };

    switch (state.stage) {
        case Stage::IncludedAngle:
        case Stage::CentreAngle:
        case Stage::RadiusAngle:
            return Prompt("Specify included angle", number);
        case Stage::AngleEnd:
            return Prompt("Specify endpoint of arc", point).with_keywords({"CEnter", "Radius"});
        case Stage::AngleCentre:
        case Stage::Centre:
            return Prompt("Specify center point of arc", point);
        case Stage::AngleRadius:
        case Stage::Radius:
            return with_base(Prompt("Specify radius of arc", value));
        case Stage::ChordDirection: {
            const AngleContext ctx = angle_context(session);
            double shown = default_chord_direction(state, direction) - ctx.angles.angbase;
            if (ctx.angles.angdir) shown = -shown;
            return with_base(Prompt("Specify direction of chord for arc", value))
                .with_default_owned(units::format_angle(shown, ctx.angles.aunits, ctx.auprec));
        }
        case Stage::CentreEnd:
            return Prompt("Specify endpoint of arc", point).with_keywords({"Angle", "Length"});
        case Stage::CentreLength:
            return with_base(Prompt("Specify length of chord", value));
        case Stage::Direction:
            return Prompt("Specify the tangent direction for the start point of arc", value);
        case Stage::DirectionEnd:
            return Prompt("Specify endpoint of the arc", point);
        case Stage::RadiusEnd:
            return Prompt("Specify endpoint of arc", point).with_keywords({"Angle"});
        case Stage::SecondPoint:
            return Prompt("Specify second point on arc", point);
        case Stage::ThirdPoint:
            return Prompt("Specify end point of arc", point);
        case Stage::LineLength:
            return with_base(Prompt("Specify length of line", value));
    }
    return Prompt("Specify endpoint of arc", point);
}

PlineArcStep pline_arc_input(const PlineArcState& state, const Session& session, const Input& input, Vec2 current,
                             Vec2 direction) {
    const AngleContext ctx = angle_context(session);
    const Stage stage = state.stage;

    if (std::holds_alternative<Input::Enter>(input.value) && stage != Stage::ChordDirection) return PlineArcLeave{};

    switch (stage) {
        case Stage::IncludedAngle:
        case Stage::CentreAngle:
        case Stage::RadiusAngle: {
            if (point_of(input)) return fail(kInvalidArc);
            const std::string* t = text_of(input);
            if (t == nullptr) return fail(kPointOrKeyword);
            const std::expected<double, CommandError> angle = included_angle(*t, ctx);
            if (!angle) return std::unexpected(angle.error());
            if (stage == Stage::IncludedAngle) return PlineArcState{Stage::AngleEnd, *angle, 0.0};
            if (stage == Stage::RadiusAngle) return PlineArcState{Stage::ChordDirection, *angle, state.first};
            return segment_or_invalid(segment_of(current, geom::arc_start_center_angle(current, point_data(state), *angle)));
        }
        case Stage::AngleRadius:
        case Stage::Radius:
        case Stage::CentreLength:
        case Stage::LineLength:
            return distance_step(state, input, current, direction);
        case Stage::ChordDirection:
            return chord_direction_step(state, input, current, direction, ctx);
        case Stage::Direction:
            return tangent_direction_step(input, current, ctx);
        case Stage::Centre:
        case Stage::SecondPoint:
            if (const std::optional<Vec2> p = point_of(input)) {
                if ((*p - current).length() <= kSamePoint) return fail(kInvalidArc);
                return with_point(stage == Stage::Centre ? Stage::CentreEnd : Stage::ThirdPoint, *p);
            }
            break;
        default:
            break;
    }

    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (stage == Stage::AngleEnd && k->text == "CEnter") return PlineArcState{Stage::AngleCentre, state.first, 0.0};
        if (stage == Stage::AngleEnd && k->text == "Radius") return PlineArcState{Stage::AngleRadius, state.first, 0.0};
        if (stage == Stage::CentreEnd && k->text == "Angle") return PlineArcState{Stage::CentreAngle, state.first, state.second};
        if (stage == Stage::CentreEnd && k->text == "Length") return PlineArcState{Stage::CentreLength, state.first, state.second};
        if (stage == Stage::RadiusEnd && k->text == "Angle") return PlineArcState{Stage::RadiusAngle, state.first, 0.0};
    }
    if (const std::optional<Vec2> p = point_of(input)) {
        return segment_or_invalid(pline_arc_point_segment(state, current, direction, *p));
    }
    // Every value stage has answered above; what is left waits for an angle,
    // a point or a keyword.
    return fail(kPointOrKeyword);
}

std::optional<PlineArcSegment> pline_arc_point_segment(const PlineArcState& state, Vec2 current, Vec2 direction,
                                                       Vec2 point) {
    switch (state.stage) {
        case Stage::AngleEnd:
            return segment_of(current, geom::arc_start_end_angle(current, point, state.first));
        case Stage::AngleCentre:
            return segment_of(current, geom::arc_start_center_angle(current, point, state.first));
        case Stage::ChordDirection:
            if ((point - current).length() <= kSamePoint) return std::nullopt;
            return chord_segment(current, state.first, state.second,
                                 geom::direction_angle(point.x - current.x, point.y - current.y));
        case Stage::CentreEnd: {
            const Vec2 centre = point_data(state);
            if ((point - centre).length() <= kSamePoint || (current - centre).length() <= kSamePoint)
                return std::nullopt;
            return segment_of(current, geom::arc_center_start_end(current, centre, point));
        }
        case Stage::DirectionEnd:
            return segment_of(current, geom::arc_start_end_direction(current, point, point_data(state)));
        case Stage::RadiusEnd:
            return segment_of(current, geom::arc_start_end_radius(current, point, state.first));
        case Stage::ThirdPoint:
            return segment_of(current, geom::arc_through_3_points(current, point_data(state), point));
        case Stage::LineLength:
            return PlineArcSegment{current + direction * (point - current).length(), 0.0};
        default:
            return std::nullopt;
    }
}

std::optional<PlineArcSegment> arc_to_bulge_segment(Vec2 current, const geom::CircularArc& arc) {
    double sweep = geom::normalize_angle(arc.end_angle - arc.start_angle);
    if (sweep <= 1e-9) sweep = geom::kTwoPi;
    if (!(sweep >= 1e-9 && sweep < geom::kTwoPi - 1e-9)) return std::nullopt;
    const double tolerance = std::max(arc.radius, 1.0) * 1e-6;
    const Vec2 start = arc.point_at_angle(arc.start_angle);
    const Vec2 end = arc.point_at_angle(arc.end_angle);
    if ((start - current).length() <= tolerance) return PlineArcSegment{end, std::tan(sweep / 4.0)};
    if ((end - current).length() <= tolerance) return PlineArcSegment{start, -std::tan(sweep / 4.0)};
    return std::nullopt;
}

}  // namespace plandrix::engine::draw
