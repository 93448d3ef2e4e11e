#include "dxf/group_list.hpp"

#include <bit>
#include <cstring>

namespace plandrix::dxf {

std::string_view GroupList::text(std::size_t i) const {
  const Slot& s = slots_[i];
  const ValueType t = value_type(s.code);
  if (t != ValueType::Text && t != ValueType::Binary) return {};
  const bool side = (s.bits & kSideBit) != 0;
  const std::string& buf = side ? side_ : source_;
  std::size_t off = static_cast<std::size_t>(s.bits & ~kSideBit);
  std::size_t len = s.len;
  if (len == kLongText) {
    std::uint64_t n = 0;
    std::memcpy(&n, buf.data() + off, sizeof n);
    off += sizeof n;
    len = static_cast<std::size_t>(n);
  }
  return std::string_view(buf.data() + off, len);
}

double GroupList::real(std::size_t i) const { return std::bit_cast<double>(slots_[i].bits); }

std::int64_t GroupList::integer(std::size_t i) const {
  return static_cast<std::int64_t>(slots_[i].bits);
}

Value GroupList::value(std::size_t i) const {
  switch (type(i)) {
    case ValueType::Text: return Value::text(std::string(text(i)));
    case ValueType::Binary: return Value::binary(std::string(text(i)));
    case ValueType::Real: return Value::real(real(i));
    case ValueType::Bool: return Value::boolean(integer(i) != 0);
    default: return Value::integer(integer(i));
  }
}

std::string GroupList::to_text(std::size_t i) const {
  switch (type(i)) {
    case ValueType::Text:
    case ValueType::Binary: return std::string(text(i));
    case ValueType::Real: return format_real(real(i));
    case ValueType::Bool: return integer(i) != 0 ? "1" : "0";
    default: return format_int(integer(i));
  }
}

std::int64_t GroupList::as_int(std::size_t i) const {
  switch (type(i)) {
    case ValueType::Text: return text_as_int(text(i));
    case ValueType::Binary: return 0;
    case ValueType::Real: return real_to_int(real(i));
    case ValueType::Bool: return integer(i) != 0 ? 1 : 0;
    default: return integer(i);
  }
}

double GroupList::as_real(std::size_t i) const {
  switch (type(i)) {
    case ValueType::Text: return text_as_real(text(i));
    case ValueType::Binary: return 0.0;
    case ValueType::Real: return real(i);  // stored finite
    case ValueType::Bool: return integer(i) != 0 ? 1.0 : 0.0;
    default: return static_cast<double>(integer(i));
  }
}

void GroupList::push_source_text(std::int32_t code, std::size_t offset, std::size_t len) {
  if (len >= kLongText) {
    push_text(code, std::string_view(source_).substr(offset, len));
    return;
  }
  slots_.push_back(Slot{code, static_cast<std::uint32_t>(len), static_cast<std::uint64_t>(offset)});
}

void GroupList::push_text(std::int32_t code, std::string_view owned) {
  const std::uint64_t off = side_.size();
  if (owned.size() >= kLongText) {
    const std::uint64_t n = owned.size();
    side_.append(reinterpret_cast<const char*>(&n), sizeof n);
    side_.append(owned);
    slots_.push_back(Slot{code, kLongText, off | kSideBit});
    return;
  }
  side_.append(owned);
  slots_.push_back(Slot{code, static_cast<std::uint32_t>(owned.size()), off | kSideBit});
}

void GroupList::push_real(std::int32_t code, double d) {
  slots_.push_back(Slot{code, 0, std::bit_cast<std::uint64_t>(d)});
}

void GroupList::push_int(std::int32_t code, std::int64_t v) {
  slots_.push_back(Slot{code, 0, static_cast<std::uint64_t>(v)});
}

void GroupList::push(const Group& g) {
  switch (value_type(g.code)) {
    case ValueType::Text:
    case ValueType::Binary: push_text(g.code, g.value.to_text()); break;
    case ValueType::Real: push_real(g.code, g.value.as_real()); break;
    case ValueType::Bool: push_bool(g.code, g.value.as_int() != 0); break;
    default: push_int(g.code, g.value.as_int()); break;
  }
}

std::vector<Group> GroupSpan::to_vector() const {
  std::vector<Group> out;
  out.reserve(size());
  for (std::size_t i = begin_; i < end_; ++i) out.push_back(list_->group(i));
  return out;
}

std::vector<RecordSpan> record_spans(const GroupSpan& span) {
  std::vector<RecordSpan> out;
  const std::size_t n = span.size();
  std::size_t start = n;  // index of the current record's code-0 group
  for (std::size_t i = 0; i < n; ++i) {
    if (span.code(i) != 0) continue;
    if (start < n) out.push_back(RecordSpan{span.to_text(start), span.sub(start + 1, i)});
    start = i;
  }
  if (start < n) out.push_back(RecordSpan{span.to_text(start), span.sub(start + 1, n)});
  return out;
}

std::vector<Record> split_records(const GroupSpan& span) {
  std::vector<Record> out;
  for (const RecordSpan& r : record_spans(span)) out.push_back(r.materialize());
  return out;
}

}  // namespace plandrix::dxf
