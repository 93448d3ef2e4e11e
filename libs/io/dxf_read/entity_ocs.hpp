#pragma once

// Object coordinate systems of entity records: planar entities give their
// points in the frame that their extrusion defines (the arbitrary-axis rule).

#include <array>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/vec.hpp"

namespace plandrix::io::dxf_read {

// 4 × 4, row by row; a point is mapped as the column (x, y, z, 1).
using Transform4 = std::array<double, 16>;

doc::Vec3 ocs_to_wcs(doc::Vec3 extrusion, doc::Vec3 p);
// True when the extrusion moves the points in XY beyond the plain mirror of a
// downward-facing entity.
bool needs_ocs_transform(doc::Vec3 extrusion, const std::vector<doc::Vec3>& points);
bool hatch_needs_ocs_transform(doc::Vec3 extrusion, const std::vector<doc::HatchLoop>& loops,
                               double elevation);
// Each vertex at the elevation, followed by the points of its arc segment.
std::vector<doc::Vec3> flatten_lwpolyline(const std::vector<doc::PolyVertex>& vertices, double elevation,
                                          bool closed);
struct WcsPolyline {
    std::vector<doc::PolyVertex> vertices;
    double elevation = 0.0;
};
// Arcs tessellated, every vertex mapped to world XY; the new elevation is the
// mean world z.
WcsPolyline lwpolyline_to_wcs(doc::Vec3 extrusion, double elevation,
                              const std::vector<doc::PolyVertex>& vertices, bool closed);

Transform4 ocs_matrix(doc::Vec3 extrusion);
doc::Vec3 transform_point(const Transform4& m, doc::Vec3 p);
// The direction (cos a, sin a, 0) mapped as a point, measured in XY, in
// [0, 2π); `a` unchanged when it maps onto (nearly) nothing.
double transform_angle(const Transform4& m, double a);

}  // namespace plandrix::io::dxf_read
