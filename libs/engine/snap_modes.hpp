#pragma once

// Object-snap modes: the bits of one integer set, their display labels and
// the typed keywords that name one mode.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plandrix::engine {

using OsnapMode = std::uint32_t;

inline constexpr OsnapMode kOsnapEndpoint = 1;
inline constexpr OsnapMode kOsnapMidpoint = 2;
inline constexpr OsnapMode kOsnapCenter = 4;
inline constexpr OsnapMode kOsnapNode = 8;
inline constexpr OsnapMode kOsnapQuadrant = 16;
inline constexpr OsnapMode kOsnapIntersection = 32;
inline constexpr OsnapMode kOsnapInsertion = 64;
inline constexpr OsnapMode kOsnapPerpendicular = 128;
inline constexpr OsnapMode kOsnapTangent = 256;
inline constexpr OsnapMode kOsnapNearest = 512;
inline constexpr OsnapMode kOsnapGeometricCenter = 1024;
inline constexpr OsnapMode kOsnapApparent = 2048;
inline constexpr OsnapMode kOsnapExtension = 4096;
inline constexpr OsnapMode kOsnapParallel = 8192;
// Running snaps are suspended: a set holding it finds nothing.
inline constexpr OsnapMode kOsnapSuspended = 16384;
// Hatch entities take part (the OSNAPHATCH setting).
inline constexpr OsnapMode kOsnapHatch = 65536;

struct OsnapLabel {
    OsnapMode value = 0;
    std::string_view label;
};

// The fourteen modes in the order markers are listed.
inline constexpr std::array<OsnapLabel, 14> kOsnapLabels{{
    {kOsnapEndpoint, "Endpoint"},
    {kOsnapMidpoint, "Midpoint"},
    {kOsnapCenter, "Center"},
    {kOsnapGeometricCenter, "Geometric Center"},
    {kOsnapNode, "Node"},
    {kOsnapQuadrant, "Quadrant"},
    {kOsnapIntersection, "Intersection"},
    {kOsnapExtension, "Extension"},
    {kOsnapInsertion, "Insertion"},
    {kOsnapPerpendicular, "Perpendicular"},
    {kOsnapTangent, "Tangent"},
    {kOsnapNearest, "Nearest"},
    {kOsnapApparent, "Apparent Intersection"},
    {kOsnapParallel, "Parallel"},
}};

// The mode a typed keyword names ("end", "_int", "'Endp"), or none when the
// text is no keyword. "none" and its abbreviations give 0: no snap, a valid
// answer.
std::optional<OsnapMode> parse_osnap_mode(std::string_view text);

// The label of a single mode bit 0 to 13; "Snap" for anything else.
std::string osnap_mode_label(OsnapMode kind);

// The text trimmed of white space, then of every leading '_' and '\''.
std::string trim_input_prefix(std::string_view text);

}  // namespace plandrix::engine
