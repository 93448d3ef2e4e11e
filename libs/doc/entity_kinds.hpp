#pragma once

// The geometry record of each entity kind. (Records are filled in by the
// entity work; this file fixes their names and the order of the kinds.)

#include <variant>

#include "geom/records.hpp"

namespace plandrix::doc {

struct Line { friend bool operator==(const Line&, const Line&) = default; };
struct Point { friend bool operator==(const Point&, const Point&) = default; };
struct Circle { friend bool operator==(const Circle&, const Circle&) = default; };
struct Arc { friend bool operator==(const Arc&, const Arc&) = default; };
struct Ellipse { friend bool operator==(const Ellipse&, const Ellipse&) = default; };
struct LwPolyline { friend bool operator==(const LwPolyline&, const LwPolyline&) = default; };
struct Polyline3d { friend bool operator==(const Polyline3d&, const Polyline3d&) = default; };
using geom::Spline;  // the kernel works on this record directly
struct Helix { friend bool operator==(const Helix&, const Helix&) = default; };
struct RayLine { friend bool operator==(const RayLine&, const RayLine&) = default; };
struct Ray : RayLine { friend bool operator==(const Ray&, const Ray&) = default; };
struct XLine : RayLine { friend bool operator==(const XLine&, const XLine&) = default; };
struct Text { friend bool operator==(const Text&, const Text&) = default; };
struct MText { friend bool operator==(const MText&, const MText&) = default; };
struct Attrib { friend bool operator==(const Attrib&, const Attrib&) = default; };
struct AttDef : Attrib { friend bool operator==(const AttDef&, const AttDef&) = default; };
struct Insert { friend bool operator==(const Insert&, const Insert&) = default; };
struct Dimension { friend bool operator==(const Dimension&, const Dimension&) = default; };
struct MLine { friend bool operator==(const MLine&, const MLine&) = default; };
struct Leader { friend bool operator==(const Leader&, const Leader&) = default; };
struct MLeader { friend bool operator==(const MLeader&, const MLeader&) = default; };
struct Hatch { friend bool operator==(const Hatch&, const Hatch&) = default; };
struct Solid { friend bool operator==(const Solid&, const Solid&) = default; };
struct Trace : Solid { friend bool operator==(const Trace&, const Trace&) = default; };
struct Face3d { friend bool operator==(const Face3d&, const Face3d&) = default; };
struct PolyfaceMesh { friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default; };
struct Region { friend bool operator==(const Region&, const Region&) = default; };
struct Viewport { friend bool operator==(const Viewport&, const Viewport&) = default; };
struct Image { friend bool operator==(const Image&, const Image&) = default; };
struct Wipeout { friend bool operator==(const Wipeout&, const Wipeout&) = default; };
struct Table { friend bool operator==(const Table&, const Table&) = default; };
struct Tolerance { friend bool operator==(const Tolerance&, const Tolerance&) = default; };
struct Unknown { friend bool operator==(const Unknown&, const Unknown&) = default; };

// The geometry of an entity: exactly one kind, in the fixed order of kinds.
// Ray/XLine share the `RayLine` record, Solid/Trace the `Solid` record and
// AttDef holds an `Attrib`; each has its own alternative type so that a
// visit can tell them apart.
using EntityKindVariant =
    std::variant<Line, Point, Circle, Arc, Ellipse, LwPolyline, Polyline3d, Spline, Helix,
                 Ray, XLine, Text, MText, AttDef, Insert, Dimension, MLine, Leader, MLeader,
                 Hatch, Solid, Trace, Face3d, PolyfaceMesh, Region, Viewport, Image, Wipeout,
                 Table, Tolerance, Unknown>;

struct EntityKind : EntityKindVariant {
    using EntityKindVariant::EntityKindVariant;
    EntityKind() : EntityKindVariant(Line{}) {}
    friend bool operator==(const EntityKind& a, const EntityKind& b) {
        return static_cast<const EntityKindVariant&>(a) == static_cast<const EntityKindVariant&>(b);
    }
};

}  // namespace plandrix::doc
