#pragma once
// Laying a text out into placed glyph geometry: single-line strings and MTEXT
// contents with inline codes, wrapping, line spacing, attachment, right-to-left
// reordering and colour runs. Texts with tabs, paragraph codes or columns go
// to the paragraph layout.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/mtext.hpp"
#include "fonts/place.hpp"

namespace plandrix::fonts {

struct ColumnSettings {
    std::vector<double> heights;
    std::uint32_t count = 1;
    double gutter = 0.0;
    double column_height = 0.0;
    std::uint8_t kind = 0;
    std::uint8_t flow_reversed = 0;
};

struct TextParams {
    Font font;
    std::optional<ColumnSettings> columns;
    Point insertion_point;
    double height = 1.0;
    double reference_width = 0.0;
    double rotation = 0.0;
    double line_spacing_factor = 1.0;
    double width_factor = 1.0;
    double oblique = 0.0;
    std::uint8_t exact_line_spacing = 0;
    std::uint8_t attachment = 1;  // 1..9: top left .. bottom right
};

struct ColouredGeometry {
    GlyphGeometry geometry;
    ColourOverride colour;
};

struct TextLayout {
    std::vector<Polyline> polylines;
    std::vector<ColouredGeometry> runs;
    std::vector<std::string> lines;
    Box bounding_box = Box::empty();
};

TextLayout layout_text(std::string_view text, const TextParams& params);

// Helpers shared with the paragraph layout.
struct NormalParams {
    double h, w, reference_width, rotation, oblique, spacing;
    int attachment;
    RunStyle base;
};
NormalParams normalise_params(const TextParams& params);
// Moves an item's geometry into place and adds it to the colour runs.
void add_run_geometry(TextLayout& layout, GlyphGeometry g, const ColourOverride& colour, Point offset,
                      const TextParams& params, double rotation);
// Polylines from the runs, and the box from the layout rectangle's corners.
void finish_layout(TextLayout& layout, double x0, double y0, double x1, double y1, double rotation, Point insertion);

}  // namespace plandrix::fonts
