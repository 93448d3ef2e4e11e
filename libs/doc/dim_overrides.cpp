#include "doc/dim_overrides.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

using nlohmann::json;

bool is_lineweight(std::string_view key) { return key == "dimLineweight" || key == "extLineweight"; }

json to_flag(const json& v) {
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        const std::string s = text::ascii_lower(v.get<std::string>());
        return s == "1" || s == "on" || s == "yes" || s == "true";
    }
    return v;
}

json to_number(std::string_view key, const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1u : 0u;
    if (!v.is_string()) return v;
    const std::string& s = v.get_ref<const std::string&>();
    if (const std::optional<double> d = text::parse_f64(text::trim(s))) {
        if (std::isfinite(*d)) return *d;
        return nullptr;
    }
    if (is_lineweight(key)) {
        const std::string word = text::ascii_lower(text::trim(s));
        if (word == "bylayer") return -1;
        if (word == "byblock") return -2;
        if (word == "default") return -3;
    }
    return v;
}

json to_text(const json& v) {
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_float()) return text::format_f64(v.get<double>());
    return v;
}

// A colour from a number or a typed colour; none when the value is neither.
std::optional<json> to_color(const json& v) {
    if (v.is_number_integer()) {
        const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= 32767u
                                                  : v.get<std::int64_t>() >= -32768 && v.get<std::int64_t>() <= 32767;
        if (!fits) return std::nullopt;
        const std::int64_t n = v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                                       : v.get<std::int64_t>();
        if (n == 0) return Color::by_block().serialize();
        if (n >= 1 && n <= 255) return Color::index(static_cast<std::uint8_t>(n)).serialize();
        return Color::by_layer().serialize();
    }
    if (v.is_string()) {
        if (const std::optional<Color> c = Color::parse(v.get_ref<const std::string&>())) return c->serialize();
        return std::nullopt;
    }
    if (v.is_number_float()) return std::nullopt;
    return v;  // an object or array is left for the read-back to judge
}

// Rounds the converted value of a small-integer or lineweight field; none
// when it is refused.
std::optional<json> cleaned_number(std::string_view key, const json& current, const json& v) {
    if (is_lineweight(key)) {
        if (v.is_number_float()) return static_cast<std::int64_t>(std::round(v.get<double>()));
        return v;
    }
    if (!current.is_number_unsigned() || v.is_number_unsigned()) return v;
    const double d = v.get<double>();
    const double lowest = key == "angularDecimals" ? -1.0 : 0.0;
    if (!(d >= lowest)) return std::nullopt;
    const double r = std::round(d);
    if (r > 255.0) return std::nullopt;
    return static_cast<std::uint64_t>(r < 0.0 ? 0.0 : r);
}

bool in_range(std::string_view key, double v) {
    if (key == "scale" || key == "arrowSize" || key == "tickSize" || key == "fixedExtLength") return v >= 0.0;
    if (key == "textHeight" || key == "tolScale") return v > 0.0;
    if (key == "fit" || key == "angularZeroSuppression") return v <= 3.0;
    if (key == "tolJust" || key == "textMove" || key == "textFill" || key == "arcSymbol") return v <= 2.0;
    if (key == "jogAngle") return v >= 5.0 && v <= 90.0;
    if (is_lineweight(key)) return v >= -3.0 && v <= 211.0;
    return true;
}

// The value converted to the kind of the field's current value, cleaned and
// range-checked; none when it is refused before the read-back.
std::optional<json> converted(std::string_view key, const json& current, const json& value) {
    json v = value;
    if (current.is_boolean()) {
        v = to_flag(value);
    } else if (current.is_number()) {
        v = to_number(key, value);
    } else if (current.is_string()) {
        v = to_text(value);
    } else if (current.is_object()) {
        std::optional<json> c = to_color(value);
        if (!c) return std::nullopt;
        v = std::move(*c);
    }
    if (current.is_number() && v.is_number()) {
        std::optional<json> cleaned = cleaned_number(key, current, v);
        if (!cleaned) return std::nullopt;
        v = std::move(*cleaned);
    }
    if (v.is_number() && !in_range(key, v.get<double>())) return std::nullopt;
    return v;
}

bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }

}  // namespace

std::vector<std::string> DimStyle::apply_overrides(const Overrides& overrides) {
    std::vector<std::string> refused;
    if (overrides.empty()) return refused;
    json working = to_json();
    for (const auto& [name, value] : overrides) {
        const std::optional<std::string_view> key = field_key(name);
        if (!key || *key == "name") {
            refused.push_back(name);
            continue;
        }
        const std::string k(*key);
        const json previous = working[k];
        std::optional<json> v = converted(k, previous, value);
        if (!v) {
            refused.push_back(name);
            continue;
        }
        working[k] = std::move(*v);
        if (std::expected<DimStyle, JsonError> read = from_json(working)) {
            *this = std::move(*read);
        } else {
            // Later entries are checked against a valid object.
            working[k] = previous;
            refused.push_back(name);
        }
    }
    return refused;
}

DimStyle DimStyle::with_overrides(const Overrides& overrides) const {
    DimStyle copy = *this;
    if (!overrides.empty()) copy.apply_overrides(overrides);
    return copy;
}

void move_line_to_text(const DimStyle& style, Dimension& dim, double fallback_scale) {
    if (style.text_move != 0 || !dim.user_text_pos) return;
    Vec2 dir;
    if (const auto* linear = std::get_if<DimKind::Linear>(&dim.kind.value)) {
        dir = Vec2{std::cos(linear->rotation), std::sin(linear->rotation)};
    } else if (std::holds_alternative<DimKind::Aligned>(dim.kind.value)) {
        const Vec2 d = dim.p14.xy() - dim.p13.xy();
        const double len = d.length();
        if (len > 1e-9) dir = d * (1.0 / len);
    } else {
        return;
    }
    if (!dir.is_finite() || (dir.x == 0.0 && dir.y == 0.0)) return;

    const double s = positive_finite(style.scale) ? style.scale : positive_finite(fallback_scale) ? fallback_scale : 1.0;
    const double h = style.text_height * s;
    const double dx = dir.x, dy = dir.y;
    const bool up_left = (std::abs(dx) > 1e-9 && dx > 0.0) || (std::abs(dx) <= 1e-9 && dy > 0.0);
    const Vec2 n = up_left ? Vec2{-dy, dx} : Vec2{dy, -dx};
    const double apart = h / 2.0 + s * std::abs(style.text_gap);
    const Vec2 line = dim.defpt.xy();
    Vec2 offset;
    switch (style.text_above) {
        case 0: offset = n * (h * style.text_vertical_pos); break;
        case 2: {
            const Vec2 w = line - dim.p13.xy();
            const double c = dx * w.y - dy * w.x;
            offset = (c >= 0.0 ? Vec2{-dy, dx} : Vec2{dy, -dx}) * apart;
            break;
        }
        case 4: offset = n * -apart; break;
        default: offset = n * apart; break;
    }
    const Vec2 t = dim.text_mid.xy() - offset - line;
    const double c = -dy * t.x + dx * t.y;
    const Vec2 move{-dy * c, dx * c};
    if (!move.is_finite()) return;
    dim.defpt.x += move.x;
    dim.defpt.y += move.y;
}

}  // namespace plandrix::doc
