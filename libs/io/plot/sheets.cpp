#include "io/plot/sheets.hpp"

#include <algorithm>

#include "doc/text.hpp"

namespace plandrix::io::plot {

// Seam: the options reader comes with the plot entry; until then every plot
// runs with the options of an empty object.
PlotOptions read_options(const nlohmann::json&) { return PlotOptions{}; }

// Seam: the paper table lookups (the A4 page of metric drawings, the
// `paper` option) come with the sheet list; until then the page setup is
// the layout's or the default one with the options' size, orientation,
// plot style table and model-space margins.
std::expected<doc::PlotSettings, IoError> sheet_setup(const doc::Document& document, const doc::Space& space,
                                                      const PlotOptions& options) {
    doc::PlotSettings page;
    if (const std::string* name = space.layout_name()) {
        const auto it = std::find_if(document.layouts.begin(), document.layouts.end(),
                                     [&](const doc::DrawingLayout& l) { return doc::text::iequals(l.name, *name); });
        if (it == document.layouts.end()) return std::unexpected(IoError::message_of("no layout `" + *name + "`"));
        page = it->page;
    }
    if (options.paper_size) {
        page.width_mm = std::clamp((*options.paper_size)[0], 1.0, 5080.0);
        page.height_mm = std::clamp((*options.paper_size)[1], 1.0, 5080.0);
    }
    if (options.landscape) page.landscape = *options.landscape;
    if (options.plot_style_table) page.plot_style_table = *options.plot_style_table;
    if (space.is_model() && options.margins) page.margins_mm = *options.margins;
    return page;
}

// Seam: the render layer's display-list build; until it lands every space
// draws nothing.
render::DisplayList space_display_list(const doc::Document&, const doc::Space&, const render::RenderOptions&, bool) {
    return {};
}

// Seam: the plot style table lookup by name; until it lands no table
// applies.
std::shared_ptr<const doc::PlotStyleTable> plot_style_table_by_name(const doc::Document&, const std::string&) {
    return nullptr;
}

}  // namespace plandrix::io::plot
