#pragma once

// Reading the system's own records from JSON values.
//
// Every record reader follows the same rules: a record is a JSON object
// whose members may come in any order (unknown keys are skipped, absent ones
// keep the record's default) or an array of its member values in declaration
// order (trailing members may be left off). Values must have exactly the
// member's form; the first one that does not ends the read with an error
// naming what was found and what was expected.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/error.hpp"

namespace plandrix::doc::json_read {

// The found value as the errors name it: "null", "boolean `true`",
// "integer `5`", "floating point `2.5`", "string \"abc\"", "sequence", "map".
std::string unexpected(const nlohmann::json& v);

// "invalid type: {found}, expected {expected}"
JsonError invalid_type(const nlohmann::json& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
JsonError invalid_value(const nlohmann::json& found, std::string_view expected);
// "invalid length {n}, expected {expected}"
JsonError invalid_length(std::size_t n, std::string_view expected);
// "missing field `{key}`"
JsonError missing_field(std::string_view key);
// "unknown variant `{got}`, expected one of `a`, `b`"
JsonError unknown_variant(std::string_view got, std::span<const std::string_view> variants);

std::expected<std::string, JsonError> read_string(const nlohmann::json& v);
// Any JSON number; an integer is converted.
std::expected<double, JsonError> read_f64(const nlohmann::json& v);
std::expected<bool, JsonError> read_bool(const nlohmann::json& v);

// A JSON integer within the range of T; a fraction is the wrong type, an
// integer out of range the wrong value. `expected` names T for the message.
template <std::integral T>
std::expected<T, JsonError> read_int(const nlohmann::json& v, std::string_view expected) {
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::unexpected(invalid_value(v, expected));
        return static_cast<T>(n);
    }
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max())
                return std::unexpected(invalid_value(v, expected));
        } else {
            if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
                return std::unexpected(invalid_value(v, expected));
        }
        return static_cast<T>(n);
    }
    return std::unexpected(invalid_type(v, expected));
}

inline std::expected<std::uint8_t, JsonError> read_u8(const nlohmann::json& v) {
    return read_int<std::uint8_t>(v, "an unsigned 8-bit integer");
}

// An enumeration value without data, written by name: a string, or an
// object whose single key is the name and whose value is null. Gives the
// index of the name in `names` (matched exactly); `what` names the
// enumeration for the message of a value of another type.
std::expected<std::size_t, JsonError> read_unit_variant(const nlohmann::json& v,
                                                        std::span<const std::string_view> names,
                                                        std::string_view what);

// Stores a successful read into `slot`; passes an error on.
template <class T>
std::expected<void, JsonError> assign(T& slot, std::expected<T, JsonError> read) {
    if (!read) return std::unexpected(std::move(read.error()));
    slot = std::move(*read);
    return {};
}

// A list whose every element is read by `read_one`.
template <class T, class ReadOne>
std::expected<std::vector<T>, JsonError> read_list(const nlohmann::json& v, ReadOne read_one) {
    if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
    std::vector<T> out;
    out.reserve(v.size());
    for (const nlohmann::json& item : v) {
        auto r = read_one(item);
        if (!r) return std::unexpected(std::move(r.error()));
        out.push_back(std::move(*r));
    }
    return out;
}

// An optional value: null is none, anything else is read by `read_one`.
template <class T, class ReadOne>
std::expected<std::optional<T>, JsonError> read_optional(const nlohmann::json& v, ReadOne read_one) {
    if (v.is_null()) return std::optional<T>{};
    auto r = read_one(v);
    if (!r) return std::unexpected(std::move(r.error()));
    return std::optional<T>{std::move(*r)};
}

// Reads the member with index `i` of the record from `value`.
using FieldReader = std::function<std::expected<void, JsonError>(std::size_t i, const nlohmann::json& value)>;

// Walks a record in its object form (the members present, in key order of
// `keys`) or its array form (at most `keys.size()` values, in order) and hands
// each value to `read_field`. Any other value is the wrong type, `what`
// naming the record ("a dimension style").
std::expected<void, JsonError> read_record(const nlohmann::json& v, std::span<const std::string_view> keys,
                                           std::string_view what, const FieldReader& read_field);

// `read_record` into a copy of `record` (which holds the defaults):
// `read_field(record, i, value)` reads member i. Gives the record, or the
// first error and no record.
template <class Record, class ReadField>
std::expected<Record, JsonError> read_into(Record record, const nlohmann::json& v,
                                           std::span<const std::string_view> keys, std::string_view what,
                                           ReadField read_field) {
    auto read = read_record(v, keys, what, [&](std::size_t i, const nlohmann::json& value) {
        return read_field(record, i, value);
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return record;
}

// A real as written by the record writers: a number, null when it is
// infinite or not a number.
nlohmann::json real_value(double v);

}  // namespace plandrix::doc::json_read
