#pragma once
// Reordering a store by sort keys, as a drawing file's draw-order tables ask.

#include <cstdint>
#include <unordered_map>

#include "doc/store.hpp"

namespace plandrix::doc {

// Every entity's key is the sort handle the map gives for its handle, else
// its own handle; entities are put in ascending key order, key 0 after every
// other key, equal keys keeping their order. The records are not copied.
void apply_draw_order(Store& store, const std::unordered_map<std::uint64_t, std::uint64_t>& sort_handles);

}  // namespace plandrix::doc
