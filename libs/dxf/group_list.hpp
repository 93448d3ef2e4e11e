#pragma once
// The groups of a whole file, held compactly: a file within the group limit
// (100,000,000 by default) must fit in memory, which general `Group` records
// (a code plus a variant owning its text) would not. Each group is 16 bytes:
// its code, and either its number or the place of its text in one shared text
// buffer (the decoded file, or a side buffer for values rewritten while
// reading). A group's value type follows from its code (`value_type`), so it
// is not stored. Values are materialised as `Group` on demand.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/group.hpp"

namespace plandrix::dxf {

class GroupList {
  struct Slot;

 public:
  GroupList() = default;

  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  std::int32_t code(std::size_t i) const { return slots_[i].code; }
  ValueType type(std::size_t i) const { return value_type(slots_[i].code); }
  // Text of a Text or Binary group (no copy); empty for numeric groups.
  std::string_view text(std::size_t i) const;
  double real(std::size_t i) const;        // Real groups
  std::int64_t integer(std::size_t i) const;  // Int and Bool groups

  Value value(std::size_t i) const;
  Group group(std::size_t i) const { return Group(code(i), value(i)); }
  // Conversions of Part-level `Value` without building the value first.
  std::string to_text(std::size_t i) const;
  std::int64_t as_int(std::size_t i) const;
  double as_real(std::size_t i) const;

  // Building (the tag reader). The source is the decoded file text that
  // `push_source_text` offsets point into; set it once before pushing.
  void set_source(std::string source) { source_ = std::move(source); }
  const std::string& source() const { return source_; }
  void reserve(std::size_t n) { slots_.reserve(n); }
  void push_source_text(std::int32_t code, std::size_t offset, std::size_t len);
  void push_text(std::int32_t code, std::string_view owned);  // copied to the side buffer
  void push_real(std::int32_t code, double d);
  void push_int(std::int32_t code, std::int64_t v);
  void push_bool(std::int32_t code, bool b) { push_int(code, b ? 1 : 0); }
  void push(const Group& g);  // converts to the code's value type
  void shrink_side() { side_.shrink_to_fit(); }

  // Parallel filling: the list is sized once, and each writer fills its own
  // run of slots [begin, end) in order, keeping the texts it rewrites in a
  // side buffer of its own; `adopt` then joins the writers' side buffers.
  class Writer {
   public:
    void push_source_text(std::int32_t code, std::size_t offset, std::size_t len);
    void push_text(std::int32_t code, std::string_view owned);
    void push_real(std::int32_t code, double d);
    void push_int(std::int32_t code, std::int64_t v);
    void push_bool(std::int32_t code, bool b) { push_int(code, b ? 1 : 0); }
    std::size_t size() const { return pos_ - begin_; }
    // More groups were pushed than the run holds (they were dropped).
    bool overflowed() const { return overflow_; }
    const std::string& source() const { return list_->source_; }

   private:
    friend class GroupList;
    void put(const Slot& s);
    GroupList* list_ = nullptr;
    std::size_t begin_ = 0, pos_ = 0, end_ = 0;
    bool overflow_ = false;
    std::string side_;
  };
  void resize(std::size_t n) { slots_.resize(n); }
  Writer writer(std::size_t begin, std::size_t end);
  void adopt(std::vector<Writer>& writers);

  std::size_t memory_bytes() const {
    return slots_.capacity() * sizeof(Slot) + source_.capacity() + side_.capacity();
  }

 private:
  struct Slot {
    std::int32_t code;
    std::uint32_t len;  // text length; kLongText when stored in front of the text
    std::uint64_t bits; // number bits, or text offset (kSideBit: in side_)
  };
  static_assert(sizeof(Slot) == 16);
  static constexpr std::uint64_t kSideBit = 1ull << 63;
  static constexpr std::uint32_t kLongText = 0xFFFFFFFFu;

  // Sizing the list leaves slots uninitialised: the parallel writers touch
  // their own pages first, instead of one thread zeroing them all.
  template <class T>
  struct DefaultInit : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = DefaultInit<U>;
    };
    DefaultInit() = default;
    template <class U>
    DefaultInit(const DefaultInit<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

  std::string source_;
  std::string side_;
  std::vector<Slot, DefaultInit<Slot>> slots_;
};

// A run of groups inside a GroupList: a section's groups or a record's. A
// span is a view: it is valid while its list lives (a `Section` keeps its
// list alive; record spans live only while their section is read).
class GroupSpan {
 public:
  GroupSpan() = default;
  GroupSpan(const GroupList* list, std::size_t begin, std::size_t end) : list_(list), begin_(begin), end_(end) {}
  GroupSpan(const std::shared_ptr<const GroupList>& list, std::size_t begin, std::size_t end)
      : GroupSpan(list.get(), begin, end) {}

  std::size_t size() const { return end_ - begin_; }
  bool empty() const { return end_ == begin_; }
  std::int32_t code(std::size_t i) const { return list_->code(begin_ + i); }
  std::string_view text(std::size_t i) const { return list_->text(begin_ + i); }
  Value value(std::size_t i) const { return list_->value(begin_ + i); }
  Group operator[](std::size_t i) const { return list_->group(begin_ + i); }
  std::string to_text(std::size_t i) const { return list_->to_text(begin_ + i); }
  std::int64_t as_int(std::size_t i) const { return list_->as_int(begin_ + i); }
  double as_real(std::size_t i) const { return list_->as_real(begin_ + i); }

  GroupSpan sub(std::size_t from, std::size_t to) const { return GroupSpan(list_, begin_ + from, begin_ + to); }
  const GroupList& list() const { return *list_; }
  std::size_t begin_index() const { return begin_; }
  std::size_t end_index() const { return end_; }

  // Every group materialised, in order.
  std::vector<Group> to_vector() const;

 private:
  const GroupList* list_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// A record located in a span without copying its groups: the code-0 group's
// text, and the span of the groups after it. `materialize` gives the `Record`.
struct RecordSpan {
  std::string record_type;
  GroupSpan groups;
  Record materialize() const { return Record{record_type, groups.to_vector()}; }
};

// Records of a span: a code-0 group starts one; groups before the first code-0
// group belong to none. Large spans are split by several threads at once.
std::vector<RecordSpan> record_spans(const GroupSpan& span);
std::vector<Record> split_records(const GroupSpan& span);

}  // namespace plandrix::dxf
