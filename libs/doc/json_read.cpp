#include "doc/json_read.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::doc::json_read {

using nlohmann::json;

std::string unexpected(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
        case json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
        case json::value_t::number_float: {
            std::string t = text::format_f64(v.get<double>());
            // A whole float still reads as a float in the message ("2.0").
            if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
            return fmt::format("floating point `{}`", t);
        }
        case json::value_t::string: return fmt::format("string {}", v.dump(-1, ' ', false, json::error_handler_t::replace));
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        case json::value_t::binary: return "byte array";
        case json::value_t::discarded: break;
    }
    return "value";
}

JsonError invalid_type(const json& found, std::string_view expected) {
    return JsonError{fmt::format("invalid type: {}, expected {}", unexpected(found), expected)};
}

JsonError invalid_value(const json& found, std::string_view expected) {
    return JsonError{fmt::format("invalid value: {}, expected {}", unexpected(found), expected)};
}

JsonError invalid_length(std::size_t n, std::string_view expected) {
    return JsonError{fmt::format("invalid length {}, expected {}", n, expected)};
}

JsonError missing_field(std::string_view key) { return JsonError{fmt::format("missing field `{}`", key)}; }

JsonError unknown_variant(std::string_view got, std::span<const std::string_view> variants) {
    std::string list;
    for (std::string_view name : variants) {
        if (!list.empty()) list += ", ";
        list += fmt::format("`{}`", name);
    }
    return JsonError{fmt::format("unknown variant `{}`, expected one of {}", got, list)};
}

std::expected<std::string, JsonError> read_string(const json& v) {
    if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
    return v.get<std::string>();
}

std::expected<double, JsonError> read_f64(const json& v) {
    if (!v.is_number()) return std::unexpected(invalid_type(v, "a number"));
    return v.get<double>();
}

std::expected<bool, JsonError> read_bool(const json& v) {
    if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
    return v.get<bool>();
}

std::expected<std::size_t, JsonError> read_unit_variant(const json& v, std::span<const std::string_view> names,
                                                        std::string_view what) {
    std::string_view name;
    if (v.is_string()) {
        name = v.get_ref<const std::string&>();
    } else if (v.is_object()) {
        if (v.size() != 1) return std::unexpected(invalid_value(v, "a map with a single key"));
        if (!v.begin().value().is_null()) return std::unexpected(invalid_type(v.begin().value(), "unit variant"));
        name = v.begin().key();
    } else {
        return std::unexpected(invalid_type(v, what));
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return i;
    return std::unexpected(unknown_variant(name, names));
}

std::expected<void, JsonError> read_record(const json& v, std::span<const std::string_view> keys,
                                           std::string_view what, const FieldReader& read_field) {
    if (v.is_object()) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end()) continue;
            if (auto r = read_field(i, *it); !r) return r;
        }
        return {};
    }
    if (v.is_array()) {
        if (v.size() > keys.size()) return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
        for (std::size_t i = 0; i < v.size(); ++i)
            if (auto r = read_field(i, v[i]); !r) return r;
        return {};
    }
    return std::unexpected(invalid_type(v, what));
}

json real_value(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

}  // namespace plandrix::doc::json_read
