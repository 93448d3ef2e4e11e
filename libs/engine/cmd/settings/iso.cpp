#include "engine/cmd/settings/iso.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "doc/entity_kinds.hpp"
#include "doc/text.hpp"
#include "engine/cmd/draw/catalog.hpp"
#include "engine/cmd/draw/prompt_accept.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace plandrix::engine::cmd::settings::iso {

namespace {

using doc::Vec2;
constexpr double kPi = std::numbers::pi;

// The two isometric axes that span the plane and the direction of the
// ellipse's major axis in it.
struct PlaneAxes {
    double first;
    double second;
    double major;
};

PlaneAxes axes_of(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Left: return {kPi / 2.0, 5.0 * kPi / 6.0, 2.0 * kPi / 3.0};
        case IsoPlane::Top: return {kPi / 6.0, 5.0 * kPi / 6.0, kPi};
        case IsoPlane::Right: break;
    }
    return {kPi / 6.0, kPi / 2.0, 4.0 * kPi / 3.0};
}

}  // namespace

std::optional<geom::Ellipse> isocircle_ellipse(Vec2 center, double radius, IsoPlane plane) {
    if (!std::isfinite(radius) || !(radius > 1e-12) || !center.is_finite()) return std::nullopt;
    const double beta = axes_of(plane).major;
    const Vec2 major = Vec2{std::cos(beta), std::sin(beta)} * (radius * kIsoMajorFactor);
    // A radius near the largest double would overflow the axis.
    if (!major.is_finite()) return std::nullopt;
    return geom::Ellipse{center, major, kIsoRatio, 0.0, geom::kTwoPi};
}

std::optional<double> isometric_radius(Vec2 center, Vec2 point, IsoPlane plane) {
    const PlaneAxes axes = axes_of(plane);
    const double c1 = std::cos(axes.first);
    const double s1 = std::sin(axes.first);
    const double c2 = std::cos(axes.second);
    const double s2 = std::sin(axes.second);
    const double d = c1 * s2 - s1 * c2;
    if (std::abs(d) < 1e-12) return std::nullopt;
    const Vec2 g = point - center;
    const double u = (s2 * g.x - c2 * g.y) / d;
    const double v = (c1 * g.y - s1 * g.x) / d;
    if (!std::isfinite(u) || !std::isfinite(v)) return std::nullopt;
    const double r = std::hypot(u, v);
    if (!std::isfinite(r) || !(r > 1e-12)) return std::nullopt;
    return r;
}

const char* iso_plane_label(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Left: return "Left";
        case IsoPlane::Top: return "Top";
        case IsoPlane::Right: break;
    }
    return "Right";
}

Prompt isocircle_prompt(const IsoCircle& state) {
    if (!state.center) return Prompt("Specify center of isocircle", draw::accept_point());
    Prompt p(state.diameter ? "Specify diameter of isocircle" : "Specify radius of isocircle",
             draw::accept_point_or_value());
    p.base = state.center;
    p.input_hint = true;
    if (!state.diameter) p.keywords = {"Diameter"};
    return p;
}

std::expected<std::optional<geom::Ellipse>, CommandError> IsoCircle::step(const Session& session,
                                                                          const Input& input) {
    const IsoPlane plane = session.settings.isoplane;
    if (!center) {
        if (const auto* p = std::get_if<Input::Point>(&input.value)) center = p->point;
        return std::nullopt;
    }
    const double scale = diameter ? 0.5 : 1.0;
    if (const auto* p = std::get_if<Input::Point>(&input.value)) {
        const std::optional<double> r = isometric_radius(*center, p->point, plane);
        if (!r) return std::nullopt;
        return isocircle_ellipse(*center, *r * scale, plane);
    }
    if (const auto* k = std::get_if<Input::Keyword>(&input.value)) {
        if (k->text == "Diameter") diameter = true;
        return std::nullopt;
    }
    if (const auto* t = std::get_if<Input::Text>(&input.value)) {
        const std::optional<double> d = units::parse_distance(t->text);
        if (!d) return std::unexpected(CommandError::plain("Requires a distance."));
        // Zero or a negative size asks again without a message.
        return isocircle_ellipse(*center, *d * scale, plane);
    }
    return std::nullopt;
}

std::optional<geom::Ellipse> IsoCircle::preview(const Session& session, Vec2 cursor) const {
    if (!center) return std::nullopt;
    const IsoPlane plane = session.settings.isoplane;
    const std::optional<double> r = isometric_radius(*center, cursor, plane);
    if (!r) return std::nullopt;
    return isocircle_ellipse(*center, diameter ? *r * 0.5 : *r, plane);
}

std::expected<nlohmann::json, CommandError> isocircle(Session& session, const nlohmann::json& params) {
    constexpr std::string_view kCommand = "ellipse";
    const nlohmann::json* iso = param_value(params, "isocircle");
    if (iso == nullptr) {
        return std::unexpected(CommandError::invalid_params(std::string(kCommand), "`isocircle` is required"));
    }

    auto center = required_point_param(kCommand, *iso, "center");
    if (!center) return std::unexpected(center.error());

    double radius = 0.0;
    const nlohmann::json* diameter = param_value(*iso, "diameter");
    if (diameter != nullptr && !diameter->is_null()) {
        auto d = required_f64_param(kCommand, *iso, "diameter");
        if (!d) return std::unexpected(d.error());
        radius = *d * 0.5;
    } else {
        auto r = required_f64_param(kCommand, *iso, "radius");
        if (!r) return std::unexpected(r.error());
        radius = *r;
    }

    IsoPlane plane = session.settings.isoplane;
    if (const std::optional<std::string_view> text = str_param(*iso, "plane")) {
        const std::string name = doc::text::ascii_lower(doc::text::trim(*text));
        if (name == "left") {
            plane = IsoPlane::Left;
        } else if (name == "top") {
            plane = IsoPlane::Top;
        } else if (name == "right") {
            plane = IsoPlane::Right;
        } else if (name == "orthographic" || name.empty()) {
            return std::unexpected(
                CommandError::invalid_params(std::string(kCommand), "an isocircle's `plane` is left, top or right"));
        } else {
            return std::unexpected(
                CommandError::invalid_params(std::string(kCommand), "`plane` is left, top, right or orthographic"));
        }
    }

    const std::optional<geom::Ellipse> shape = isocircle_ellipse(*center, radius, plane);
    if (!shape) {
        return std::unexpected(CommandError::invalid_params(
            std::string(kCommand), "the isocircle needs a finite center and a positive radius"));
    }
    auto added = session.add_entity(doc::Ellipse{{shape->center.x, shape->center.y, 0.0},
                                                 {shape->major.x, shape->major.y, 0.0},
                                                 shape->ratio,
                                                 shape->start,
                                                 shape->end});
    if (!added) return std::unexpected(added.error());
    nlohmann::json answer = draw::handle_json(*added);
    answer["plane"] = iso_plane_label(plane);
    return answer;
}

}  // namespace plandrix::engine::cmd::settings::iso
