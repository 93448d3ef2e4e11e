#pragma once

// Whether a block is a dynamic block: only a drawing read from a file can
// say so, through the extension dictionary its reader kept for the block's
// record.

#include <string_view>

#include "doc/document.hpp"

namespace plandrix::doc {

// True when the kept data of the drawing holds a BLOCK_RECORD entry of that
// name (ignoring ASCII case) whose record carries a group 3 reading exactly
// "ACAD_ENHANCEDBLOCK". With "*Model_Space", whether the whole drawing is a
// dynamic-block definition. False for a drawing made in the program.
bool is_dynamic_block(const Document& d, std::string_view name);

}  // namespace plandrix::doc
