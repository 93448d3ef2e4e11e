#pragma once

// A list that most records leave empty, kept out of the record: one pointer,
// null while the list is empty, so that an empty list costs eight bytes and
// no allocation. A copy copies the list, so copies share nothing.
//
// It reads like a `const std::vector<T>&`; the usual writes (assignment,
// push_back, clear, element access) are here, and `mut()` gives the whole
// vector for anything else.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace plandrix::doc {

template <class T>
class RareList {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    RareList() = default;
    RareList(std::vector<T> items) { assign(std::move(items)); }  // NOLINT: reads as a vector
    RareList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
    RareList(const RareList& other) { *this = other; }
    RareList(RareList&&) noexcept = default;
    RareList& operator=(const RareList& other) {
        if (this != &other) assign(other.vec());
        return *this;
    }
    RareList& operator=(RareList&&) noexcept = default;
    RareList& operator=(std::vector<T> items) {
        assign(std::move(items));
        return *this;
    }
    RareList& operator=(std::initializer_list<T> items) {
        assign(std::vector<T>(items));
        return *this;
    }

    // The list as a vector; an empty one while nothing is held.
    const std::vector<T>& vec() const { return items_ ? *items_ : empty_list(); }
    operator const std::vector<T>&() const { return vec(); }
    // The vector itself, made when there is none.
    std::vector<T>& mut() {
        if (!items_) items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }

    bool empty() const { return !items_ || items_->empty(); }
    std::size_t size() const { return items_ ? items_->size() : 0; }
    const_iterator begin() const { return vec().begin(); }
    const_iterator end() const { return vec().end(); }
    // An empty list stays unallocated: its range is two equal empty iterators.
    iterator begin() { return items_ ? items_->begin() : iterator{}; }
    iterator end() { return items_ ? items_->end() : iterator{}; }
    const T& operator[](std::size_t i) const { return (*items_)[i]; }
    T& operator[](std::size_t i) { return (*items_)[i]; }
    const T& front() const { return items_->front(); }
    const T& back() const { return items_->back(); }
    T& front() { return items_->front(); }
    T& back() { return items_->back(); }

    void push_back(T item) { mut().push_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return mut().emplace_back(std::forward<Args>(args)...);
    }
    void clear() { items_.reset(); }

    friend bool operator==(const RareList& a, const RareList& b) { return a.vec() == b.vec(); }
    friend bool operator==(const RareList& a, const std::vector<T>& b) { return a.vec() == b; }

private:
    static const std::vector<T>& empty_list() {
        static const std::vector<T> none;
        return none;
    }
    void assign(std::vector<T> items) {
        if (items.empty()) {
            items_.reset();
        } else if (items_) {
            *items_ = std::move(items);
        } else {
            items_ = std::make_unique<std::vector<T>>(std::move(items));
        }
    }

    std::unique_ptr<std::vector<T>> items_;
};

}  // namespace plandrix::doc
