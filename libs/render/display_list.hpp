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
#include "doc/handle.hpp"
#include "doc/linetype.hpp"
#include "doc/document.hpp"
#include "doc/entity_values.hpp"
#include "doc/plot_style.hpp"
#include "doc/vec.hpp"
#include "fonts/glyph_geometry.hpp"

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
    std::shared_ptr<const doc::ImageData> picture;
    std::array<double, 6> placement{};
    std::uint8_t display_flags = 0;
};

// One glyph of text that the list also draws as a filled-triangles
// primitive, kept for the sheet writers (which write it as real text).
struct TextGlyph {
    fonts::FaceHandle face;
    std::size_t outline_index = 0;
    // Output units: the glyph origin and one em along its own x and y axes.
    Vec2 origin;
    Vec2 x_axis;
    Vec2 y_axis;
    char32_t character = 0;
    std::uint16_t glyph_id = 0;
    // The triangles primitive that draws it, or one of the reserved values
    // of TextRun.
    std::uint32_t primitive = 0xFFFFFFFFu;
};

// A glyph laid out while layers are recorded (plot builds).
struct TextRun {
    // Bounding box of the primitive's points.
    Vec2 min;
    Vec2 max;
    TextGlyph glyph;
    static constexpr std::uint32_t kUnmatched = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoPrimitive = 0xFFFFFFFEu;
    // The number of fill points that primitive must have.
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

    // Turns the recorded plot-style line ends, joins and fill patterns into
    // geometry at `mm_per_unit` millimetres of paper per list unit.
    void expand_plot_styles(double mm_per_unit);
    // The name plotting uses for the same step.
    void finish_plot_styles(double mm_per_unit) { expand_plot_styles(mm_per_unit); }
};

// What a caller asks of one build; copied for the build and read-only
// while it runs. The defaults are what a file export asks for.
struct RenderSettings {
    // Visible area in output units (min x, min y, max x, max y); drawers may
    // limit generated detail to it.
    std::optional<std::array<double, 4>> window;
    // A paper-space viewport whose contents a layout build leaves out.
    std::optional<doc::Handle> skip_viewport;
    // Chord tolerance for curves, in output units.
    double curve_tolerance = 0.001;
    // Size below which drawers simplify dashes, outlines and hatch detail, in
    // output units; 0 turns it off.
    double detail_size = 0.0;
    // What a relative point size is a percentage of, in output units.
    double point_reference_size = 0.0;
    std::shared_ptr<const doc::PlotStyleTable> plot_style_table;
    // Raised by another thread to abandon the build; only read here.
    std::shared_ptr<const std::atomic<bool>> cancel;
    bool text = true;
    bool linetypes = true;
    bool fills = true;
    bool lineweights = false;
    bool transparency = true;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// The name plotting and export use for the same record.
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
    // Context coordinates to output coordinates:
    // p' = x·(m0, m1) + y·(m2, m3) + (tx, ty).
    std::array<double, 6> transform{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    std::uint64_t depth = 0;
    // Handle of the top-level entity being drawn; 0 when none is tracked.
    std::uint64_t owner = 0;
    double ltscale = 1.0;
    doc::Lineweight lineweight{doc::Lineweight::Default{}};
    doc::Color color = doc::Color::index(7);
    std::uint8_t transparency = 0;
    // The plot style index of the enclosing block reference, when known.
    std::optional<std::size_t> plot_style_index;

    // The state of the contents of a block reference (or of the block of a
    // dimension) drawn through `m`, block coordinates to this context's.
    static DrawContext nested(const DrawContext& parent, const doc::Entity& entity,
                              const std::array<double, 6>& m);

    Vec2 apply(Vec2 p) const;
    // The linear part only.
    Vec2 apply_linear(Vec2 v) const;
    // max(sqrt|m0·m3 − m2·m1|, 1e-12): how many output units one context
    // unit spans.
    double view_scale() const;
};

// Nested entities drawn per build before drawing stops.
inline constexpr std::uint64_t ITEM_BUDGET = 2'000'000;

class PlotStyleContext;  // render/display_attributes.hpp

// A found flag and the index of the named plot style in force.
using CurrentPlotStyle = std::array<std::uint32_t, 2>;

class PrimitiveBuilder {
public:
    PrimitiveBuilder(std::shared_ptr<const RenderSettings> settings,
                     std::shared_ptr<const PlotStyleContext> plot_styles = nullptr,
                     std::shared_ptr<std::atomic<std::uint64_t>> shared_counter = nullptr,
                     bool record_layers = false);

    DisplayList list;
    // The named plot style of the entity being drawn: {found, index}.
    CurrentPlotStyle plot_style{0, 0};
    std::shared_ptr<const RenderSettings> settings;
    // The resolved plot style table, when the build applies one.
    std::shared_ptr<const PlotStyleContext> plot_styles;
    std::shared_ptr<std::atomic<std::uint64_t>> shared_counter;
    bool record_layers = false;
    // Percent, at most 90; set per entity.
    std::uint8_t transparency = 0;

    // Appends one primitive on new points, copying owner, width, colour,
    // transparency and follow-background from `templ`. Fewer points than
    // the kind needs (2 for a stroke, 3 for triangles, 1 otherwise) push
    // nothing.
    void push_like(const Primitive& templ, PrimitiveKind kind, bool ray, std::uint32_t image_index,
                   std::span<const Vec2> points);

    // The emitters. Points are in the context's coordinates; colour and width
    // are the entity's resolved ones, passed through the plot style table
    // when the build has one.

    // One stroke (nothing for fewer than 2 points), with its plot-style record.
    void stroke(const DrawContext& context, const ResolvedColor& color, float width, std::span<const Vec2> points);
    // One stroke as given: no plot style, at least one point.
    void push_stroke(const DrawContext& context, const ResolvedColor& color, float width,
                     std::span<const Vec2> points);
    // A stroke of width 0 (nothing for fewer than 2 points); no plot-style record.
    void outline(const DrawContext& context, const ResolvedColor& color, std::span<const Vec2> points);
    void point(const DrawContext& context, const ResolvedColor& color, double x, double y);
    // Three points per triangle, mapped by `transform` (a trailing remainder
    // is dropped; nothing for fewer than 3 points), with its plot-style record.
    void fill(std::uint64_t owner, const ResolvedColor& color, std::span<const Vec2> triangles,
              const std::array<double, 6>& transform);
    // An infinite line (or a ray from `base` along `direction`): the
    // transformed base and unit direction, width 0, kept out of the extents.
    void infinite_line(const DrawContext& context, const ResolvedColor& color, Vec2 base, Vec2 direction, bool ray);
    // Dashes and dots of the pattern, or one stroke when there is no pattern
    // or linetypes are off.
    void stroke_with_pattern(const DrawContext& context, const ResolvedColor& color, float width,
                             const doc::Linetype* pattern, double linetype_scale, std::span<const Vec2> points);

    // Counts one nested entity against the build's budget: false (and the
    // list marked truncated) when it must not be drawn.
    bool count_nested();

private:
    // The plot-style step: records the applying style's end, join and fill
    // codes for the primitive about to be pushed (when `record`) and gives
    // the colour and width it prints with.
    std::pair<ResolvedColor, float> plot_style_step(const ResolvedColor& color, float width, bool record);
    Primitive make(std::uint64_t owner, const ResolvedColor& color, float width) const;
};

// What a linetype stroke of one entity needs.
struct StrokeStyle {
    // Absent for a continuous line.
    std::optional<doc::Linetype> pattern;
    const DrawContext* context = nullptr;
    double linetype_scale = 1.0;
    ResolvedColor color;
    float width = 0.0f;

    // Dashes, dots and complex-linetype elements along the path, or one
    // stroke.
    void stroke(PrimitiveBuilder& builder, std::span<const Vec2> points) const;
};

}  // namespace plandrix::render
