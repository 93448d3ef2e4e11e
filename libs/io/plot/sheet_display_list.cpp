#include "io/plot/sheet_display_list.hpp"

namespace plandrix::io::plot {

// Seam: the sheet's placement, page setup and display list come with the
// sheet builder; until then every sheet is an empty letter page.
std::expected<SheetPage, IoError> sheet_display_list(const doc::Document&, const doc::Space& space,
                                                     const PlotOptions&, const std::vector<PlotLink>&) {
    SheetPage page;
    page.name = space.is_model() ? "Model" : *space.layout_name();
    page.page_width = 612.0;
    page.page_height = 792.0;
    page.clip_box = {0.0, 0.0, page.page_width, page.page_height};
    return page;
}

// Seam: the links found in the drawing's own hyperlinks join with the sheet
// builder; until then only the links the options name.
std::vector<PlotLink> plot_links(const doc::Document&, const PlotOptions& options) { return options.links; }

}  // namespace plandrix::io::plot
