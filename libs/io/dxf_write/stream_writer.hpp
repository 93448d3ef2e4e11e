#pragma once

// A whole drawing straight to the bytes of a DXF file. The entity records,
// by far the bulk of a large drawing, are formatted and encoded in parallel
// chunks and joined in drawing order, a wave of chunks at a time, so the
// groups of all entities never exist at once; the bytes are exactly those of
// the group list that `write_document` gives, encoded in one piece.

#include <expected>
#include <string>

#include "doc/document.hpp"
#include "dxf/codepage.hpp"
#include "dxf/version.hpp"

namespace plandrix::io::dxf_write {

struct ByteForm {
    bool binary = false;
    dxf::codepage::WriterEncoding encoding = dxf::codepage::Utf8{};
    // A text file in a code page whose bytes happen to read as UTF-8 is
    // written again with escapes, as the code-page text writer does.
    bool codepage_text = false;
};

std::expected<std::string, std::string> write_document_bytes(const doc::Document& document,
                                                             dxf::DxfVersion header,
                                                             dxf::DxfVersion target,
                                                             bool viewport_code_flag,
                                                             const ByteForm& form);

}  // namespace plandrix::io::dxf_write
