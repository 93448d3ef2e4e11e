#pragma once

// The image entities of a drawing and the files they name: the walk that
// attaching, listing and loading images share, and the loading of a freshly
// opened drawing's image files into its image cache
// (`Session::load_images`, declared with the session).

#include <string>
#include <vector>

#include "doc/document.hpp"

namespace plandrix::engine {

// One image entity as the walk meets it.
struct ImageRef {
    const doc::Entity* entity = nullptr;
    const doc::Image* image = nullptr;
};

// Every image entity: model space in drawing order, then each block
// definition in name order, then each layout's paper space in name order.
// Valid until the document is next changed.
std::vector<ImageRef> image_entities(const doc::Document& document);

// The distinct path texts of the image entities, in walk order, each once
// (compared byte for byte); blank paths are left out.
std::vector<std::string> image_paths(const doc::Document& document);

// Limits of one load.
inline constexpr std::size_t kMaxImageFilesLoaded = 1000;
inline constexpr std::uint64_t kImagePixelBudget = 2'147'483'648;
inline constexpr unsigned kMaxImageLoadThreads = 4;

}  // namespace plandrix::engine
