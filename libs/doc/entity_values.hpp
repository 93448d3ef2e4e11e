#pragma once

// The small values that entities carry besides their geometry: raw groups,
// lineweights, transparencies and annotation scales.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace plandrix::doc {

// One DXF group kept as read: its code and its value text (numbers included,
// exactly as the file holds them).
struct RawTag {
    std::int32_t code = 0;
    std::string value;
    friend bool operator==(const RawTag&, const RawTag&) = default;

    // {"code": n, "value": text}
    nlohmann::json serialize() const;
};

struct Lineweight {
    struct ByLayer { friend constexpr bool operator==(ByLayer, ByLayer) = default; };
    struct ByBlock { friend constexpr bool operator==(ByBlock, ByBlock) = default; };
    struct Default { friend constexpr bool operator==(Default, Default) = default; };
    // Width in hundredths of a millimetre (25 is 0.25 mm); any 16-bit value
    // is held as given.
    struct Mm100 {
        std::uint16_t value = 0;
        friend constexpr bool operator==(Mm100, Mm100) = default;
    };
    std::variant<ByLayer, ByBlock, Default, Mm100> value = ByLayer{};

    // The standard widths, in hundredths of a millimetre, in ascending order.
    static constexpr std::array<std::uint16_t, 24> kStandardMm100{
        0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

    friend bool operator==(const Lineweight&, const Lineweight&) = default;
    // "ByLayer", "ByBlock", "Default" or the width as "0.25 mm".
    std::string display_name() const;
    // "byLayer", "byBlock", "default" or {"mm100": n}.
    nlohmann::json serialize() const;
};

struct Transparency {
    struct ByLayer { friend constexpr bool operator==(ByLayer, ByLayer) = default; };
    struct ByBlock { friend constexpr bool operator==(ByBlock, ByBlock) = default; };
    struct Percent {
        std::uint8_t value = 0;
        friend constexpr bool operator==(Percent, Percent) = default;
    };
    std::variant<ByLayer, ByBlock, Percent> value = ByLayer{};

    friend bool operator==(const Transparency&, const Transparency&) = default;
    // "ByLayer", "ByBlock" or the bare percentage ("0", "90"); not clamped.
    std::string display_name() const;
    // "byLayer", "byBlock" or {"percent": n}.
    nlohmann::json serialize() const;
};

struct AnnoScale {
    std::string name;
    double paper_units = 1.0;
    double drawing_units = 1.0;
    friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
    // drawing_units / paper_units, 1 when either or the quotient is not
    // positive and finite.
    double factor() const;
    // {"name", "paperUnits", "drawingUnits"}
    nlohmann::json serialize() const;
};

}  // namespace plandrix::doc
