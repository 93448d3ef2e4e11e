#pragma once

// The drawn forms of dimensions and tables that a DXF save puts into the
// blocks those entities name. A dimension's comes from the dimension
// builder.
//
// Seam: table layout is not in this tree yet. Until it is, a table draws
// nothing, so its generated block is empty (still named and listed, so
// every record keeps its reference).

#include <optional>
#include <string>
#include <vector>

#include "doc/color.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "render/dim/builder.hpp"

namespace plandrix::render {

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
