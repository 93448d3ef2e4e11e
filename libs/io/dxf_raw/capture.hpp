#pragma once
// Keeping, in the document, the DXF sections and records it does not model,
// so that the DXF writer can merge them back.
//
// Seam: the raw-section capture is built by the raw-DXF work. Until then a
// read keeps nothing here, and what the document does not model is not
// written back.

#include <vector>

#include "doc/document.hpp"
#include "dxf/tag_reader.hpp"

namespace plandrix::io::dxf_raw {

void capture(const std::vector<dxf::Section>& sections, doc::Document& document);

}  // namespace plandrix::io::dxf_raw
