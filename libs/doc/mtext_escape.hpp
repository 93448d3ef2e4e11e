#pragma once

#include <string>
#include <string_view>

namespace plandrix::doc {

// Plain text as multiline-text content that shows exactly as written: a line
// feed becomes the paragraph code \P (a carriage return is dropped, so CR LF
// gives one \P), and backslashes and braces, which the multiline-text format
// reads as codes, are escaped with a backslash. Nothing else changes.
std::string mtext_escape(std::string_view plain);

}  // namespace plandrix::doc
