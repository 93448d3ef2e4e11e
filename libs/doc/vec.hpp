#pragma once

#include "geom/vec.hpp"

namespace plandrix::doc {

using geom::Vec2;
using geom::Vec3;

}  // namespace plandrix::doc
