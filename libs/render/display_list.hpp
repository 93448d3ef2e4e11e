#pragma once

// The drawable form of a space, sheet or viewport: flat lists of primitives
// and of the points they index, and the builder that fills one.
//
// Points live in two flat arrays (strokes, points, infinite lines and images
// in one; triangles in the other) so that appending lists moves whole arrays
// and only rewrites index fields.

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/color.hpp"
#include "doc/document.hpp"
#include "doc/entity_values.hpp"
#include "doc/plot_style.hpp"
#include "doc/vec.hpp"
#include "render/picture.hpp"

namespace plandrix::render {

using doc::Vec2;

enum class PrimitiveKind : std::uint8_t {
    Stroke = 0,
    Triangles = 1,
    BackgroundFill = 2,
    Point = 3,
    InfiniteLine = 4,
    Image = 5,
};

// A colour as primitives carry it.
struct ResolvedColor {
    bool follow_background = false;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    // 0 for a true colour.
    std::uint8_t index = 0;
    friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};

struct Primitive {
    // Handle of the top-level entity that produced it; 0 when unknown.
    std::uint64_t owner = 0;
    PrimitiveKind kind = PrimitiveKind::Stroke;
    // Infinite lines only: from the first point through the second.
    bool ray = false;
    std::uint32_t image_index = 0;
    // Millimetres.
    float width = 0.0f;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    // Percent; painters cap it at 90.
    std::uint8_t transparency = 0;
    bool follow_background = false;
    friend bool operator==(const Primitive&, const Primitive&) = default;
};

// The paper of a layout, in paper units.
struct Sheet {
    Vec2 printable_min;
    Vec2 printable_max;
    Vec2 paper_size;
    double mm_per_unit = 1.0;
};

struct ImageItem {
    // The picture shows only inside all of these; empty when unclipped.
    std::vector<std::vector<Vec2>> clip_polygons;
    // The decoded picture.
    std::shared_ptr<const Picture> picture;
    std::array<double, 6> placement{};
    std::uint8_t display_flags = 0;
};

struct TextRun {
    Vec2 min;
    Vec2 max;
    // What the text layer recorded; opaque here.
    std::shared_ptr<const void> text;
    static constexpr std::uint32_t kUnmatched = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoPrimitive = 0xFFFFFFFEu;
    std::uint32_t primitive = kUnmatched;
    std::uint32_t fill_points = 0;
};

// Line end, line join and fill style of the plot style that applied.
using PlotStyleCodes = std::array<std::uint8_t, 3>;

struct Extents {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();
    bool valid() const { return max_x >= min_x && max_y >= min_y; }
    void add(Vec2 p);
    friend bool operator==(const Extents&, const Extents&) = default;
};

class DisplayList {
public:
    std::optional<Sheet> sheet;
    std::vector<Primitive> primitives;
    std::vector<Vec2> stroke_points;
    std::vector<Vec2> fill_points;
    std::vector<ImageItem> images;
    std::vector<std::uint32_t> layer_indices;
    std::vector<TextRun> text_runs;
    std::vector<PlotStyleCodes> plot_style_codes;
    Extents extents;
    std::uint64_t nested_count = 0;
    bool truncated = false;

    // Moves all of `other` into this list; its sheet is not carried over.
    void append(DisplayList&& other);

    // The points of one primitive.
    std::span<const Vec2> points(const Primitive& p) const;
};

// The settings of one render request that the drawing operations read.
struct RenderSettings {
    bool show_lineweights = true;
    bool draw_fills = true;
    bool draw_text = true;
    bool apply_linetypes = true;
    // One output pixel in drawing units.
    double pixel_size = 0.0;
    // Chord size for flattening curves.
    double chord_size = 0.0;
    std::optional<std::array<double, 4>> visible_window;
    // Set by another thread; only read here.
    const std::atomic<bool>* cancel = nullptr;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// The name the drawing operations use for the same record.
using RenderOptions = RenderSettings;

// The inherited drawing state in which an entity is drawn.
struct DrawContext {
    // What a "ByBlock" linetype resolves to.
    std::string linetype = "ByLayer";
    // What layer "0" resolves to; absent at the top level.
    std::optional<std::string> layer;
    const doc::Document* document = nullptr;
    std::vector<std::string> frozen_layers;
    std::vector<std::pair<std::string, doc::Color>> layer_color_overrides;
    std::array<double, 6> transform{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    std::uint64_t depth = 0;
    std::uint64_t owner = 0;
    double ltscale = 1.0;
    doc::Lineweight lineweight{doc::Lineweight::Default{}};
    doc::Color color = doc::Color::index(7);
    std::uint8_t transparency = 0;
    // The plot style index of the enclosing block reference, when known.
    std::optional<std::size_t> plot_style_index;
};

// Nested entities drawn per build before drawing stops.
inline constexpr std::uint64_t ITEM_BUDGET = 2'000'000;

class PrimitiveBuilder {
public:
    PrimitiveBuilder(std::shared_ptr<const RenderSettings> settings,
                     std::shared_ptr<const doc::PlotStyleTable> plot_styles = nullptr,
                     std::shared_ptr<std::atomic<std::uint64_t>> shared_counter = nullptr,
                     bool record_layers = false);

    DisplayList list;
    std::array<std::uint32_t, 2> plot_style{0, 0};
    std::shared_ptr<const RenderSettings> settings;
    std::shared_ptr<const doc::PlotStyleTable> plot_styles;
    std::shared_ptr<std::atomic<std::uint64_t>> shared_counter;
    bool record_layers = false;
    std::uint8_t transparency = 0;
    // Handle stamped on every primitive pushed.
    std::uint64_t owner = 0;

    // Appends one primitive on new points, copying owner, width, colour,
    // transparency and follow-background from `templ`. Fewer points than
    // the kind needs (2 for a stroke, 3 for triangles, 1 otherwise) push
    // nothing.
    void push_like(const Primitive& templ, PrimitiveKind kind, bool ray, std::uint32_t image_index,
                   std::span<const Vec2> points);

    // The ordinary emitters.
    void stroke(const ResolvedColor& color, double width_mm, std::span<const Vec2> points);
    void point(const ResolvedColor& color, double width_mm, Vec2 position);
    // Three points per triangle; a trailing remainder is dropped.
    void fill_triangles(const ResolvedColor& color, std::span<const Vec2> points);

    // Counts one nested entity against the build's budget: false (and the
    // list marked truncated) when it must not be drawn.
    bool count_nested();

private:
    Primitive make(const ResolvedColor& color, double width_mm) const;
};

}  // namespace plandrix::render
