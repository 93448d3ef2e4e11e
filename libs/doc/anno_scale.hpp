#pragma once

// The default annotation scale lists a drawing starts with, and which entity
// kinds can carry annotation scales. The `AnnoScale` record itself lives with
// the entity's common properties.

#include <vector>

#include "doc/entity.hpp"

namespace plandrix::doc {

// The 17 metric scales: "1:1" to "1:100", then "2:1" to "100:1". Each call
// builds a new list.
std::vector<AnnoScale> metric_annotation_scales();

// The 33 scales of the full list: the metric scales, then the architectural
// inch-to-foot scales ending with the full-size "1'-0\" = 1'-0\"".
std::vector<AnnoScale> annotation_scales();

// True for the kinds whose annotation scales take effect: Text, MText,
// Insert, Dimension, MLeader and Hatch.
bool carries_annotation_scales(const EntityKind& kind);

}  // namespace plandrix::doc
