#pragma once
// Outline glyphs of TrueType/OpenType faces: the pen that flattens them, their
// placement on a text line, face metrics, and the process-wide outline cache.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "fonts/glyph_geometry.hpp"

namespace plandrix::fonts {

// Flattens quadratic and cubic curves with fixed step counts and caps the
// points of one glyph, so a hostile outline cannot run away.
class OutlinePen {
public:
    static constexpr std::size_t kMaxPoints = 65536;

    void move_to(double x, double y);
    void line_to(double x, double y);
    void quadratic_to(double cx, double cy, double x, double y);
    void cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void close();

    bool overflowed() const { return overflow_; }
    const Contours& contours() const { return finished_; }
    Contours take() { return std::move(finished_); }

private:
    void add(double x, double y);
    Point current() const { return current_.empty() ? Point{} : current_.back(); }

    Contours finished_;
    Polyline current_;
    std::size_t count_ = 0;
    bool overflow_ = false;
};

// A glyph at an em of 1000 units with its face's capital height.
struct GlyphOutline {
    Contours contours;
    std::size_t point_count = 0;
    double advance = 0.0;
    double cap_height = 1.0;
    FaceHandle face;
    std::uint32_t glyph_id = 0;
    bool mapped = false;
};
using GlyphOutlinePtr = std::shared_ptr<const GlyphOutline>;

// (x, y) -> (pen x + x·scale·w + shear·y', y'), y' = baseline + y·scale.
Contours place_glyph_contours(const Contours& contours, double pen_x, double baseline_y, double scale, double w,
                              double shear);

std::optional<GlyphRecord> glyph_record(const GlyphOutline& glyph, char32_t c, double pen_x, double baseline_y,
                                        double scale, double w, double shear);

// Capital height at an em of 1000, at least 1.
double cap_height(const FaceHandle& face);
// Descender / cap height when in (0, 2), else nothing.
std::optional<double> descent_ratio(const FaceHandle& face);
// Whether the face's GSUB lists an init, medi or fina feature.
bool has_contextual_forms(const FaceHandle& face);
// The face's glyph for a character through its character map.
std::optional<std::uint32_t> face_glyph(const FaceHandle& face, char32_t c);
bool face_opens(const FaceHandle& face);

// The cached outline of a character (or of a glyph id when by_glyph_id).
GlyphOutlinePtr glyph_outline(const FaceHandle& face, bool by_glyph_id, std::uint32_t code);

// Cache bounds, for tests.
inline constexpr std::size_t kOutlineCacheMaxEntries = 40000;
inline constexpr std::size_t kOutlineCacheMaxPoints = 8000000;
std::size_t glyph_outline_cache_size();
void clear_glyph_outline_cache();

// PDF embedding permission: 0 embed and subset, 1 never, 2 embed without
// subsetting, 3 bitmaps only, 4 not a TrueType-outline face.
int embedding_permission(std::span<const std::uint8_t> bytes, std::uint32_t face_index);

}  // namespace plandrix::fonts
