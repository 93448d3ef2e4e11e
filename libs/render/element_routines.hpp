#pragma once

// Small routines the entity renderers apply element by element: point
// generators for the symbols drawn beside dimension texts, transforms of
// point lists, filters over the entities of a space or block, the
// background outlines of dimension texts, closed loops of polylines, the
// drawing state of each multiline element and the style names of table rows.
// Each is a pure function of its inputs.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/mline_style.hpp"
#include "doc/store.hpp"
#include "geom/records.hpp"
#include "render/clip.hpp"
#include "render/display_attributes.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

using Rings = std::vector<std::vector<Vec2>>;

// Point generators: each appends one point per i of first … last (nothing
// when first > last).

// θ = i·π/12: O + ((sin θ · r + a) · k)·U + (cos θ · r)·V.
void frame_arc_points(std::vector<Vec2>& out, Vec2 origin, Vec2 u, Vec2 v, double radius, double offset,
                      double factor, int first, int last);
// t = i/8: P + (t·L/2)·D + (sin(tπ) · 0.12 L)·(−D.y, D.x): half a sine wave
// to the left of D over the first half of L for i = 0 … 8.
void sine_bump_points(std::vector<Vec2>& out, Vec2 start, Vec2 direction, double length, int first, int last);
// u = i/6 − 1: C + (u·w)·S + (√max(1 − u², 0) · 0.35 h)·N: for i = 0 … 12
// the arc-length symbol over a text of height h.
void arc_symbol_points(std::vector<Vec2>& out, Vec2 centre, Vec2 s, Vec2 n, double half_width, double height,
                       int first, int last);

// Transforms of point lists.

// Coordinates in the frame at `centre` turned by `angle`.
Rings rings_to_local(const Rings& rings, Vec2 centre, double angle);
Rings scale_rings(const Rings& rings, double factor);
// Each point minus `offset`.
Rings offset_rings(const Rings& rings, Vec2 offset);
// Each loop taken as a closed bulged polyline, arcs flattened to `tolerance`.
Rings closed_polyline_rings(const std::vector<std::vector<geom::PolyVertex>>& loops, double tolerance);
// Each triangle (three points; a trailing remainder is ignored) with the box
// of its finite corners, leaving out those whose box has no width or no
// height.
std::vector<RegionTriangle> triangles_with_bounds(const std::vector<Vec2>& triangles);

// Filters over entities in drawing order.

std::vector<const doc::Entity*> solid_entities(const doc::Store& entities);
// What is worth drawing in a viewport showing `window` (min x, min y, max x,
// max y) of model space: never viewports; rays and construction lines
// always; others when their box is not valid or touches the window.
std::vector<const doc::Entity*> viewport_candidates(const doc::Store& entities, const doc::Document& document,
                                                    const std::array<double, 4>& window);
// True when the entity is a Solid and the point lies strictly inside its
// quadrilateral.
bool solid_contains(const doc::Entity& entity, Vec2 point);

// Texts of a dimension's block (at most 64 looked at) that need a background:
// the box of each, grown by `margin`, unless its whole box lies inside one of
// the given solids.
inline constexpr std::size_t kMaxMaskedTexts = 64;
std::vector<std::array<Vec2, 4>> text_mask_outlines(const doc::Store& entities, const doc::Document& document,
                                                    const std::vector<const doc::Entity*>& solids, double margin);

// The drawing state of one multiline element.
struct MLineElementStyle {
    std::size_t index = 0;
    DrawContext context;
    DisplayAttributes style;
};

// Per element in order: the multiline's context with the element's own
// colour and linetype where it names one, resolved into a drawing style for
// the multiline's properties.
std::vector<MLineElementStyle> mline_element_contexts(const std::vector<doc::MLineElement>& elements,
                                                      const DrawContext& context, const doc::Common& common,
                                                      bool plotting);

// The cell-style name of each row: its own when set, else "Title", "Header"
// or "Data" by its place.
std::vector<std::string> table_row_style_names(const doc::Table& table, std::size_t rows);

}  // namespace plandrix::render
