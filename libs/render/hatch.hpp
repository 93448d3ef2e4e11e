#pragma once

// Hatches as primitives: boundary loops flattened into contours, duplicate
// contours and island styles applied, then a solid fill, a two-colour
// gradient in 64 bands, or the pattern's line families cut to the area by
// a scanline sweep, each under fixed work limits.

#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

using Contour = std::vector<Vec2>;
// Each of 2 points (a dash) or 1 point (a dot), in drawing coordinates.
using SegmentList = std::vector<std::vector<Vec2>>;

inline constexpr std::size_t kMaxOwnPatternFamilies = 1024;
inline constexpr std::uint64_t kDuplicateContourBudget = 50'000'000;
inline constexpr double kIslandStyleWorkLimit = 20'000'000.0;
inline constexpr std::int64_t kMaxLinesPerFamily = 20'000;
inline constexpr std::int64_t kMaxLinesPerFamilyInWindow = 100'000;
inline constexpr std::size_t kMaxDashStepsPerSpan = 100'000;
inline constexpr std::uint64_t kMaxDashSteps = 50'000'000;
inline constexpr std::size_t kMaxHatchSegments = 1'000'000;
inline constexpr std::size_t kGradientTriangleLimit = 200'000;
inline constexpr std::size_t kMaxPreviewSegments = 4000;

// The area a visible window covers, in drawing coordinates.
struct Window {
    double min_x, min_y, max_x, max_y;
};

void draw_hatch(PrimitiveBuilder& builder, const DrawContext& context, const doc::Common& common,
                const doc::Hatch& hatch, const ResolvedColor& color, double lineweight_mm, double chord_tolerance);

std::vector<Contour> hatch_boundary_contours(const doc::Hatch& hatch, double chord_tolerance);

// Keeps the contours whose nesting depth the island style retains: style 1
// depth 0 and 1, style 2 depth 0, any other style all.
std::vector<Contour> contour_depth_filter(std::vector<Contour> contours, std::uint8_t style);

std::vector<doc::PatternLine> hatch_pattern_lines(const doc::Document& document, const doc::Hatch& hatch);

SegmentList hatch_pattern_segments(const doc::Document& document, const doc::Hatch& hatch,
                                   const std::vector<Contour>& contours, double v,
                                   const std::optional<Window>& window, const std::atomic<bool>* cancel);

// The same line generator over families given directly.
SegmentList pattern_segments(const std::vector<doc::PatternLine>& families, const doc::Hatch& hatch,
                             const std::vector<Contour>& contours, double v, const std::optional<Window>& window,
                             const std::atomic<bool>* cancel);

SegmentList pattern_preview_segments(const std::vector<doc::PatternLine>& families, double swatch_size);

}  // namespace plandrix::render
