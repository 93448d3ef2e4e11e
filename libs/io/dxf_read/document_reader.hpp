#pragma once
// The DXF document reader: the bytes of a DXF file (text or binary, any code
// page) into a Document, section by section.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "doc/document.hpp"
#include "dxf/group_list.hpp"
#include "io/dxf_read/context.hpp"
#include "io/error.hpp"

namespace plandrix::io::dxf_read {

std::expected<doc::Document, IoError> read_document(std::span<const std::uint8_t> bytes);

// Records (code-0 groups) that stand outside every SECTION ... ENDSEC pair.
std::uint64_t count_stray_records(const dxf::GroupList& groups);

}  // namespace plandrix::io::dxf_read
