#pragma once

// A multiline as plain curves.

#include <vector>

#include "doc/curves.hpp"
#include "doc/mline_geometry.hpp"

namespace plandrix::doc {

// A multiline as the curves that consumers of entity geometry read: one line
// per element span, in span order, then the cap and joint segments in their
// order. Fills are not curves and are left out.
std::vector<Curve> mline_curves(const MLine& mline);
// The same from geometry already computed.
std::vector<Curve> mline_curves(MLineGeometry geometry);

}  // namespace plandrix::doc
