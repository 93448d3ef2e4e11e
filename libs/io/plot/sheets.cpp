#include "io/plot/sheets.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "render/build.hpp"
#include "render/sheet.hpp"

namespace plandrix::io::plot {

// Seam: the options reader comes with the plot entry; until then every plot
// runs with the options of an empty object.
PlotOptions read_options(const nlohmann::json&) { return PlotOptions{}; }

std::expected<doc::PlotSettings, IoError> sheet_setup(const doc::Document& document, const doc::Space& space,
                                                      const PlotOptions& options) {
    doc::PlotSettings page;
    if (const std::string* name = space.layout_name()) {
        // The one layout lookup of the render layer, so that the page setup
        // and the entities plotted are always those of the same layout.
        const doc::DrawingLayout* layout = render::layout_by_name(document, *name);
        if (layout == nullptr) return std::unexpected(IoError::message_of("no layout `" + *name + "`"));
        page = layout->page;
    } else if (const auto* m = document.header.get("MEASUREMENT"); m && m->as_i64() == 1) {
        // Metric drawings plot model space on A4 in the default orientation.
        if (const auto a4 = render::paper_size_by_name("A4")) {
            page.paper = std::string(a4->display_name);
            page.width_mm = a4->width_mm;
            page.height_mm = a4->height_mm;
        }
    }
    if (options.paper) {
        const auto row = render::paper_size_by_name(*options.paper);
        if (!row) return std::unexpected(IoError::message_of("unknown paper size `" + *options.paper + "`"));
        page.paper = std::string(row->display_name);
        page.width_mm = row->width_mm;
        page.height_mm = row->height_mm;
    }
    if (options.paper_size) {
        const auto [w, h] = *options.paper_size;
        page.paper = fmt::format("User ({:.2f} x {:.2f} MM)", w, h);
        page.width_mm = std::min(w, 5080.0);
        page.height_mm = std::min(h, 5080.0);
    }
    if (options.landscape) page.landscape = *options.landscape;
    if (options.plot_style_table) page.plot_style_table = *options.plot_style_table;
    if (space.is_model() && options.margins) page.margins_mm = *options.margins;
    page.width_mm = std::clamp(page.width_mm, 1.0, 5080.0);
    page.height_mm = std::clamp(page.height_mm, 1.0, 5080.0);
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
