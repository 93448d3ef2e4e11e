#pragma once

// The PDF output of a plot: each sheet becomes one page drawn from its
// display list, strokes of one style batched into one path, drawing layers
// as PDF layers, outline-font text as real (extractable) text, and the
// sheet's link areas as link annotations.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "doc/document.hpp"
#include "fonts/glyph_geometry.hpp"
#include "io/pdf/writer.hpp"
#include "io/plot/options.hpp"
#include "io/plot/sheet_page.hpp"

namespace plandrix::io::plot {

inline constexpr double kMmToPoints = 72.0 / 25.4;
inline constexpr double kMaxStrokeWidth = 100.0;
inline constexpr double kCoordinateBound = 10'000'000.0;
inline constexpr int kMaxTransparency = 90;
inline constexpr double kMinPointSide = 0.5;
inline constexpr double kZeroWidthDotRadius = 0.125;
inline constexpr double kCircleConstant = 0.5522848;
inline constexpr float kStrokeMiterLimit = 10.0f;
inline constexpr std::size_t kMaxTextChars = 1000;
inline constexpr std::size_t kMaxFaultChars = 1024;
inline constexpr std::size_t kMaxFonts = 64;
inline constexpr std::size_t kMaxFontBytes = 268'435'456;
inline constexpr std::size_t kMaxLayerGroups = 4096;

// The failure of a PDF plot: a message of our own, shown unchanged, or a
// failure of the PDF document writer.
using PdfError = std::variant<std::string, pdf::WriterError>;

// Fonts loaded into one PDF document, by font data identity and face.
class PdfFontCache {
public:
    explicit PdfFontCache(bool enabled) : enabled_(enabled) {}

    // None when text is drawn as geometry, when the face may not be
    // embedded, when the per-document limits are reached, or when the
    // writer cannot load it; a refusal is remembered.
    std::optional<pdf::FontRef> font(pdf::Writer& writer, const fonts::FaceHandle& face);

    bool enabled() const { return enabled_; }
    std::size_t accepted() const { return accepted_; }

private:
    struct Key {
        const void* data;
        std::uint32_t index;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>{}(k.data) ^ (std::size_t{k.index} * 0x9E3779B97F4A7C15ull);
        }
    };
    bool enabled_;
    std::unordered_map<Key, std::optional<pdf::FontRef>, KeyHash> entries_;
    std::size_t accepted_ = 0;
    std::size_t accepted_bytes_ = 0;
};

// Drawing layer index -> the PDF layer made for it.
using LayerGroupMap = std::unordered_map<std::uint32_t, pdf::GroupRef>;

// Consecutive strokes of one width and colour without transparency.
struct StrokeBatch {
    float width = 0.0f;
    pdf::Rgb color;
    std::uint8_t transparency = 0;
    pdf::Path path;
    bool empty() const { return path.empty(); }
};

// A closed rectangle path; none when a value is out of range (beyond
// ±10,000,000 points or not finite), when x1 < x0 or y1 < y0, or when a
// side does not fit a 32-bit float.
std::optional<pdf::Path> rect_path(double x0, double y0, double x1, double y1);

// Strokes the batch, if it has a path, and empties it.
void flush_stroke_batch(pdf::Writer& writer, StrokeBatch& batch);

// Adds a PDF layer for each listed drawing layer that has none yet, named
// after it and visible when the layer is on, at most 4096 in all.
void pdf_layer_groups(LayerGroupMap& groups, pdf::Writer& writer, const doc::Document& document,
                      const std::vector<std::uint32_t>& layers);

// Draws one sheet as one page; a message when the sheet has no area or a
// layer section cannot be opened or closed.
std::expected<void, std::string> pdf_page(pdf::Writer& writer, const SheetPage& page, const LayerGroupMap& groups,
                                          PdfFontCache& fonts);

// The whole PDF document of a plot, one page per sheet.
std::expected<std::vector<std::uint8_t>, PdfError> pdf_sheets(const doc::Document& document,
                                                              const std::vector<Sheet>& sheets,
                                                              const PlotOptions& options, bool text_as_geometry);

}  // namespace plandrix::io::plot
