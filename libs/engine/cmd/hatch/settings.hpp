#pragma once

// The settings every hatch or gradient fill starts from: the JSON parameters
// of a run over the hatch variables of the current drawing (HPNAME, HPSCALE,
// HPANG, HPASSOC, HPSEPARATE, HPORIGIN, HPORIGINMODE, HPISLANDDETECTION), and
// the two small readers of island styles and gradient names.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::hatch {

// The accepted gradient names, in the order the "unknown gradient" message
// lists them. The INV forms are the same shapes with the colours swapped.
inline constexpr std::array<std::string_view, 10> kGradientNames{
    "LINEAR",    "CYLINDER",    "CURVED",    "SPHERICAL",    "HEMISPHERICAL",
    "INVLINEAR", "INVCYLINDER", "INVCURVED", "INVSPHERICAL", "INVHEMISPHERICAL"};

struct GradientSettings {
    // One of `kGradientNames`.
    std::string name = "LINEAR";
    // Radians.
    double angle = 0.0;
    doc::Color color1 = doc::Color::index(5);
    doc::Color color2 = doc::Color::index(7);
    bool centered = true;

    friend bool operator==(const GradientSettings&, const GradientSettings&) = default;
};

// The settings of a hatch or gradient about to be made.
struct HatchSettings {
    // "SOLID" is the solid fill.
    std::string pattern = "ANSI31";
    // Present only for a gradient fill.
    std::optional<GradientSettings> gradient;
    // Never below 1e-9.
    double scale = 1.0;
    // Radians.
    double angle = 0.0;
    // Used when the origin mode is 0.
    doc::Vec2 origin{0.0, 0.0};
    bool associative = true;
    // One hatch per picked area or object instead of one for all.
    bool separate = false;
    // 0 current origin, 1 bottom left, 2 bottom right, 3 top right, 4 top
    // left, 5 centre of the boundary's box.
    std::uint8_t origin_mode = 0;
    // 0 normal, 1 outer, 2 ignore.
    std::uint8_t island_style = 0;

    friend bool operator==(const HatchSettings&, const HatchSettings&) = default;
};

// The settings from `params` (only a JSON object is read) over the hatch
// variables of the current drawing, over the fixed defaults. `gradient` asks
// for the gradient fields. Never fails: an unusable value falls back.
HatchSettings hatch_settings(const Session& session, const nlohmann::json& params, bool gradient);

// "normal"/"n"/"0", "outer"/"o"/"1", "ignore"/"i"/"2" after trimming, in any
// ASCII case; none otherwise.
std::optional<std::uint8_t> parse_island_style(std::string_view text);

// The canonical gradient name the trimmed text names in any ASCII case; none
// otherwise.
std::optional<std::string> parse_gradient_name(std::string_view text);

}  // namespace plandrix::engine::cmd::hatch
