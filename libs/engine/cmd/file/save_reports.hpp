#pragma once

// What a save tells the user beyond writing the file: the text styles whose
// fonts CAD programs on Windows don't have.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::file {

// The saved drawing's text styles whose fonts belong to a Linux family
// (styles of external references, named with "|", are left out). With
// `portable` a font that has a Windows counterpart counts as that
// counterpart and so is not listed. Answers [{style, font}] in table order.
nlohmann::json non_portable_fonts(const doc::Document& saved, bool portable);

// After a save of a DXF, DWG or DWT file: sets the result's
// `nonPortableFonts` and writes the history line when the list differs from
// the one last reported for the document (by identity). An empty list
// reports nothing.
void report_non_portable_fonts(Session& session, std::uint64_t identity, const doc::Document& saved,
                               nlohmann::json& result);

// Drops what was remembered for a closed document.
void forget_fonts_report(std::uint64_t identity);

}  // namespace plandrix::engine::cmd::file
