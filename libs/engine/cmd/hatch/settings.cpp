#include "engine/cmd/hatch/settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/header.hpp"
#include "doc/text.hpp"
#include "engine/cmd/hatch/origin.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

constexpr double kMinScale = 1e-9;
using geom::kDegree;

std::optional<std::int64_t> header_int(const doc::Header* header, std::string_view name) {
    if (header == nullptr) return std::nullopt;
    const doc::HeaderValue* v = header->get(name);
    return v != nullptr ? v->as_i64() : std::nullopt;
}

std::optional<double> header_real(const doc::Header* header, std::string_view name) {
    if (header == nullptr) return std::nullopt;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double v = header->get_f64(name, nan);
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

std::optional<doc::Vec2> header_point(const doc::Header* header, std::string_view name) {
    if (header == nullptr) return std::nullopt;
    const doc::HeaderValue* v = header->get(name);
    if (v == nullptr) return std::nullopt;
    const auto* p = std::get_if<doc::HeaderValue::Point>(&v->value);
    if (p == nullptr || !p->value.xy().is_finite()) return std::nullopt;
    return p->value.xy();
}

std::optional<doc::Color> color_param(const nlohmann::json& params, std::string_view key) {
    const std::optional<std::string_view> text = str_param(params, key);
    return text ? doc::Color::parse(*text) : std::nullopt;
}

GradientSettings gradient_settings(const nlohmann::json& params) {
    GradientSettings g;
    if (const std::optional<std::string_view> name = str_param(params, "name"))
        if (std::optional<std::string> canonical = parse_gradient_name(*name)) g.name = std::move(*canonical);
    g.color1 = color_param(params, "color1").value_or(doc::Color::index(5));
    g.color2 = color_param(params, "color2").value_or(doc::Color::index(7));
    if (const nlohmann::json* a = param_value(params, "angle"))
        if (const std::optional<double> deg = finite_number(*a)) g.angle = *deg * kDegree;
    g.centered = bool_param(params, "centered", true);
    return g;
}

}  // namespace

HatchSettings hatch_settings(const Session& session, const nlohmann::json& params, bool gradient) {
    const DocumentEntry* entry = session.current_document();
    const doc::Header* header = entry != nullptr ? &entry->model->header : nullptr;
    HatchSettings s;

    if (const std::optional<std::string_view> pattern = str_param(params, "pattern")) {
        s.pattern = doc::text::ascii_upper(*pattern);
    } else if (const doc::HeaderValue* v = header ? header->get("HPNAME") : nullptr) {
        if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) s.pattern = t->value;
    }

    const nlohmann::json* scale = param_value(params, "scale");
    if (const std::optional<double> json_scale = scale ? finite_number(*scale) : std::nullopt) {
        s.scale = *json_scale;
    } else {
        s.scale = header_real(header, "HPSCALE").value_or(1.0);
    }
    // Written so that a NaN is lifted too.
    if (!(s.scale >= kMinScale)) s.scale = kMinScale;

    const nlohmann::json* angle = param_value(params, "angle");
    if (const std::optional<double> deg = angle ? finite_number(*angle) : std::nullopt) {
        s.angle = *deg * kDegree;
    } else {
        s.angle = header_real(header, "HPANG").value_or(0.0);
    }

    if (gradient) s.gradient = gradient_settings(params);

    s.associative = header_int(header, "HPASSOC").value_or(1) != 0;
    s.associative = bool_param(params, "associative", s.associative);
    s.separate = header_int(header, "HPSEPARATE").value_or(0) != 0;
    s.separate = bool_param(params, "separate", s.separate);

    const std::optional<doc::Vec2> origin = point_param(params, "origin");
    if (origin && origin->is_finite()) {
        s.origin = *origin;
        s.origin_mode = 0;
    } else {
        s.origin = header_point(header, "HPORIGIN").value_or(doc::Vec2{0.0, 0.0});
        std::optional<std::uint8_t> mode;
        if (const std::optional<std::string_view> word = str_param(params, "originMode"))
            mode = parse_hatch_origin_mode(*word);
        if (!mode) {
            const std::optional<std::int64_t> stored = header_int(header, "HPORIGINMODE");
            if (stored && *stored >= 0 && *stored <= 5) mode = static_cast<std::uint8_t>(*stored);
        }
        s.origin_mode = mode.value_or(0);
    }

    std::optional<std::uint8_t> style;
    if (const std::optional<std::string_view> word = str_param(params, "style")) style = parse_island_style(*word);
    if (!style) {
        if (const std::optional<std::int64_t> stored = header_int(header, "HPISLANDDETECTION"))
            style = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*stored, 0, 2));
    }
    s.island_style = style.value_or(0);
    return s;
}

std::optional<std::uint8_t> parse_island_style(std::string_view text) {
    const std::string word = doc::text::ascii_lower(doc::text::trim(text));
    if (word == "normal" || word == "n" || word == "0") return 0;
    if (word == "outer" || word == "o" || word == "1") return 1;
    if (word == "ignore" || word == "i" || word == "2") return 2;
    return std::nullopt;
}

std::optional<std::string> parse_gradient_name(std::string_view text) {
    const std::string word = doc::text::ascii_upper(doc::text::trim(text));
    for (std::string_view name : kGradientNames)
        if (word == name) return std::string(name);
    return std::nullopt;
}

}  // namespace plandrix::engine::cmd::hatch
