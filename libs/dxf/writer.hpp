#pragma once
// Group writers: lists of groups into text or binary DXF bytes.

#include <span>
#include <string>

#include "dxf/codepage.hpp"
#include "dxf/group.hpp"

namespace plandrix::dxf {

std::string write_text(std::span<const Group> groups, bool utf8);
std::string write_text_codepage(std::span<const Group> groups, std::string_view codepage_name);
std::string write_text_into(std::span<const Group> groups, const codepage::WriterEncoding& enc);
std::string write_binary(std::span<const Group> groups, const codepage::WriterEncoding& enc);
void encode_text(std::string_view text, const codepage::WriterEncoding& enc, std::string& out);

}  // namespace plandrix::dxf
