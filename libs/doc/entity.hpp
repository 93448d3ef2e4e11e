#pragma once

// The entity record: handle, common properties and the geometry of its kind.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/entity_kinds.hpp"
#include "doc/entity_values.hpp"
#include "doc/handle.hpp"
#include "doc/name.hpp"
#include "doc/rare_list.hpp"
#include "doc/vec.hpp"

namespace plandrix::doc {

// The properties every entity has. A default-made `Common` holds the
// defaults of a new entity.
struct Common {
    // The three names every entity repeats are held once per drawing text
    // (see Name), and the two lists most entities leave empty are kept out
    // of line, so that a common entity stays small.
    Name layer = default_layer();
    Name linetype = by_layer();
    Name plot_style = by_layer();
    Color color;  // ByLayer
    Lineweight lineweight;  // ByLayer
    Transparency transparency;  // ByLayer
    bool visible = true;
    double ltscale = 1.0;   // multiplied with the drawing's
    double thickness = 0.0;  // along the extrusion direction
    Vec3 extrusion{0.0, 0.0, 1.0};
    // Only Text, MText, Insert, Dimension, MLeader and Hatch are annotative;
    // the list has no effect on other kinds.
    RareList<AnnoScale> anno_scales;
    // From the first group of code 1000 or above to the end, in file order;
    // each application's groups start with its 1001 group.
    RareList<RawTag> xdata;

    // The default names, made once.
    static const Name& default_layer();  // "0"
    static const Name& by_layer();       // "ByLayer"

    friend bool operator==(const Common&, const Common&) = default;

    // {layer, color, linetype, lineweight, ltscale, transparency, visible,
    // thickness, extrusion, plotStyle, annoScales, xdata}; the last two only
    // when not empty.
    nlohmann::json serialize() const;

    // True when the extended data marks the entity as oriented to the layout:
    // in the first application group named "AcadAnnoPO" (any case), the first
    // 1070 group, met before the next application starts, holds a non-zero
    // integer. Texts so marked are measured unrotated.
    bool matches_layout_orientation() const;
};

// One drawing object. A plain value: a copy shares nothing with the
// original. Stores hold records as Shared<Entity> and change them through
// make_mut, so other holders keep seeing the record as it was.
struct Entity {
    Handle handle;
    Common common;
    EntityKind kind;

    friend bool operator==(const Entity&, const Entity&) = default;

    // Turning on gives an annotative kind without scales the first scale
    // `scale`; turning off clears the list (defined with the scale lists).
    void set_annotative(bool on, const AnnoScale& scale);
};

}  // namespace plandrix::doc
