#pragma once

// A decoded raster picture as display lists carry it for painting: the very
// record the document's image cache holds, so drawing an image shares its
// pixels instead of copying them.

#include "doc/document.hpp"

namespace plandrix::render {

using Picture = doc::DecodedImage;

}  // namespace plandrix::render
