#pragma once

// The entity record: handle, common properties and the geometry of its kind.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "doc/entity_kinds.hpp"

namespace plandrix::doc {

// One DXF group kept as read: its code and its value text.
struct RawTag {
    std::int32_t code = 0;
    std::string value;
    friend bool operator==(const RawTag&, const RawTag&) = default;
};

struct Lineweight {
    struct ByLayer { friend constexpr bool operator==(ByLayer, ByLayer) = default; };
    struct ByBlock { friend constexpr bool operator==(ByBlock, ByBlock) = default; };
    struct Default { friend constexpr bool operator==(Default, Default) = default; };
    struct Mm100 {
        std::uint16_t value = 0;
        friend constexpr bool operator==(Mm100, Mm100) = default;
    };
    std::variant<ByLayer, ByBlock, Default, Mm100> value = ByLayer{};

    friend bool operator==(const Lineweight&, const Lineweight&) = default;
    std::string display_name() const;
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
    std::string display_name() const;
};

struct AnnoScale {
    std::string name;
    double paper_units = 1.0;
    double drawing_units = 1.0;
    friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
    // drawing_units / paper_units, 1 when either or the quotient is not
    // positive and finite.
    double factor() const;
};

struct Common {
    std::string layer = "0";
    Color color;
    std::string linetype = "ByLayer";
    Lineweight lineweight;
    double ltscale = 1.0;
    Transparency transparency;
    bool visible = true;
    double thickness = 0.0;
    Vec3 extrusion{0.0, 0.0, 1.0};
    std::string plot_style = "ByLayer";
    std::vector<AnnoScale> anno_scales;
    std::vector<RawTag> xdata;

    friend bool operator==(const Common&, const Common&) = default;
};

struct Entity {
    Handle handle;
    Common common;
    EntityKind kind;

    friend bool operator==(const Entity&, const Entity&) = default;
};

}  // namespace plandrix::doc
