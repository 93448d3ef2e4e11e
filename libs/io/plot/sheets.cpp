#include "io/plot/sheets.hpp"

#include <algorithm>

#include "render/build.hpp"
#include "render/sheet.hpp"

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
        // The one layout lookup of the render layer, so that the page setup
        // and the entities plotted are always those of the same layout.
        const doc::DrawingLayout* layout = render::layout_by_name(document, *name);
        if (layout == nullptr) return std::unexpected(IoError::message_of("no layout `" + *name + "`"));
        page = layout->page;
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

render::DisplayList space_display_list(const doc::Document& document, const doc::Space& space,
                                       const render::RenderOptions& options, bool keep_plot_style_records) {
    return render::build_display_list(document, space, options, keep_plot_style_records);
}

std::shared_ptr<const doc::PlotStyleTable> plot_style_table_by_name(const doc::Document& document,
                                                                    const std::string& name) {
    std::optional<doc::PlotStyleTable> table = doc::PlotStyleTable::by_name(document, name);
    if (!table) return nullptr;
    return std::make_shared<const doc::PlotStyleTable>(std::move(*table));
}

}  // namespace plandrix::io::plot
