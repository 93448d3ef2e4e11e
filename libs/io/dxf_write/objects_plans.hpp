#pragma once

// The object records a save plans before any entity is written, so that the
// entity records can already name them: the associativity objects of
// dimensions and the raster image definitions with their reactors.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/vec.hpp"

namespace plandrix::io::dxf_write {

// One object-snap point reference of a dimension's DIMASSOC record.
struct PointRefPlan {
    std::optional<std::uint64_t> second_object;  // of an intersection snap
    std::int64_t osnap_type = 0;                 // group 72
    std::uint64_t object = 0;                    // group 331
    std::int64_t gs_marker = 0;                  // group 91
    double parameter = 0.0;                      // group 40
    doc::Vec3 point;                             // groups 10, 20, 30
};

// The extension dictionary and DIMASSOC record of one associative dimension.
struct DimAssocPlan {
    std::string xdict_handle;
    std::string assoc_handle;
    std::vector<PointRefPlan> refs;
    std::int64_t flags = 0;  // group 90
};

// The reactor tying one IMAGE entity to its definition.
struct ImageReactorPlan {
    std::string handle;
    std::uint64_t image = 0;
};

// One IMAGEDEF record with the reactors of the images that use it.
struct ImageDefPlan {
    std::string handle;
    std::string name;  // entry name in ACAD_IMAGE_DICT
    std::string path;
    std::vector<ImageReactorPlan> reactors;
    std::array<double, 2> size{};        // pixels
    std::array<double, 2> pixel_size{};  // drawing units
    std::uint8_t resolution_units = 0;
};

}  // namespace plandrix::io::dxf_write
