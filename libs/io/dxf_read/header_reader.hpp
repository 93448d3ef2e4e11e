#pragma once
// The HEADER section into the document's header variables.

#include <span>

#include "doc/document.hpp"
#include "dxf/group.hpp"

namespace plandrix::io::dxf_read {

void read_header(std::span<const dxf::Group> groups, doc::Document& document);

}  // namespace plandrix::io::dxf_read
