#include "engine/json_params.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/point_text.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace plandrix::engine {

using nlohmann::json;

namespace {

// A non-negative JSON integer. Parsed documents hold these as unsigned;
// values built in code may hold them as signed.
std::optional<std::uint64_t> non_negative_integer(const json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= 0) return static_cast<std::uint64_t>(v);
    }
    return std::nullopt;
}

// A handle given as hexadecimal text or as its value.
std::optional<doc::Handle> handle_value(const json& value) {
    if (value.is_string()) {
        if (auto v = doc::Handle::parse_hex(value.get_ref<const std::string&>())) return doc::Handle{*v};
        return std::nullopt;
    }
    if (auto v = non_negative_integer(value)) return doc::Handle{*v};
    return std::nullopt;
}

CommandError not_a_handle(std::string_view key, const json& value) {
    return CommandError::plain(
        fmt::format("`{}`: {} is not an object handle (a hex string such as \"1A2\")", key, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

}  // namespace

const json* param_value(const json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    const auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

std::optional<double> finite_number(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double v = value.get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

double f64_param(const json& params, std::string_view key, double default_value) {
    const json* v = param_value(params, key);
    if (v == nullptr) return default_value;
    return finite_number(*v).value_or(default_value);
}

bool bool_param(const json& params, std::string_view key, bool default_value) {
    const json* v = param_value(params, key);
    return v != nullptr && v->is_boolean() ? v->get<bool>() : default_value;
}

std::optional<std::string_view> str_param(const json& params, std::string_view key) {
    const json* v = param_value(params, key);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return std::string_view(v->get_ref<const std::string&>());
}

std::expected<std::optional<double>, CommandError> positive_f64_param(std::string_view command, const json& params,
                                                                      std::string_view key, bool zero_allowed) {
    const json* v = param_value(params, key);
    if (v == nullptr || v->is_null()) return std::optional<double>{};
    if (const auto x = finite_number(*v)) {
        if (*x > 0.0 || (*x == 0.0 && zero_allowed)) return x;
    }
    return std::unexpected(CommandError::invalid_params(
        std::string(command),
        zero_allowed ? fmt::format("`{}` must be zero or positive", key) : fmt::format("`{}` must be positive", key)));
}

std::expected<double, CommandError> required_f64_param(std::string_view command, const json& params,
                                                       std::string_view key) {
    const json* v = param_value(params, key);
    if (v != nullptr) {
        if (const auto x = finite_number(*v)) return *x;
    }
    return std::unexpected(
        CommandError::invalid_params(std::string(command), fmt::format("`{}` (number) is required", key)));
}

std::optional<doc::Vec2> parse_point_value(const json& value) {
    if (value.is_array()) {
        if (value.size() < 2) return std::nullopt;
        const auto x = finite_number(value[0]);
        const auto y = finite_number(value[1]);
        if (!x || !y) return std::nullopt;
        return doc::Vec2{*x, *y};
    }
    if (value.is_object()) {
        const json* xv = param_value(value, "x");
        const json* yv = param_value(value, "y");
        if (xv == nullptr || yv == nullptr) return std::nullopt;
        const auto x = finite_number(*xv);
        const auto y = finite_number(*yv);
        if (!x || !y) return std::nullopt;
        return doc::Vec2{*x, *y};
    }
    if (value.is_string()) {
        // Parameters carry no drawing: angles are plain degrees from east.
        return parse_point_text(value.get_ref<const std::string&>(), doc::Vec2{}, units::AngleSettings{});
    }
    return std::nullopt;
}

std::optional<doc::Vec2> point_param(const json& params, std::string_view key) {
    const json* v = param_value(params, key);
    return v == nullptr ? std::nullopt : parse_point_value(*v);
}

std::expected<doc::Vec2, CommandError> required_point_param(std::string_view command, const json& params,
                                                            std::string_view key) {
    if (auto p = point_param(params, key)) return *p;
    return std::unexpected(
        CommandError::invalid_params(std::string(command), fmt::format("`{}` ([x, y]) is required", key)));
}

std::optional<std::vector<doc::Vec2>> points_param_by_key(const json& params, std::string_view key) {
    const json* v = param_value(params, key);
    if (v == nullptr || !v->is_array()) return std::nullopt;
    std::vector<doc::Vec2> points;
    points.reserve(v->size());
    for (const json& element : *v) {
        auto p = parse_point_value(element);
        if (!p) return std::nullopt;
        points.push_back(*p);
    }
    return points;
}

std::expected<std::vector<doc::Handle>, CommandError> handle_list_param(const json& list) {
    if (!list.is_array()) {
        return std::unexpected(
            CommandError::plain(fmt::format("`handles` must be an array of object handles, got {}", list.dump(-1, ' ', false, json::error_handler_t::replace))));
    }
    std::vector<doc::Handle> handles;
    handles.reserve(list.size());
    for (const json& element : list) {
        const auto h = handle_value(element);
        if (!h) return std::unexpected(not_a_handle("handles", element));
        handles.push_back(*h);
    }
    return handles;
}

std::expected<std::vector<doc::Handle>, CommandError> handles_param(const Session& session, const json& params) {
    if (const json* list = param_value(params, "handles"); list != nullptr && !list->is_null())
        return handle_list_param(*list);
    if (const json* one = param_value(params, "handle"); one != nullptr && !one->is_null()) {
        const auto h = handle_value(*one);
        if (!h) return std::unexpected(not_a_handle("handle", *one));
        return std::vector<doc::Handle>{*h};
    }
    return session.selection();
}

std::vector<doc::Vec2> dedup_points(std::span<const doc::Vec2> points) {
    std::vector<doc::Vec2> kept;
    kept.reserve(points.size());
    for (const doc::Vec2& p : points) {
        // A distance that is not a number (a point with NaN) is not "within
        // 1e-12", so such a point is kept.
        if (kept.empty() || !((p - kept.back()).length() <= 1e-12)) kept.push_back(p);
    }
    return kept;
}

std::optional<std::int64_t> json_number_param(std::optional<std::int64_t> already, const json& value) {
    if (already) return already;
    std::optional<double> number;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        number = units::parse_distance(value.get_ref<const std::string&>());
    }
    if (!number || !std::isfinite(*number) || std::abs(*number) >= 1e15 || std::trunc(*number) != *number) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*number);
}

std::optional<std::uint64_t> json_integer_param(const json& value) {
    if (value.is_number_integer()) return non_negative_integer(value);
    if (!value.is_string()) return std::nullopt;
    std::string_view s = doc::text::trim(value.get_ref<const std::string&>());
    if (s.starts_with('+')) s.remove_prefix(1);
    return doc::text::parse_u64(s);
}

json report_skipped_objects(std::size_t locked, std::size_t outside, std::size_t changed) {
    std::vector<std::string> lines;
    if (locked == 1) {
        lines.emplace_back("1 object was on a locked layer.");
    } else if (locked > 1) {
        lines.push_back(fmt::format("{} objects were on a locked layer.", locked));
    }
    if (outside == 1) {
        lines.emplace_back("1 object was not in the working set.");
    } else if (outside > 1) {
        lines.push_back(fmt::format("{} objects were not in the working set.", outside));
    }
    if (changed == 0 && !lines.empty()) lines.emplace_back("Nothing was changed.");
    json result = {{"changed", changed}, {"locked", locked + outside}};
    if (!lines.empty()) result["message"] = fmt::format("{}", fmt::join(lines, " "));
    return result;
}

}  // namespace plandrix::engine
