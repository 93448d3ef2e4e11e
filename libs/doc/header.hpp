#pragma once

// The header of a drawing: its named, drawing-wide settings (format version,
// current layer and colour, units, limits, snap and grid, the stored view …).
//
// Every operation normalises the variable name first, so "$clayer",
// "$$CLAYER" and "CLAYER" name one entry. Readers never fail: a missing
// variable, a value of another type or unreadable text gives the caller's
// default (or none).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"

namespace plandrix::doc {

// The value of one header variable.
struct HeaderValue {
    struct Int {
        std::int64_t value = 0;
        friend bool operator==(const Int&, const Int&) = default;
    };
    struct Real {
        double value = 0.0;
        friend bool operator==(const Real&, const Real&) = default;
    };
    struct Text {
        std::string value;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Point {
        Vec3 value;
        friend bool operator==(const Point&, const Point&) = default;
    };
    std::variant<Int, Real, Text, Point> value = Int{};

    HeaderValue() = default;
    HeaderValue(Int v) : value(v) {}
    HeaderValue(Real v) : value(v) {}
    HeaderValue(Text v) : value(std::move(v)) {}
    HeaderValue(Point v) : value(v) {}

    friend bool operator==(const HeaderValue&, const HeaderValue&) = default;

    // An Int as it is; a finite Real rounded to the nearest integer (halves
    // away from zero) and saturated to the 64-bit range; a Text trimmed and
    // read as a signed decimal integer; none otherwise.
    std::optional<std::int64_t> as_i64() const;
    // An Int converted; a Real as it is (infinite and not-a-number too); a
    // Text trimmed and read as a real number; none for a Point or bad text.
    std::optional<double> as_f64() const;
    // Int: integer; Real: number, or null when not finite; Text: string;
    // Point: {"x", "y", "z"}.
    nlohmann::json to_json() const;
};

// The model view kept in the header (VIEWCTR and VIEWSIZE).
struct StoredView {
    Vec2 centre;
    double size = 0.0;
    friend bool operator==(const StoredView&, const StoredView&) = default;
};

// A sorted map from normalised variable name to value, iterated in ascending
// byte order of the names.
class Header {
public:
    using Map = std::map<std::string, HeaderValue, std::less<>>;

    // Drops every leading "$" and upper-cases ASCII letters (nothing else
    // changes case).
    static std::string normalize_name(std::string_view name);

    // The stored value, or null when the variable is absent. The pointer
    // stays valid until the header is changed.
    const HeaderValue* get(std::string_view name) const;
    // Stores the value, replacing one of the same name.
    void set(std::string_view name, HeaderValue value);
    void set_str(std::string_view name, std::string_view text);

    // The stored text when the variable holds a Text, else the default.
    std::string get_str(std::string_view name, std::string_view default_value) const;
    // The variable as a finite real (a Text is trimmed and read), else the
    // default. Unlike `HeaderValue::as_f64`, infinities and not-a-number
    // give the default.
    double get_f64(std::string_view name, double default_value) const;
    // `HeaderValue::as_i64` of the variable, else the default.
    std::int64_t get_i64(std::string_view name, std::int64_t default_value) const;

    // VIEWCTR (a Point) and VIEWSIZE (a number, or text holding one) when the
    // centre is finite and the size finite and above 1e-9; none otherwise.
    std::optional<StoredView> stored_view() const;

    // The header every new drawing starts from: format version, current
    // properties and styles, units, point display, snap and grid, annotation
    // scale.
    static Header base_defaults();
    // The base header plus the settings of a drawing in inches.
    static Header imperial_defaults();
    // The base header plus the settings of a drawing in millimetres (no
    // chamfer distances).
    static Header metric_defaults();

    std::size_t size() const { return vars_.size(); }
    bool empty() const { return vars_.empty(); }
    Map::const_iterator begin() const { return vars_.begin(); }
    Map::const_iterator end() const { return vars_.end(); }

    friend bool operator==(const Header&, const Header&) = default;

private:
    Map vars_;
};

}  // namespace plandrix::doc
