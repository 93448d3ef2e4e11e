#pragma once

// The body of the HEADER section (the drawing's header variables through a
// fixed table, then the dimension variables of the current dimension style)
// and the code page name a save writes into $DWGCODEPAGE.

#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "dxf/version.hpp"

namespace plandrix::io::dxf_write {

// Appends the header variables the document holds, each as 9 "$NAME" and its
// value groups; a variable that is absent or cannot be converted to its row's
// kind is left out entirely.
void write_header(std::vector<dxf::Group>& groups, const doc::Document& document);

// The DWGCODEPAGE text, trimmed, for AC1015 and AC1018 when it is a known
// ASCII code page name of at most 32 bytes; "ANSI_1252" otherwise and for
// every later release.
std::string drawing_codepage(const doc::Document& document, dxf::DxfVersion version);

}  // namespace plandrix::io::dxf_write
