#include "io/plot/plot.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "io/plot/pdf_sheet.hpp"
#include "io/plot/png_sheet.hpp"
#include "io/plot/sheets.hpp"
#include "io/plot/svg_sheet.hpp"
#include "render/sheet.hpp"

namespace plandrix::io::plot {

namespace {

IoError pdf_failed(const pdf::WriterError& e) { return IoError::message_of("PDF export failed: " + e.message()); }

// Failures that a second attempt with every text as outlines may avoid:
// an internal failure, or a validation whose first problem is a font.
bool outlines_may_help(const pdf::WriterError& e) {
    using Kind = pdf::WriterError::Kind;
    return e.kind == Kind::Internal || (e.kind == Kind::Validation && e.detail.find("font") != std::string::npos);
}

std::expected<Bytes, IoError> plain_or_failed(PdfError error) {
    if (auto* text = std::get_if<std::string>(&error)) return std::unexpected(IoError::message_of(std::move(*text)));
    return std::unexpected(pdf_failed(std::get<pdf::WriterError>(error)));
}

}  // namespace

std::expected<Bytes, IoError> write_pdf(const doc::Document& document, const std::vector<Sheet>& sheets,
                                        const PlotOptions& options) {
    if (sheets.empty()) return std::unexpected(IoError::message_of("there are no sheets to plot"));
    for (const Sheet& sheet : sheets) {
        if (!sheet.options.offset) continue;
        const auto [x, y] = *sheet.options.offset;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxPlotOffset || std::fabs(y) > kMaxPlotOffset)
            return std::unexpected(
                IoError::message_of("plot offset must contain two finite values within ±100000 mm"));
    }
    if (sheets.size() > kMaxSheets)
        return std::unexpected(IoError::message_of(fmt::format("at most {} sheets fit in one PDF", kMaxSheets)));

    auto first = pdf_sheets(document, sheets, options, options.text_as_geometry);
    if (first) return std::move(*first);
    const auto* failure = std::get_if<pdf::WriterError>(&first.error());
    if (failure == nullptr || options.text_as_geometry || !outlines_may_help(*failure))
        return plain_or_failed(std::move(first.error()));
    auto second = pdf_sheets(document, sheets, options, true);
    if (second) return std::move(*second);
    return plain_or_failed(std::move(second.error()));
}

std::expected<Bytes, IoError> plot_pdf(const doc::Document& document, const doc::Space& space,
                                       const nlohmann::json& json) {
    if (auto checked = parse_offset(json); !checked) return std::unexpected(IoError::message_of(checked.error()));
    const PlotOptions options = read_options(json);
    auto sheets = plot_sheets(document, space, json, options);
    if (!sheets) return std::unexpected(sheets.error());
    return write_pdf(document, *sheets, options);
}

std::expected<Bytes, IoError> export_pdf(const doc::Document& document, const doc::Space& space,
                                         const PlotOptions& options) {
    return write_pdf(document, sheets_for_spaces({space}, options), options);
}

std::expected<Bytes, IoError> plot(const doc::Document& document, const doc::Space& space,
                                   const nlohmann::json& json) {
    if (auto checked = parse_offset(json); !checked) return std::unexpected(IoError::message_of(checked.error()));
    const bool object = json.is_object();
    std::optional<std::string> output;
    if (object)
        if (const auto it = json.find("output"); it != json.end() && it->is_string())
            output = doc::text::ascii_lower(it->get_ref<const std::string&>());

    if (space.is_model() && output == "svg") {
        const auto center = json.find("center");
        if (center != json.end() && center->is_boolean() && !center->get<bool>())
            return std::unexpected(IoError::message_of(
                "model-space plot offsets are not supported for SVG; choose PDF/PNG or center the plot"));
    }

    // A layout's margins come from its page setup, so options that change
    // them are plotted from a private copy of the document.
    std::optional<doc::Document> copy;
    if (const std::string* name = space.layout_name(); name != nullptr && object) {
        if (const auto margins = read_options(json).margins) {
            copy.emplace(document);
            const doc::DrawingLayout* found = render::layout_by_name(*copy, *name);
            if (found != nullptr) copy->layouts[static_cast<std::size_t>(found - copy->layouts.data())].page.margins_mm =
                *margins;
        }
    }
    const doc::Document& source = copy ? *copy : document;

    if (!output || *output == "pdf") return plot_pdf(source, space, json);
    if (*output == "png") return png_sheet(source, space, json);
    if (*output == "svg") return svg_sheet(source, space, json);
    return std::unexpected(IoError::unsupported(*output));
}

}  // namespace plandrix::io::plot
