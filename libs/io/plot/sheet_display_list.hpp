#pragma once

// What one sheet of a plot shows and where it lands on the paper, and the
// list of links a plot's sheets make clickable.

#include <expected>
#include <vector>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "io/plot/options.hpp"
#include "io/plot/sheet_page.hpp"

namespace plandrix::io::plot {

std::expected<SheetPage, IoError> sheet_display_list(const doc::Document& document, const doc::Space& space,
                                                     const PlotOptions& options, const std::vector<PlotLink>& links);

std::vector<PlotLink> plot_links(const doc::Document& document, const PlotOptions& options);

}  // namespace plandrix::io::plot
