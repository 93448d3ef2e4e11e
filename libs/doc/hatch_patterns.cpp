#include "doc/hatch_patterns.hpp"

#include <algorithm>

#include "doc/document.hpp"
#include "doc/header.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// ASCII case-insensitive match of a pattern's name.
auto named(std::string_view name) {
    return [name](const HatchPattern& p) { return text::iequals(p.name, name); };
}

// One line family of the library, in inches and degrees.
PatternLine family(double angle, double ox, double oy, double dx, double dy, std::vector<double> dashes = {}) {
    return PatternLine{angle, {ox, oy}, {dx, dy}, std::move(dashes)};
}

}  // namespace

std::vector<HatchPattern> builtin_hatch_patterns() {
    // The stored values: 0.176777, 0.0883885, 0.2651655 and 0.108253 are
    // these decimals, not rounded roots; the GRASS spacing is the full
    // double of 1/sqrt(2).
    const std::vector<double> brick_dash{0.3125, -0.0625, 0, -0.0625};
    const std::vector<double> square_dash{0.125, -0.125};
    const std::vector<double> earth_dash{0.25, -0.25};
    const std::vector<double> honey_dash{0.125, -0.25};
    constexpr double kGrassSpacing = 0.7071067811865476;
    return {
        {"SOLID", "Solid fill", {}},
        {"ANSI31", "Iron, brick, stone masonry", {family(45, 0, 0, 0, 0.125)}},
        {"ANSI32", "Steel", {family(45, 0, 0, 0, 0.375), family(45, 0.176777, 0, 0, 0.375)}},
        {"ANSI33",
         "Bronze, brass, copper",
         {family(45, 0, 0, 0, 0.25), family(45, 0.176777, 0, 0, 0.25, {0.125, -0.0625})}},
        {"ANSI34",
         "Plastic, rubber",
         {family(45, 0, 0, 0, 0.75), family(45, 0.0883885, 0, 0, 0.75), family(45, 0.176777, 0, 0, 0.75),
          family(45, 0.2651655, 0, 0, 0.75)}},
        {"ANSI35",
         "Fire brick, refractory",
         {family(45, 0, 0, 0, 0.25), family(45, 0.176777, 0, 0, 0.25, brick_dash)}},
        {"ANSI36", "Marble, slate, glass", {family(45, 0, 0, 0.21875, 0.125, brick_dash)}},
        {"ANSI37", "Lead, zinc, magnesium", {family(45, 0, 0, 0, 0.125), family(135, 0, 0, 0, 0.125)}},
        {"ANSI38",
         "Aluminum",
         {family(45, 0, 0, 0, 0.125), family(135, 0, 0, 0.25, 0.125, {0.3125, -0.1875})}},
        {"LINE", "Parallel horizontal lines", {family(0, 0, 0, 0, 0.125)}},
        {"NET", "Horizontal / vertical grid", {family(0, 0, 0, 0, 0.125), family(90, 0, 0, 0, 0.125)}},
        {"NET3",
         "Network pattern 0-60-120",
         {family(0, 0, 0, 0, 0.125), family(60, 0, 0, 0, 0.125), family(120, 0, 0, 0, 0.125)}},
        {"DOTS", "A series of dots", {family(0, 0, 0, 0.03125, 0.0625, {0, -0.0625})}},
        {"DASH", "Dashed lines", {family(0, 0, 0, 0.125, 0.125, {0.125, -0.125})}},
        {"BRICK",
         "Brick or masonry-type surface",
         {family(0, 0, 0, 0, 0.25), family(90, 0, 0, 0, 0.5, {0.25, -0.25}),
          family(90, 0.25, 0, 0, 0.5, {-0.25, 0.25})}},
        {"SQUARE",
         "Small aligned squares",
         {family(0, 0, 0, 0, 0.125, square_dash), family(90, 0, 0, 0, 0.125, square_dash)}},
        {"CROSS",
         "A series of crosses",
         {family(0, 0, 0, 0.25, 0.25, {0.125, -0.375}), family(90, 0.0625, -0.0625, 0.25, 0.25, {0.125, -0.375})}},
        {"EARTH",
         "Earth or ground (subterranean)",
         {family(0, 0, 0, 0.25, 0.25, earth_dash), family(0, 0, 0.09375, 0.25, 0.25, earth_dash),
          family(0, 0, 0.1875, 0.25, 0.25, earth_dash), family(90, 0.03125, 0.21875, 0.25, 0.25, earth_dash),
          family(90, 0.125, 0.21875, 0.25, 0.25, earth_dash), family(90, 0.21875, 0.21875, 0.25, 0.25, earth_dash)}},
        {"GRASS",
         "Grass area",
         {family(90, 0, 0, kGrassSpacing, kGrassSpacing, {0.1875, -1.226}), family(45, 0, 0, 0, 1, {0.1875, -0.8125}),
          family(135, 0, 0, 0, 1, {0.1875, -0.8125})}},
        {"HONEY",
         "Honeycomb pattern",
         {family(0, 0, 0, 0.1875, 0.108253, honey_dash), family(120, 0, 0, 0.1875, 0.108253, honey_dash),
          family(60, 0.125, 0, 0.1875, 0.108253, honey_dash)}},
        {"ZIGZAG",
         "Staircase effect",
         {family(0, 0, 0, 0.125, 0.125, square_dash), family(90, 0.125, 0, 0.125, 0.125, square_dash)}},
        {"AR-CONC",
         "Random dot and stone pattern",
         {family(50, 0, 0, 6.4, 4, {2.4, -9.6}), family(355, 0, 0, 4.32, 4.8, {1.92, -8}),
          family(100, 1.92, 0.8, 5.6, 5.28, {1.6, -8.8}), family(0, 1.12, 0.32, 3.36, 2.72, {0, -6.4})}},
        {"AR-SAND",
         "Random dot pattern",
         {family(37.5, 0, 0, 1.792, 1.4592, {0, -3.52, 0, -2.24}),
          family(7.5, 0, 0, 2.512, 1.1584, {0, -3.04, 0, -4.96}),
          family(-32.5, 0, 0, 1.456, 2.0992, {0, -4.32, 0, -1.76})}},
    };
}

std::optional<HatchPattern> find_pattern(std::span<const HatchPattern> patterns, std::string_view name) {
    auto it = std::ranges::find_if(patterns, named(name));
    if (it == patterns.end()) return std::nullopt;
    return *it;
}

std::optional<HatchPattern> builtin_hatch_pattern(std::string_view name) {
    auto all = builtin_hatch_patterns();
    auto it = std::ranges::find_if(all, named(name));
    if (it == all.end()) return std::nullopt;
    return std::move(*it);
}

std::optional<HatchPattern> builtin_hatch_pattern_for_drawing(const Document& drawing, std::string_view name) {
    auto pattern = builtin_hatch_pattern(name);
    if (!pattern) return std::nullopt;
    const HeaderValue* measurement = drawing.header.get("MEASUREMENT");
    if (!measurement || measurement->as_i64() != 1) return pattern;
    for (PatternLine& line : pattern->lines) {
        for (double& v : line.origin) v *= kMillimetresPerInch;
        for (double& v : line.delta) v *= kMillimetresPerInch;
        for (double& v : line.dashes) v *= kMillimetresPerInch;
    }
    return pattern;
}

}  // namespace plandrix::doc
