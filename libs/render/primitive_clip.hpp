#pragma once

// Clipping finished primitives: the contents of a paper-space viewport to
// its rectangle or clip boundary, and the contents of a clipped block
// reference to its boundary (or to the outside of it when the clip is
// inverted). Each primitive is cut on its own and pushed onto the target as
// a copy of itself on new points, with its side-table entries carried.

#include "render/clip.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

// What survives a clip: the inside of a rectangle (edges included), the
// inside of a region, or the outside of a region.
struct Clip {
    enum class Kind : std::uint8_t { Rectangle, Region, InvertedRegion };
    Kind kind = Kind::Rectangle;
    Rect rect;
    // Regions only; must outlive the clipping.
    const ClipRegion* region = nullptr;

    static Clip rectangle(const Rect& r) { return {Kind::Rectangle, r, nullptr}; }
    static Clip inside(const ClipRegion& r) { return {Kind::Region, {}, &r}; }
    static Clip outside(const ClipRegion& r) { return {Kind::InvertedRegion, {}, &r}; }
};

// Appends the clipped form of `primitive`, a primitive of `source`, to
// `target`.
void clip_primitive(PrimitiveBuilder& target, const DisplayList& source, const Primitive& primitive,
                    const Clip& clip);

// Clips every primitive of `source` into `target`, carrying their layer
// indices and plot-style codes; a text run follows its primitive only when
// that came through unchanged.
void append_clipped(PrimitiveBuilder& target, const DisplayList& source, const Clip& clip);

}  // namespace plandrix::render
