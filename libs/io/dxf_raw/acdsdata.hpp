#pragma once

// The data-store (ACDSDATA) section of a drawing read from a newer file,
// written back for AC1027 and later with only the records that still belong
// to an object of the file being written; and the conversion of one kept
// group into a typed group.

#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"

namespace plandrix::io::dxf_raw {

// A kept group as a typed group of its code's value type; a text that does
// not parse as that type stays a text group.
dxf::Group copy_record(const doc::RawTag& tag);

// The key a handle text is matched by: a hexadecimal number in upper case
// without leading zeros, any other text trimmed and ASCII upper-cased.
std::string handle_key(std::string_view text);

// Inserts the kept section, filtered, before the final EOF group; nothing
// when `enabled` is clear, nothing was kept, or no record still matches.
void write_acdsdata(std::vector<dxf::Group>& groups, const doc::Document& document, bool enabled);

}  // namespace plandrix::io::dxf_raw
