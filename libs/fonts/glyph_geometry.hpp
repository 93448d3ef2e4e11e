#pragma once
// The one answer of every glyph routine of the font layer: strokes, filled
// outlines, the records of the outline glyphs and the advance of the run.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

struct hb_font_t;

namespace plandrix::fonts {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

using Polyline = std::vector<Point>;
using Contours = std::vector<Polyline>;

// The whole bytes of one font file, shared by every face handle cut from it.
// The parsed form of each face and the metrics text placement needs are made
// once, on first use, and are safe to read from any thread.
class FontData {
public:
    struct Face {
        hb_font_t* font = nullptr;  // null when the face does not open
        double cap_height = 1.0;    // at an em of 1000, at least 1
        double descent_ratio = 0.0; // 0 when the face gives none usable
    };

    explicit FontData(std::vector<std::uint8_t> bytes);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    const Face& face(std::uint32_t index) const;
    hb_font_t* font(std::uint32_t index) const { return face(index).font; }

private:
    static constexpr std::uint32_t kFastFaces = 32;
    std::vector<std::uint8_t> bytes_;
    mutable std::mutex mutex_;
    mutable std::array<std::atomic<const Face*>, kFastFaces> fast_{};
    mutable std::vector<std::pair<std::uint32_t, std::unique_ptr<Face>>> faces_;
};

// An installed or built-in TrueType/OpenType face: shared data and index.
struct FaceHandle {
    std::shared_ptr<const FontData> data;
    std::uint32_t index = 0;
    friend bool operator==(const FaceHandle& a, const FaceHandle& b) {
        return a.data == b.data && a.index == b.index;
    }
};

struct GlyphRecord {
    FaceHandle face;
    std::uint16_t glyph_id = 0;
    std::size_t outline_index = 0;
    Point origin;
    Point x_edge;  // where one em along the glyph's x axis lands
    Point y_edge;  // and along its y axis
    char32_t character = 0;
};

struct GlyphGeometry {
    std::vector<Polyline> strokes;
    std::vector<Contours> outlines;
    std::vector<GlyphRecord> glyph_records;
    double advance = 0.0;

    void translate(Point offset);
    // p -> R(angle)(p + offset) + target, R counter-clockwise.
    void transform(Point offset, double angle, Point target);
    void append(const GlyphGeometry& other);
    void append(GlyphGeometry&& other);
    // Widens (min y, max y) by every finite y of the strokes and outlines.
    static std::pair<double, double> y_range(const GlyphGeometry& g, std::pair<double, double> range);

    // Adds one placed outline glyph: its record (when there is one) takes the
    // index the outline is about to get.
    void add_outline(Contours contours, const GlyphRecord* record);

    bool empty() const { return strokes.empty() && outlines.empty(); }
};

}  // namespace plandrix::fonts
