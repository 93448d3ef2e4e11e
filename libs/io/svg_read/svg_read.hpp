#pragma once

// SVG and SVGZ files read as new metric drawings: shapes and paths become
// lines, light polylines, circles, ellipses and splines on layers made from
// Inkscape layer groups. Styling, text, images and references are left out
// and counted in one warning line.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "geom/affine.hpp"
#include "io/error.hpp"
#include "io/svg_read/xml_pull.hpp"

namespace plandrix::io::svg_read {

std::expected<doc::Document, IoError> read_svg(std::span<const std::uint8_t> data);

// SVG's matrix(a, b, c, d, e, f).
using Affine = geom::Affine2;
// The parent followed by the local transform (the local one acts first).
Affine then(const Affine& parent, const Affine& local);

enum class Unsupported : std::uint8_t { Text, RasterImage, UseCopy, StyleSheet, RoundedRectangle };

inline constexpr std::size_t kMaxContainers = 64;
inline constexpr std::uint64_t kMaxElements = 500'000;
inline constexpr std::uint64_t kGeometryBudget = 8'000'000;
inline constexpr std::size_t kMaxLayersMade = 255;

struct ReadContext {
    doc::Document document = doc::Document::new_metric();
    std::vector<Affine> transforms{Affine::identity()};
    std::string current_layer = "0";
    std::size_t layers_made = 0;
    std::uint8_t next_layer_colour = 1;
    std::uint64_t element_count = 0;
    std::uint64_t geometry_budget = kGeometryBudget;
    std::uint64_t skip_depth = 0;
    // The layer current when each open container started: a layer group
    // ends with the group, and what follows it returns to the outer layer.
    std::vector<std::string> outer_layers;
    std::map<Unsupported, std::uint64_t> left_out;

    const Affine& transform() const { return transforms.back(); }
};

using Attributes = std::vector<XmlAttribute>;

std::optional<std::string_view> attribute(const Attributes& attributes, std::string_view name);

class NumberScanner {
public:
    explicit NumberScanner(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}
    std::optional<double> next();
    // Skips separators; true when something other than the end follows.
    bool skip_separators();
    std::size_t position() const { return at_; }
    void set_position(std::size_t at) { at_ = at; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::vector<double> number_list(std::string_view text);
struct Length {
    double value = 0.0;
    std::string unit;
};
std::optional<Length> parse_length(std::string_view text);
// The value in user units (unit factors applied).
std::optional<double> length_user(const Attributes& attributes, std::string_view name);
std::optional<double> length_mm(const Attributes& attributes, std::string_view name);
std::optional<Affine> parse_transform(std::string_view text);
bool is_hidden(const Attributes& attributes);

// Adds one entity on the current layer; fails when a limit is reached.
std::expected<void, IoError> emit_entity(ReadContext& context, doc::EntityKind geometry);
void note_unsupported(ReadContext& context, Unsupported kind);

// The element readers.
std::expected<void, IoError> read_line(ReadContext& context, const Attributes& attributes);
std::expected<void, IoError> read_rect(ReadContext& context, const Attributes& attributes);
std::expected<void, IoError> read_circle(ReadContext& context, const Attributes& attributes);
std::expected<void, IoError> read_ellipse(ReadContext& context, const Attributes& attributes);
std::expected<void, IoError> read_points(ReadContext& context, const Attributes& attributes, bool closed);
std::expected<void, IoError> emit_ellipse(ReadContext& context, doc::Vec2 centre, double rx, double ry);
std::expected<void, IoError> read_path(ReadContext& context, const Attributes& attributes);

}  // namespace plandrix::io::svg_read
