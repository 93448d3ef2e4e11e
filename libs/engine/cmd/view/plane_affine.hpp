#pragma once

// Composing and inverting plane affine transforms, for the commands that
// carry objects between coordinate systems (an associative array's source
// objects and the drawing, a block reference's block and the drawing).

#include <optional>

#include "geom/affine.hpp"

namespace plandrix::engine {

// The transform that applies b first, then a.
geom::Affine2 affine_compose(const geom::Affine2& a, const geom::Affine2& b);

// The inverse; none when the transform collapses the plane (a determinant
// below 1e-300 in size, or not finite).
std::optional<geom::Affine2> affine_inverse(const geom::Affine2& t);

}  // namespace plandrix::engine
