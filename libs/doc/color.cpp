#include "doc/color.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "doc/json_read.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

constexpr std::string_view kKinds[] = {"byLayer", "byBlock", "index", "true"};

}  // namespace

// ---------------------------------------------------------------- JSON form

nlohmann::json Color::serialize() const {
    struct Visitor {
        nlohmann::json operator()(ByLayer) const { return {{"kind", "byLayer"}}; }
        nlohmann::json operator()(ByBlock) const { return {{"kind", "byBlock"}}; }
        nlohmann::json operator()(Index i) const { return {{"kind", "index"}, {"value", i.index}}; }
        nlohmann::json operator()(True t) const {
            return {{"kind", "true"}, {"value", nlohmann::json::array({t.rgb.r, t.rgb.g, t.rgb.b})}};
        }
    };
    return std::visit(Visitor{}, value_);
}

namespace {

using json_read::invalid_length;
using json_read::invalid_type;
using json_read::missing_field;
using json_read::read_u8;

// Three integers 0 to 255, red first.
std::expected<Rgb, JsonError> read_channels(const nlohmann::json& j) {
    if (!j.is_array()) return std::unexpected(invalid_type(j, "the three channels [r, g, b]"));
    if (j.size() < 3) return std::unexpected(invalid_length(j.size(), "three elements"));
    std::uint8_t c[3];
    for (std::size_t k = 0; k < 3; ++k) {
        auto v = read_u8(j[k]);
        if (!v) return std::unexpected(v.error());
        c[k] = *v;
    }
    if (j.size() > 3) return std::unexpected(invalid_length(j.size(), "fewer elements in array"));
    return Rgb{c[0], c[1], c[2]};
}

// The colour of a kind and its value; `value` is null when the value is
// absent (only byLayer and byBlock reach here without one).
std::expected<Color, JsonError> read_kind_value(const nlohmann::json& kind, const nlohmann::json* value) {
    if (!kind.is_string()) return std::unexpected(invalid_type(kind, "a colour kind"));
    const auto& k = kind.get_ref<const std::string&>();
    if (k == "byLayer" || k == "byBlock") {
        if (value && !value->is_null()) return std::unexpected(invalid_type(*value, "no value"));
        return k == "byLayer" ? Color::by_layer() : Color::by_block();
    }
    if (k == "index") {
        if (!value) return std::unexpected(missing_field("value"));
        auto i = read_u8(*value);
        if (!i) return std::unexpected(i.error());
        return Color::index(*i);
    }
    if (k == "true") {
        if (!value) return std::unexpected(missing_field("value"));
        auto rgb = read_channels(*value);
        if (!rgb) return std::unexpected(rgb.error());
        return Color::true_color(*rgb);
    }
    return std::unexpected(json_read::unknown_variant(k, kKinds));
}

}  // namespace

std::expected<Color, JsonError> Color::from_json(const nlohmann::json& j) {
    if (j.is_object()) {
        // A parsed object holds each key once, so "duplicate field" cannot
        // arise here; the value is read only once the kind is known.
        auto kind = j.find("kind");
        if (kind == j.end()) return std::unexpected(missing_field("kind"));
        auto value = j.find("value");
        return read_kind_value(*kind, value == j.end() ? nullptr : &*value);
    }
    if (j.is_array()) {
        if (j.size() < 2) return std::unexpected(invalid_length(j.size(), "a colour"));
        if (j.size() > 2) return std::unexpected(invalid_length(j.size(), "fewer elements in array"));
        return read_kind_value(j[0], &j[1]);
    }
    return std::unexpected(invalid_type(j, "a colour"));
}

nlohmann::json optional_rgb_to_json(const std::optional<Rgb>& rgb) {
    if (!rgb) return nullptr;
    return fmt::format("#{:02x}{:02x}{:02x}", rgb->r, rgb->g, rgb->b);
}

std::expected<std::optional<Rgb>, JsonError> optional_rgb_from_json(const nlohmann::json& j) {
    if (j.is_null()) return std::optional<Rgb>{};
    if (j.is_string()) {
        std::string_view s = text::trim(j.get_ref<const std::string&>());
        while (!s.empty() && s.front() == '#') s.remove_prefix(1);
        if (auto rgb = Rgb::parse_hex(s)) return rgb;
        return std::unexpected(JsonError{"colour must be \"#rrggbb\""});
    }
    if (j.is_array() && j.size() == 3) {
        Rgb rgb;
        std::uint8_t* c[3] = {&rgb.r, &rgb.g, &rgb.b};
        bool ok = true;
        for (std::size_t k = 0; k < 3 && ok; ++k) {
            auto v = read_u8(j[k]);
            if (v) *c[k] = *v;
            ok = v.has_value();
        }
        if (ok) return rgb;
    }
    return std::unexpected(JsonError{
        fmt::format("{} matches neither a \"#rrggbb\" text nor an array [r, g, b] of integers 0 to 255",
                    json_read::unexpected(j))});
}

// ------------------------------------------------------------------ palette

namespace {

std::array<Rgb, 256> build_palette() {
    std::array<Rgb, 256> p{};
    constexpr Rgb fixed[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},
                               {0, 255, 255}, {0, 0, 255},   {255, 0, 255},   {255, 255, 255},
                               {128, 128, 128}, {192, 192, 192}};
    for (int k = 0; k < 10; ++k) p[k] = fixed[k];
    constexpr double kBrightness[5] = {255, 204, 153, 127, 76};
    for (int k = 10; k < 250; ++k) {
        int i = k - 10;
        int sector = i / 40;
        double f = ((i / 10) % 4) * 0.25;
        double c[3] = {0, 0, 0};
        switch (sector) {
            case 0: c[0] = 1; c[1] = f; c[2] = 0; break;
            case 1: c[0] = 1 - f; c[1] = 1; c[2] = 0; break;
            case 2: c[0] = 0; c[1] = 1; c[2] = f; break;
            case 3: c[0] = 0; c[1] = 1 - f; c[2] = 1; break;
            case 4: c[0] = f; c[1] = 0; c[2] = 1; break;
            default: c[0] = 1; c[1] = 0; c[2] = 1 - f; break;
        }
        double d = kBrightness[(k % 10) / 2];
        std::uint8_t out[3];
        for (int ch = 0; ch < 3; ++ch) {
            double factor = (k % 2 == 1) ? c[ch] * 0.5 + 0.5 : c[ch];
            double v = std::floor(factor * d);
            out[ch] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        p[k] = Rgb{out[0], out[1], out[2]};
    }
    constexpr std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
    for (int k = 0; k < 6; ++k) p[250 + k] = Rgb{greys[k], greys[k], greys[k]};
    return p;
}

}  // namespace

const std::array<Rgb, 256>& palette() {
    // A function-local static is initialised exactly once even when several
    // threads arrive together; later readers take no lock.
    static const std::array<Rgb, 256> table = build_palette();
    return table;
}

// -------------------------------------------------------------- resolution

namespace {

// The colour of an Index or True value; none for ByLayer and ByBlock.
std::optional<Rgb> direct_rgb(const Color::Value& v) {
    if (const auto* i = std::get_if<Color::Index>(&v)) return palette()[i->index];
    if (const auto* t = std::get_if<Color::True>(&v)) return t->rgb;
    return std::nullopt;
}

}  // namespace

Rgb Color::resolve_rgb(const Color& layer_color, const Color& block_color) const {
    if (auto rgb = direct_rgb(value_)) return *rgb;
    const Color& other = is_by_layer() ? layer_color : block_color;
    if (auto rgb = direct_rgb(other.value_)) return *rgb;
    return palette()[7];
}

std::uint8_t Rgb::nearest_index() const {
    const auto& p = palette();
    std::uint8_t best = 1;
    int best_distance = std::numeric_limits<int>::max();
    for (int k = 1; k < 256; ++k) {
        int dr = int(r) - p[k].r, dg = int(g) - p[k].g, db = int(b) - p[k].b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<std::uint8_t>(k);
        }
    }
    return best;
}

// ---------------------------------------------------------------- text forms

namespace {

constexpr std::string_view kIndexNames[8] = {"", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};

bool all_ascii_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// ASCII digits only (no sign), value 0 to 255.
std::optional<std::uint8_t> parse_channel(std::string_view s) {
    if (!all_ascii_digits(s)) return std::nullopt;
    auto v = text::parse_u64(s);
    if (!v || *v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Color::display_name() const {
    struct Visitor {
        std::string operator()(ByLayer) const { return "ByLayer"; }
        std::string operator()(ByBlock) const { return "ByBlock"; }
        std::string operator()(Index i) const {
            if (i.index >= 1 && i.index <= 7) return std::string(kIndexNames[i.index]);
            return fmt::format("Color {}", i.index);
        }
        std::string operator()(True t) const { return fmt::format("{},{},{}", t.rgb.r, t.rgb.g, t.rgb.b); }
    };
    return std::visit(Visitor{}, value_);
}

std::optional<Color> Color::parse(std::string_view input) {
    const std::string s = text::ascii_lower(text::trim(input));

    static constexpr std::pair<std::string_view, std::uint8_t> kWords[] = {
        {"red", 1},  {"yellow", 2},  {"green", 3}, {"cyan", 4},
        {"blue", 5}, {"magenta", 6}, {"white", 7}, {"black", 7},
    };
    for (auto [word, index] : kWords)
        if (s == word) return Color::index(index);
    if (s == "bylayer") return Color::by_layer();
    if (s == "byblock") return Color::by_block();

    if (s.starts_with("color ")) {
        std::string_view rest = text::trim(std::string_view(s).substr(6));
        if (!all_ascii_digits(rest)) return std::nullopt;
        auto v = text::parse_u64(rest);
        if (!v || *v < 1 || *v > 255) return std::nullopt;
        return Color::index(static_cast<std::uint8_t>(*v));
    }

    if (all_ascii_digits(s)) {
        auto v = text::parse_u64(s);  // none on overflow: far above 256
        if (!v) return std::nullopt;
        if (*v == 0) return Color::by_block();
        if (*v == 256) return Color::by_layer();
        if (*v <= 255) return Color::index(static_cast<std::uint8_t>(*v));
        return std::nullopt;
    }

    if (s.starts_with('#')) {
        if (auto rgb = Rgb::parse_hex(s)) return Color::true_color(*rgb);
        return std::nullopt;
    }

    std::uint8_t channels[3];
    std::size_t count = 0;
    std::string_view rest = s;
    while (true) {
        std::size_t comma = rest.find(',');
        auto channel = parse_channel(text::trim(rest.substr(0, comma)));
        if (!channel || count == 3) return std::nullopt;
        channels[count++] = *channel;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (count != 3) return std::nullopt;
    return Color::true_color(Rgb{channels[0], channels[1], channels[2]});
}

std::optional<Rgb> Rgb::parse_hex(std::string_view input) {
    std::string_view s = text::trim(input);
    if (s.starts_with('#')) s.remove_prefix(1);
    if (s.size() != 6) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v)};
}

}  // namespace plandrix::doc
