#pragma once

// The one entry through which a drawing is plotted: a space and JSON options
// in, the bytes of a PDF document, a PNG image or an SVG document out. Also
// the PDF paths behind it: the sheet list of a PDF plot, the writer front
// that retries with text drawn as outlines, and the one-space PDF export.

#include <cstdint>
#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "io/error.hpp"
#include "io/plot/options.hpp"

namespace plandrix::io::plot {

using Bytes = std::vector<std::uint8_t>;

// `output` (pdf, png or svg; PDF when absent or not text) picks the writer.
// The document is only read; a layout whose margins the options change is
// plotted from a private copy.
std::expected<Bytes, IoError> plot(const doc::Document& document, const doc::Space& space,
                                   const nlohmann::json& options);

// A PDF of the sheets that `pages`, `layouts` or the caller's space give.
std::expected<Bytes, IoError> plot_pdf(const doc::Document& document, const doc::Space& space,
                                       const nlohmann::json& options);

// The sheets as one PDF; when the PDF writer fails on a font or internally,
// the document is written once more with every text as outlines.
std::expected<Bytes, IoError> write_pdf(const doc::Document& document, const std::vector<Sheet>& sheets,
                                        const PlotOptions& options);

// One sheet of one space as PDF, with ready options.
std::expected<Bytes, IoError> export_pdf(const doc::Document& document, const doc::Space& space,
                                         const PlotOptions& options);

}  // namespace plandrix::io::plot
