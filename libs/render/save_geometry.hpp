#pragma once

// The drawn forms of dimensions and tables that a DXF save puts into the
// blocks those entities name.
//
// Seam: the rendering library is not in this tree yet. Until it is, a
// dimension and a table draw nothing, so their generated blocks are empty
// (still named and listed, so every record keeps its reference).

#include <optional>
#include <string>
#include <vector>

#include "doc/color.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"

namespace plandrix::render {

struct DimensionGeometry {
    std::vector<std::vector<doc::Vec2>> polylines;
    std::vector<bool> extension;
    std::vector<std::vector<doc::Vec2>> arrowheads;
    std::optional<std::vector<doc::Vec2>> text_background;
    std::vector<std::size_t> after_background;
    std::string text;
    doc::Vec2 text_position;
    double text_rotation = 0.0;
    double text_height = 0.0;
};

inline DimensionGeometry dimension_geometry(const doc::Document& /*document*/,
                                            const doc::Dimension& /*dimension*/) {
    return {};
}

// The MTEXT contents of a dimension's text: the diameter sign as "%%c", a
// percent sign before another one or before the diameter sign as "%%%".
inline std::string dimension_text_to_mtext(const DimensionGeometry& geometry) {
    static constexpr std::string_view kDiameter = "\xE2\x8C\x80";  // U+2300
    const std::string& t = geometry.text;
    std::string out;
    for (std::size_t i = 0; i < t.size();) {
        if (t.compare(i, kDiameter.size(), kDiameter) == 0) {
            out += "%%c";
            i += kDiameter.size();
        } else if (t[i] == '%' && i + 1 < t.size() &&
                   (t[i + 1] == '%' || t.compare(i + 1, kDiameter.size(), kDiameter) == 0)) {
            out += "%%%";
            ++i;
        } else {
            out += t[i++];
        }
    }
    return out;
}

struct TableFill {
    doc::Vec2 corners[4];
    doc::Color color;
};
struct TableLine {
    doc::Vec2 a, b;
    doc::Color color;
    doc::Lineweight lineweight;
};
struct TableText {
    std::string style;
    std::string contents;
    doc::Vec2 insert;
    double height = 0.0;
    doc::Color color;
    int attachment = 1;
};
struct TableLayout {
    std::vector<TableFill> fills;
    std::vector<TableLine> lines;
    std::vector<TableText> texts;
};

inline TableLayout layout_table(const doc::Document& /*document*/, const doc::Table& /*table*/) {
    return {};
}

}  // namespace plandrix::render
