#pragma once

// The multiline style: the element lines, caps, joints and fill that a
// multiline is drawn with. A multiline keeps its own copy of the style it was
// made with, so the record is a plain value.

#include <expected>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/error.hpp"

namespace plandrix::doc {

// One element line, drawn parallel to the multiline's axis.
struct MLineElement {
    double offset = 0.0;
    Color color = Color::by_layer();
    std::string linetype = "ByLayer";

    friend bool operator==(const MLineElement&, const MLineElement&) = default;

    nlohmann::json to_json() const;
    // The object {offset, color, linetype} (absent keys keep the defaults
    // above, unknown keys are skipped) or the array of those values.
    static std::expected<MLineElement, JsonError> from_json(const nlohmann::json& j);
};

// How one end of a multiline is closed.
struct MLineCaps {
    bool line = false;
    bool outer_arc = false;
    bool inner_arcs = false;
    // Against the multiline's direction, in radians.
    double angle = std::numbers::pi / 2.0;

    friend bool operator==(const MLineCaps&, const MLineCaps&) = default;

    nlohmann::json to_json() const;
    static std::expected<MLineCaps, JsonError> from_json(const nlohmann::json& j);
};

// A default-constructed style is the built-in STANDARD style.
struct MLineStyle {
    std::string name = "STANDARD";
    std::string description;
    std::vector<MLineElement> elements{
        MLineElement{0.5, Color::by_layer(), "ByLayer"},
        MLineElement{-0.5, Color::by_layer(), "ByLayer"},
    };
    MLineCaps start_caps;
    MLineCaps end_caps;
    bool joints = false;
    // The background fill; none draws no fill.
    std::optional<Color> fill;

    friend bool operator==(const MLineStyle&, const MLineStyle&) = default;

    // A fresh STANDARD style: two ByLayer elements at +0.5 and -0.5, square
    // caps that draw nothing, no joints, no fill.
    static MLineStyle standard() { return MLineStyle{}; }

    // {name, description, elements, startCaps, endCaps, joints, fill}; no
    // fill is written as null.
    nlohmann::json to_json() const;
    // The object form (absent keys take the STANDARD values, unknown keys are
    // skipped) or the array of the values in field order.
    static std::expected<MLineStyle, JsonError> from_json(const nlohmann::json& j);
};

}  // namespace plandrix::doc
