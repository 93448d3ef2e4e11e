#pragma once

// Merging the records and sections a DXF read kept raw back into a written
// file's group list.
//
// Seam: the raw-section merge is not in this build yet. Until it is, a save
// adds nothing kept outside the model (the kept objects, clip records and
// classes of the file that was read stay in the document, not in the file).

#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_raw {

inline void merge(io::dxf_write::GroupWriter& /*writer*/, const doc::Document& /*document*/,
                  const io::dxf_write::ReactorMap& /*reactors*/, bool /*release_2013_or_later*/) {}

}  // namespace plandrix::io::dxf_raw
