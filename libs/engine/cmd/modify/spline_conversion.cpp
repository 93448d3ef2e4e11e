#include "engine/cmd/modify/spline_conversion.hpp"

#include <cmath>
#include <vector>

#include "geom/spline_fit.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

CommandError invalid(std::string message) { return CommandError::invalid_params("spline", std::move(message)); }

CommandError knots_error() { return invalid("`knots` must be \"chord\", \"sqrt\" or \"uniform\""); }

}  // namespace

geom::KnotParam spline_knots_setting(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return geom::KnotParam::Chord;
    const doc::HeaderValue* v = entry->model->header.get("SPLKNOTS");
    const std::optional<std::int64_t> n = v != nullptr ? v->as_i64() : std::nullopt;
    if (!n || *n < 0) return geom::KnotParam::Chord;
    return geom::spline_fit::parse_knot_param(std::to_string(*n)).value_or(geom::KnotParam::Chord);
}

std::expected<geom::FitOptions, CommandError> spline_fit_params(const Session& session, const nlohmann::json& params) {
    geom::FitOptions options;
    options.knots = spline_knots_setting(session);
    if (!params.is_object() || params.empty()) return options;
    if (const nlohmann::json* knots = param_value(params, "knots"); knots != nullptr && !knots->is_null()) {
        std::optional<geom::KnotParam> parsed;
        if (knots->is_string()) {
            parsed = geom::spline_fit::parse_knot_param(knots->get<std::string>());
        } else if (knots->is_number_unsigned() || (knots->is_number_integer() && knots->get<std::int64_t>() >= 0)) {
            parsed = geom::spline_fit::parse_knot_param(std::to_string(knots->get<std::uint64_t>()));
        }
        if (!parsed) return std::unexpected(knots_error());
        options.knots = *parsed;
    }
    if (const nlohmann::json* tol = param_value(params, "tolerance"); tol != nullptr && tol->is_number()) {
        double t = tol->get<double>();
        if (!std::isfinite(t)) t = 0.0;
        if (t < 0.0) return std::unexpected(invalid("`tolerance` must be zero or positive"));
        options.tolerance = t;
    }
    for (const char* key : {"startTangent", "endTangent"}) {
        const nlohmann::json* v = param_value(params, key);
        if (v == nullptr || v->is_null()) continue;
        const std::optional<doc::Vec2> d = parse_point_value(*v);
        if (!d || !(d->length() > 1e-12) || !d->is_finite())
            return std::unexpected(invalid("`" + std::string(key) + "` must be a non-zero direction [dx, dy]"));
        const doc::Vec2 unit = *d * (1.0 / d->length());
        (std::string_view(key) == "startTangent" ? options.start_tangent : options.end_tangent) = unit;
    }
    return options;
}

std::variant<geom::Spline, std::string> polyline_to_spline_check(const doc::EntityKind& kind,
                                                                 const geom::FitOptions& options) {
    std::vector<doc::Vec2> points;
    bool closed = false;
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&kind)) {
        for (const geom::PolyVertex& v : pl->vertices) {
            if (std::fabs(v.bulge) > 1e-12) return std::string("it has arc segments");
            points.push_back(v.p);
        }
        closed = pl->closed;
    } else if (const auto* p3 = doc::get_if<doc::Polyline3d>(&kind)) {
        for (const doc::Vec3& p : p3->points) {
            if (std::fabs(p.z - p3->points.front().z) > 1e-9) return std::string("it is not planar");
            points.push_back(p.xy());
        }
        closed = p3->closed;
    } else {
        return std::string("it is not a polyline");
    }
    points = dedup_points(points);
    if (closed) {
        if (points.size() > 2 && (points.back() - points.front()).length() <= 1e-12) points.pop_back();
        if (points.size() == 2) return std::string("it has too few vertices to close");
    }
    if (points.size() < 2 || points.size() > 20000) return std::string("it has too few or too many vertices");
    return geom::spline_fit::fit(points, closed, options);
}

std::expected<nlohmann::json, CommandError> spline_options_run(Session& session, const nlohmann::json& params) {
    const nlohmann::json* object = params.is_object() ? param_value(params, "object") : nullptr;
    if (object == nullptr) return std::unexpected(invalid("`object` is required"));
    std::vector<doc::Handle> handles;
    if (object->is_boolean() && object->get<bool>()) {
        auto chosen = handles_param(session, params);
        if (!chosen) return std::unexpected(chosen.error());
        if (chosen->empty())
            return std::unexpected(invalid("no polyline to convert: give `object` a handle or select polylines"));
        handles = std::move(*chosen);
    } else if (object->is_string()) {
        const std::optional<std::uint64_t> h = doc::Handle::parse_hex(object->get<std::string>());
        if (!h) return std::unexpected(invalid("`object` must be a handle or true"));
        handles.push_back(doc::Handle{*h});
    } else if (object->is_number_unsigned() || (object->is_number_integer() && object->get<std::int64_t>() >= 0)) {
        handles.push_back(doc::Handle{object->get<std::uint64_t>()});
    } else {
        return std::unexpected(invalid("`object` must be a handle or true"));
    }
    auto options = spline_fit_params(session, params);
    if (!options) return std::unexpected(options.error());
    nlohmann::json converted = nlohmann::json::array();
    for (const doc::Handle h : handles) {
        auto entity = entity_clone(session, h);
        if (!entity) return std::unexpected(entity.error());
        if (entity_locked(session, h)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
        auto spline = polyline_to_spline_check(entity->kind, *options);
        if (const auto* reason = std::get_if<std::string>(&spline))
            return std::unexpected(CommandError::plain("Object " + h.to_hex() + " not converted: " + *reason + "."));
        DocumentEntry* entry = session.current_document();
        if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
        auto replaced =
            doc::make_mut(entry->model).replace_geometry(h, doc::EntityKind{std::get<geom::Spline>(std::move(spline))});
        if (!replaced) return std::unexpected(CommandError::from_error(replaced.error()));
        converted.push_back(h.to_hex());
    }
    return nlohmann::json{{"handles", std::move(converted)}};
}

}  // namespace plandrix::engine::cmd::modify
