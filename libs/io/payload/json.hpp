#pragma once

// What every payload of the drawing's own records shares: the compact JSON
// writer, the reader that refuses repeated keys and deep nesting, the rules
// by which a record is read (object or array form, unknown keys skipped,
// missing required members refused), and the shared value forms (colour,
// true colour, lineweight, point, hex colour).

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/entity_values.hpp"
#include "doc/vec.hpp"

namespace plandrix::io::payload {

// A refused payload; the text is for logs and tests, never shown.
struct PayloadError {
    std::string message;
};

template <class T>
using Read = std::expected<T, PayloadError>;

// Payloads come from files: nesting deeper than this is refused.
inline constexpr std::size_t kMaxJsonDepth = 128;
// The longest payload text read (64 MiB).
inline constexpr std::size_t kMaxPayloadBytes = 67'108'864;

// Compact JSON text, written member by member in the order it is given.
class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    // The key of the next member.
    JsonWriter& key(std::string_view k);
    JsonWriter& null();
    JsonWriter& boolean(bool b);
    JsonWriter& u64(std::uint64_t v);
    JsonWriter& i64(std::int64_t v);
    // Shortest text that reads back to the value, always with a fraction or
    // an exponent. A value that is not finite is written as `fallback`: one
    // bad number must not make the whole payload unreadable.
    JsonWriter& f64(double v, double fallback = 0.0);
    // UTF-8; invalid sequences replaced.
    JsonWriter& string(std::string_view s);
    // A value already in JSON text form.
    JsonWriter& raw(std::string_view json);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void append_quoted(std::string_view s);
    std::string out_;
    std::vector<bool> first_;
    bool after_key_ = false;
};

// Parses one JSON value: white space only around it, no key twice in an
// object, nesting at most `kMaxJsonDepth`, text at most `kMaxPayloadBytes`.
Read<nlohmann::json> parse_json(std::string_view text);

// The members of one record, found by key in the object form or by place
// in the array form.
class RecordReader {
public:
    // `keys` in declaration order; the first `required` of them must be
    // present in the array form (the object form checks each with `need`).
    static Read<RecordReader> open(const nlohmann::json& value, std::initializer_list<std::string_view> keys,
                                   std::size_t required_in_array);

    // The member's value, or null when it is absent.
    const nlohmann::json* find(std::string_view key) const;
    Read<const nlohmann::json*> need(std::string_view key) const;

private:
    const nlohmann::json* value_ = nullptr;
    std::vector<std::string_view> keys_;
};

Read<std::uint64_t> read_unsigned(const nlohmann::json& v, std::uint64_t max);
Read<std::int64_t> read_signed(const nlohmann::json& v, std::int64_t min, std::int64_t max);
// Any number; null gives `null_value` when it is given, else is refused.
Read<double> read_f64(const nlohmann::json& v, std::optional<double> null_value = std::nullopt);
Read<bool> read_bool(const nlohmann::json& v);
Read<std::string> read_string(const nlohmann::json& v);
// The name of a value without data: a string, or an object whose single
// member is the name with the value null ({"left":null}).
Read<std::string> read_variant_name(const nlohmann::json& v);

// An optional member: its default when absent, else read by `read`.
template <class T, class F>
Read<T> member_or(const RecordReader& r, std::string_view key, T fallback, F&& read) {
    const nlohmann::json* v = r.find(key);
    if (!v) return fallback;
    return read(*v);
}

// Assigns the value of a read to `out`, or returns its refusal from the
// enclosing reader.
#define PLANDRIX_PAYLOAD_CAT2(a, b) a##b
#define PLANDRIX_PAYLOAD_CAT(a, b) PLANDRIX_PAYLOAD_CAT2(a, b)
#define PAYLOAD_TRY(out, expr)                                                                     \
    auto PLANDRIX_PAYLOAD_CAT(payload_read_, __LINE__) = (expr);                                   \
    if (!PLANDRIX_PAYLOAD_CAT(payload_read_, __LINE__))                                            \
        return std::unexpected(PLANDRIX_PAYLOAD_CAT(payload_read_, __LINE__).error());             \
    out = std::move(*PLANDRIX_PAYLOAD_CAT(payload_read_, __LINE__))

// A JSON array read element by element; one refused element refuses it.
template <class T, class F>
Read<std::vector<T>> read_list(const nlohmann::json& v, F&& read_one) {
    if (!v.is_array()) return std::unexpected(PayloadError{"expected an array"});
    std::vector<T> out;
    out.reserve(v.size());
    for (const nlohmann::json& item : v) {
        PAYLOAD_TRY(T one, read_one(item));
        out.push_back(std::move(one));
    }
    return out;
}

// The shared value forms.
void write_color(JsonWriter& w, const doc::Color& c);
Read<doc::Color> read_color(const nlohmann::json& v);
void write_rgb(JsonWriter& w, const doc::Rgb& c);
Read<doc::Rgb> read_rgb(const nlohmann::json& v);
void write_lineweight(JsonWriter& w, const doc::Lineweight& lw);
Read<doc::Lineweight> read_lineweight(const nlohmann::json& v);
void write_vec2(JsonWriter& w, const doc::Vec2& p);
Read<doc::Vec2> read_vec2(const nlohmann::json& v);
// "#rrggbb" in lower-case digits, or null.
void write_hex_color(JsonWriter& w, const std::optional<doc::Rgb>& c);
Read<std::optional<doc::Rgb>> read_hex_color(const nlohmann::json& v);

}  // namespace plandrix::io::payload
