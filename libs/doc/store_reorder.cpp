#include "doc/store_reorder.hpp"

#include <algorithm>
#include <vector>

namespace plandrix::doc {

void apply_draw_order(Store& store, const std::unordered_map<std::uint64_t, std::uint64_t>& sort_handles) {
  struct Item {
    std::uint64_t key;
    Handle handle;
  };
  std::vector<Item> items;
  for (const Entity& e : store.iter()) {
    const auto it = sort_handles.find(e.handle.value);
    items.push_back(Item{it != sort_handles.end() ? it->second : e.handle.value, e.handle});
  }
  // Key 0 sorts after every other key.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if ((a.key == 0) != (b.key == 0)) return b.key == 0;
    return a.key < b.key;
  });
  Store reordered;
  for (const Item& item : items)
    if (const Shared<Entity>* record = store.get(item.handle)) reordered.insert_record(*record);
  store = std::move(reordered);
}

}  // namespace plandrix::doc
