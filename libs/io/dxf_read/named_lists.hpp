#pragma once
// Table entries and styles put into a document list by name: a later entry
// whose name matches an earlier one ignoring ASCII case takes its place.

#include <utility>
#include <vector>

#include "doc/text.hpp"

namespace plandrix::io::dxf_read {

template <class T>
void replace_or_append(std::vector<T>& list, T item) {
  for (auto& existing : list)
    if (doc::text::iequals(existing.name, item.name)) {
      existing = std::move(item);
      return;
    }
  list.push_back(std::move(item));
}

}  // namespace plandrix::io::dxf_read
