#pragma once
// Paper-space layouts from the LAYOUT objects, and their page setups.

#include <span>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/objects_index.hpp"
#include "io/dxf_read/spaces.hpp"

namespace plandrix::io::dxf_read {

LayoutRecord read_layout_record(std::span<const dxf::Group> groups);
doc::PlotSettings read_plot_settings(std::span<const dxf::Group> groups);

// Builds the document's layouts (which the caller has emptied) and answers
// which block holds which layout's paper space. A later layout whose name
// repeats an earlier one (ignoring ASCII case) is renamed "name (2)", "name
// (3)" …, so that the two keep their own entities.
LayoutSpaces read_layouts(doc::Document& document, std::vector<LayoutRecord> records, const ReadContext& context);

// The paper views kept on LAYOUT objects applied to the layouts of those names.
void apply_layout_views(doc::Document& document, const std::vector<LayoutViewEntry>& views);

}  // namespace plandrix::io::dxf_read
