#pragma once

// One plotted sheet as the page writers receive it: the display list of the
// sheet's space, where it lands on the paper, the drawing layers it uses and
// its clickable link areas. Built once per sheet by the sheet display list
// and read by the PDF page writer.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/payload/hyperlinks.hpp"
#include "render/display_list.hpp"

namespace plandrix::io::plot {

// A link asked for by a plot: an entity handle and the URL it opens.
using PlotLink = payload::Hyperlink;

// A clickable rectangle of a page, in page points (x0 < x1, y0 < y1).
struct LinkArea {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    std::string url;
    friend bool operator==(const LinkArea&, const LinkArea&) = default;
};

// Page points are 1/72 inch with y upwards from the paper's lower-left
// corner. A drawing point p lands at ((p - region_anchor) * scale +
// paper_anchor) * points_per_unit, per axis.
struct SheetPage {
    render::DisplayList display_list;
    // Indices into the document's layer table, in order of first use.
    std::vector<std::uint32_t> used_layers;
    std::vector<LinkArea> link_areas;
    // "Model", or the layout's name.
    std::string name;
    double page_width = 0.0;
    double page_height = 0.0;
    std::array<double, 2> region_anchor{0.0, 0.0};
    std::array<double, 2> paper_anchor{0.0, 0.0};
    // Paper units per drawing unit.
    double scale = 1.0;
    double points_per_unit = 72.0 / 25.4;
    // x0, y0, x1, y1 in page points; nothing outside is drawn.
    std::array<double, 4> clip_box{0.0, 0.0, 0.0, 0.0};

    // A drawing point in page points.
    std::array<double, 2> to_page(double x, double y) const {
        return {((x - region_anchor[0]) * scale + paper_anchor[0]) * points_per_unit,
                ((y - region_anchor[1]) * scale + paper_anchor[1]) * points_per_unit};
    }
};

}  // namespace plandrix::io::plot
