#pragma once

// Merging what a DXF read kept raw back into a written file's group list:
// kept classes and objects (with new handles and the named-object-dictionary
// entries that lead to them), unmodelled entities in their places, the
// extension dictionaries, reactors, extended data and extra groups of
// modelled records, the application names the result uses, and a $HANDSEED
// above every handle written.

#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_raw {

// Replaces `groups` (the writer's complete list, built from the document
// alone) with the merged list; the document is only read. `reactors` holds,
// per entity, the objects the writer wrote as its reactors; `ac1027` tells
// whether the header version is AC1027 or later. Leaves the list as it is
// when the document keeps nothing.
// Whether `merge` has anything to add for this document: kept content,
// unmodelled entities or entities with extended data. The writer keeps the
// whole file in one list when it does, so that the merge sees every record.
bool merge_needed(const doc::Document& document);

void merge(std::vector<dxf::Group>& groups, const doc::Document& document,
           const io::dxf_write::ReactorMap& reactors, bool ac1027);

}  // namespace plandrix::io::dxf_raw
