#pragma once

// Shared records copied on their first write.
//
// Entity groups, store shards, entity records, block records and image maps
// are held as `Shared<T>` (a `std::shared_ptr<const T>`), so that copying a
// document copies pointers. A holder that wants to change a record calls
// `make_mut`, which hands out the record in place when this holder is its only
// one and otherwise replaces the holder's pointer by a private copy first.

#include <atomic>
#include <memory>
#include <utility>

namespace plandrix::doc {

template <class T>
using Shared = std::shared_ptr<const T>;

// Makes a shared record. The object is created non-const so that a sole
// holder may later change it in place through `make_mut`.
template <class T, class... Args>
Shared<T> make_shared_record(Args&&... args) {
    return std::shared_ptr<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// True when `p` is the only holder of its record. Other holders can only
// appear by copying a pointer that this thread owns, so a count of one cannot
// grow behind our back; the acquire fence orders our later writes after every
// other holder's release of the record.
template <class T>
bool is_sole_holder(const Shared<T>& p) {
    if (p.use_count() != 1) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

// Write access to the record behind `p`, copied first when shared. An empty
// pointer receives a default-constructed record.
template <class T>
T& make_mut(Shared<T>& p) {
    if (!p) {
        p = make_shared_record<T>();
    } else if (!is_sole_holder(p)) {
        p = make_shared_record<T>(*p);
    }
    // Every record reached here was created non-const by make_shared_record.
    return const_cast<T&>(*p);
}

}  // namespace plandrix::doc
