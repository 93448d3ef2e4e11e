#pragma once

// The data-store (ACDSDATA) section of a drawing read from a newer file,
// written back for AC1027 and later with only the records that still belong
// to an object of the file being written.

#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"

namespace plandrix::io::dxf_raw {

// Inserts the kept section, filtered, before the final EOF group; nothing
// when `enabled` is clear, nothing was kept, or no record still matches.
void write_acdsdata(std::vector<dxf::Group>& groups, const doc::Document& document, bool enabled);

}  // namespace plandrix::io::dxf_raw
