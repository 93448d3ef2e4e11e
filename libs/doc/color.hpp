#pragma once

// The colour value of the drawing model and its index palette.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/error.hpp"

namespace plandrix::doc {

// A true colour.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;

    // "#rrggbb" (the '#' optional, blanks around it trimmed).
    static std::optional<Rgb> parse_hex(std::string_view text);
    // The closest index colour 1 to 255 (the first of equals).
    std::uint8_t nearest_index() const;
};

class Color {
public:
    struct ByLayer { friend constexpr bool operator==(ByLayer, ByLayer) = default; };
    struct ByBlock { friend constexpr bool operator==(ByBlock, ByBlock) = default; };
    struct Index {
        std::uint8_t index = 7;
        friend constexpr bool operator==(Index, Index) = default;
    };
    struct True {
        Rgb rgb;
        friend constexpr bool operator==(True, True) = default;
    };
    using Value = std::variant<ByLayer, ByBlock, Index, True>;

    constexpr Color() = default;
    constexpr Color(Value v) : value_(v) {}
    static constexpr Color by_layer() { return Color(ByLayer{}); }
    static constexpr Color by_block() { return Color(ByBlock{}); }
    static constexpr Color index(std::uint8_t i) { return Color(Index{i}); }
    static constexpr Color true_color(Rgb rgb) { return Color(True{rgb}); }

    const Value& value() const { return value_; }
    bool is_by_layer() const { return std::holds_alternative<ByLayer>(value_); }
    bool is_by_block() const { return std::holds_alternative<ByBlock>(value_); }
    friend constexpr bool operator==(const Color&, const Color&) = default;

    // "ByLayer", "Red", "Color 42", "255,128,0".
    std::string display_name() const;
    // A colour as the user types it, or none.
    static std::optional<Color> parse(std::string_view text);
    // The colour to draw with; ByLayer and ByBlock follow one level.
    Rgb resolve_rgb(const Color& layer_color, const Color& block_color) const;

    // {"kind": "index", "value": 5} and the other forms.
    nlohmann::json serialize() const;
    // Reads the object form or the [kind, value] array form.
    static std::expected<Color, JsonError> from_json(const nlohmann::json& j);

private:
    Value value_ = ByLayer{};
};

// The 256-entry index palette, built once on first use.
const std::array<Rgb, 256>& palette();

// The colour of a plot style: null, or "#rrggbb" in lower-case digits.
nlohmann::json optional_rgb_to_json(const std::optional<Rgb>& rgb);
std::expected<std::optional<Rgb>, JsonError> optional_rgb_from_json(const nlohmann::json& j);

}  // namespace plandrix::doc
