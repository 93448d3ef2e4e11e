#include "doc/header.hpp"

#include <cmath>
#include <limits>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

// Rounds halves away from zero and clamps to the 64-bit range instead of
// wrapping (a cast of an out-of-range double is undefined).
std::optional<std::int64_t> round_saturated(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    double r = std::round(v);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (r >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (r < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

}  // namespace

std::optional<std::int64_t> HeaderValue::as_i64() const {
    if (auto* i = std::get_if<Int>(&value)) return i->value;
    if (auto* r = std::get_if<Real>(&value)) return round_saturated(r->value);
    if (auto* t = std::get_if<Text>(&value)) return text::parse_i64(text::trim(t->value));
    return std::nullopt;
}

std::optional<double> HeaderValue::as_f64() const {
    if (auto* i = std::get_if<Int>(&value)) return static_cast<double>(i->value);
    if (auto* r = std::get_if<Real>(&value)) return r->value;
    if (auto* t = std::get_if<Text>(&value)) return text::parse_f64(text::trim(t->value));
    return std::nullopt;
}

nlohmann::json HeaderValue::to_json() const {
    if (auto* i = std::get_if<Int>(&value)) return i->value;
    if (auto* r = std::get_if<Real>(&value)) {
        if (!std::isfinite(r->value)) return nullptr;
        return r->value;
    }
    if (auto* t = std::get_if<Text>(&value)) return t->value;
    const Vec3& p = std::get<Point>(value).value;
    return nlohmann::json{{"x", p.x}, {"y", p.y}, {"z", p.z}};
}

std::string Header::normalize_name(std::string_view name) {
    std::size_t first = name.find_first_not_of('$');
    return text::ascii_upper(first == std::string_view::npos ? std::string_view{} : name.substr(first));
}

const HeaderValue* Header::get(std::string_view name) const {
    auto it = vars_.find(normalize_name(name));
    return it == vars_.end() ? nullptr : &it->second;
}

void Header::set(std::string_view name, HeaderValue value) {
    vars_.insert_or_assign(normalize_name(name), std::move(value));
}

void Header::set_str(std::string_view name, std::string_view text) {
    set(name, HeaderValue::Text{std::string(text)});
}

std::string Header::get_str(std::string_view name, std::string_view default_value) const {
    if (const HeaderValue* v = get(name))
        if (auto* t = std::get_if<HeaderValue::Text>(&v->value)) return t->value;
    return std::string(default_value);
}

double Header::get_f64(std::string_view name, double default_value) const {
    const HeaderValue* v = get(name);
    if (!v) return default_value;
    std::optional<double> d = v->as_f64();
    return d && std::isfinite(*d) ? *d : default_value;
}

std::int64_t Header::get_i64(std::string_view name, std::int64_t default_value) const {
    const HeaderValue* v = get(name);
    if (!v) return default_value;
    return v->as_i64().value_or(default_value);
}

std::optional<StoredView> Header::stored_view() const {
    const HeaderValue* ctr = get("VIEWCTR");
    if (!ctr) return std::nullopt;
    auto* centre = std::get_if<HeaderValue::Point>(&ctr->value);
    if (!centre) return std::nullopt;
    const HeaderValue* size_value = get("VIEWSIZE");
    if (!size_value) return std::nullopt;
    std::optional<double> size = size_value->as_f64();
    if (!size) return std::nullopt;
    Vec2 c = centre->value.xy();
    if (!c.is_finite() || !std::isfinite(*size) || !(*size > 1e-9)) return std::nullopt;
    return StoredView{c, *size};
}

}  // namespace plandrix::doc
