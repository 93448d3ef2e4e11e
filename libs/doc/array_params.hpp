#pragma once

// The parameters of an associative array, kept on the anonymous block that
// holds the array's items. The array commands and the array evaluation give
// these records their meaning; here they are plain data.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::doc {

// Columns and rows along the array's own axes.
struct RectArray {
    std::uint32_t cols = 0;
    std::uint32_t rows = 0;
    double col_spacing = 0.0;
    double row_spacing = 0.0;
    // The array's X axis against the block's, in radians.
    double axis_angle = 0.0;
    double row_elevation = 0.0;
    friend bool operator==(const RectArray&, const RectArray&) = default;
};

// Items around a centre, in concentric rows.
struct PolarArray {
    Vec2 center;
    std::uint32_t items = 0;
    // Angle filled by the items, in degrees; negative is clockwise.
    double fill = 0.0;
    bool rotate = false;
    std::uint32_t rows = 0;
    double row_spacing = 0.0;
    double row_elevation = 0.0;
    friend bool operator==(const PolarArray&, const PolarArray&) = default;
};

using ArrayKind = std::variant<RectArray, PolarArray>;

// An item that references another block than the array's source.
struct ReplacedItem {
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    std::uint32_t level = 0;
    std::string block;
    friend bool operator==(const ReplacedItem&, const ReplacedItem&) = default;
};

struct ArrayParams {
    std::string source;
    ArrayKind kind;
    std::uint32_t levels = 0;
    double level_spacing = 0.0;
    std::vector<ReplacedItem> replaced;
    friend bool operator==(const ArrayParams&, const ArrayParams&) = default;

    // Counts and levels at least 1 with a product of at most 10,000,000, a
    // source name that is not blank, finite numbers, and at most 10,000,000
    // replaced items.
    bool is_valid() const;
};

}  // namespace plandrix::doc
