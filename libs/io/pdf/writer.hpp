#pragma once

// Our PDF document writer: pages with a media box and a page label, vector
// paths with RGB fill and stroke settings, opacity, clipping and
// transforms, TrueType faces embedded as CID fonts (subset when HarfBuzz
// can cut them) drawn glyph by glyph with their Unicode text, optional
// content groups with marked-content sections, link annotations with URI
// actions, and Flate-compressed content streams.
//
// Pages are written out as soon as they are finished, so a document of many
// pages never holds more than one page's content in memory. Every text that
// comes from a drawing (title, labels, layer names, URIs) is written as an
// escaped PDF string.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/glyph_geometry.hpp"
#include "geom/affine.hpp"

namespace plandrix::io::pdf {

struct WriterError {
    enum class Kind : std::uint8_t {
        Internal,
        FontTooLarge,
        BadFontVariation,
        FontAllocation,
        UnreadableFont,
        PrintProfile,
        Validation,
        Configuration,
    };
    Kind kind = Kind::Internal;
    // The failure's own text (for an internal failure, the fault's message).
    std::string detail;

    // The text shown inside "PDF export failed: {…}".
    std::string message() const;
};

struct Settings {
    bool compress = true;
};

struct Metadata {
    std::optional<std::string> title;
    std::string creator;
    std::string producer;
};

// A path of move, line, cubic and close segments in page points.
class Path {
public:
    void move_to(float x, float y);
    void line_to(float x, float y);
    void cubic_to(float x1, float y1, float x2, float y2, float x3, float y3);
    void close();
    bool empty() const { return ops_.empty(); }
    void clear();

    enum class Op : std::uint8_t { Move, Line, Cubic, Close };
    const std::vector<Op>& ops() const { return ops_; }
    const std::vector<float>& coords() const { return coords_; }

private:
    std::vector<Op> ops_;
    std::vector<float> coords_;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Filled with the non-zero rule.
struct FillStyle {
    Rgb color;
    float opacity = 1.0f;
};

// Round caps and joins, no dash.
struct StrokeStyle {
    Rgb color;
    // 0 is the thinnest line the viewer can show.
    float width = 0.0f;
    float miter_limit = 10.0f;
    float opacity = 1.0f;
};

// [a b c d e f] as in PDF.
using Matrix = geom::Affine2;

struct GroupRef {
    std::uint32_t index = 0;
};
struct FontRef {
    std::uint32_t index = 0;
};

class Writer {
public:
    Writer(Settings settings, Metadata metadata);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // An optional content group usable on every page.
    GroupRef add_layer(std::string_view name, bool visible);
    // The catalog asks viewers to open with the layers panel.
    void open_layers_panel();

    // None when the face cannot be read as a TrueType face.
    std::optional<FontRef> load_font(const fonts::FaceHandle& face);

    // A page of the given size in points, media box [0 0 w h], labelled
    // with `label` as the prefix and no numbering style.
    void start_page(float width, float height, std::string_view label);
    void push_transform(const Matrix& m);
    void pop_transform();
    // Clips all later drawing (non-zero rule) until popped.
    void push_clip(const Path& path);
    void pop_clip();
    void set_fill(std::optional<FillStyle> fill);
    void set_stroke(std::optional<StrokeStyle> stroke);
    void draw_path(const Path& path);
    // The glyph painted with the current fill under the text matrix `m`;
    // `text` (UTF-8) is what a reader extracts for it.
    void draw_glyph(FontRef font, std::uint16_t glyph_id, std::string_view text, float size, const Matrix& m);
    std::expected<void, WriterError> begin_optional_content(GroupRef group);
    std::expected<void, WriterError> end_optional_content();
    void add_link(float x0, float y0, float x1, float y1, std::string_view uri);
    std::expected<void, WriterError> finish_page();

    // The finished file's bytes; the writer is spent afterwards.
    std::expected<std::vector<std::uint8_t>, WriterError> finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A text of the drawing as a PDF string: "(...)" with \, ( and ) escaped
// and control bytes written as octal when it is ASCII, else UTF-16BE with a
// byte-order mark in hexadecimal form. Invalid UTF-8 becomes U+FFFD.
std::string text_string(std::string_view utf8);
// A byte string (such as an already encoded URI) as "(...)" with escapes.
std::string byte_string(std::string_view bytes);

}  // namespace plandrix::io::pdf
