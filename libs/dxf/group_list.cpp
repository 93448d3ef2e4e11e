#include "dxf/group_list.hpp"

#include <bit>
#include <cstring>

#include <tbb/parallel_for.h>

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

GroupList::Writer GroupList::writer(std::size_t begin, std::size_t end) {
  Writer w;
  w.list_ = this;
  w.begin_ = w.pos_ = begin;
  w.end_ = end;
  return w;
}

void GroupList::Writer::put(const Slot& s) {
  if (pos_ >= end_) {
    overflow_ = true;
    return;
  }
  list_->slots_[pos_++] = s;
}

void GroupList::Writer::push_source_text(std::int32_t code, std::size_t offset, std::size_t len) {
  if (len >= kLongText) {
    push_text(code, std::string_view(list_->source_).substr(offset, len));
    return;
  }
  put(Slot{code, static_cast<std::uint32_t>(len), static_cast<std::uint64_t>(offset)});
}

void GroupList::Writer::push_text(std::int32_t code, std::string_view owned) {
  const std::uint64_t off = side_.size();
  if (owned.size() >= kLongText) {
    const std::uint64_t n = owned.size();
    side_.append(reinterpret_cast<const char*>(&n), sizeof n);
    side_.append(owned);
    put(Slot{code, kLongText, off | kSideBit});
    return;
  }
  side_.append(owned);
  put(Slot{code, static_cast<std::uint32_t>(owned.size()), off | kSideBit});
}

void GroupList::Writer::push_real(std::int32_t code, double d) { put(Slot{code, 0, std::bit_cast<std::uint64_t>(d)}); }

void GroupList::Writer::push_int(std::int32_t code, std::int64_t v) {
  put(Slot{code, 0, static_cast<std::uint64_t>(v)});
}

void GroupList::adopt(std::vector<Writer>& writers) {
  for (Writer& w : writers) {
    if (w.side_.empty()) continue;
    const std::uint64_t base = side_.size();
    side_ += w.side_;
    std::string().swap(w.side_);
    for (std::size_t i = w.begin_; i < w.pos_; ++i) {
      Slot& s = slots_[i];
      const ValueType t = value_type(s.code);
      if ((t == ValueType::Text || t == ValueType::Binary) && (s.bits & kSideBit)) s.bits += base;
    }
  }
}

std::vector<Group> GroupSpan::to_vector() const {
  std::vector<Group> out;
  out.reserve(size());
  for (std::size_t i = begin_; i < end_; ++i) out.push_back(list_->group(i));
  return out;
}

std::vector<RecordSpan> record_spans(const GroupSpan& span) {
  const std::size_t n = span.size();
  constexpr std::size_t kPiece = 1u << 16;
  const std::size_t pieces = (n + kPiece - 1) / kPiece;
  // The code-0 positions of each piece, found at once.
  std::vector<std::vector<std::size_t>> starts(pieces);
  tbb::parallel_for(std::size_t{0}, pieces, [&](std::size_t p) {
    for (std::size_t i = p * kPiece, end = std::min(n, (p + 1) * kPiece); i < end; ++i)
      if (span.code(i) == 0) starts[p].push_back(i);
  });
  std::vector<std::size_t> offsets(pieces + 1, 0);
  for (std::size_t p = 0; p < pieces; ++p) offsets[p + 1] = offsets[p] + starts[p].size();
  std::vector<RecordSpan> out(offsets[pieces]);
  tbb::parallel_for(std::size_t{0}, pieces, [&](std::size_t p) {
    for (std::size_t k = 0; k < starts[p].size(); ++k) {
      const std::size_t at = starts[p][k];
      const std::size_t r = offsets[p] + k;
      std::size_t next = n;
      if (k + 1 < starts[p].size()) next = starts[p][k + 1];
      else
        for (std::size_t q = p + 1; q < pieces; ++q)
          if (!starts[q].empty()) {
            next = starts[q].front();
            break;
          }
      out[r] = RecordSpan{span.to_text(at), span.sub(at + 1, next)};
    }
  });
  return out;
}

std::vector<Record> split_records(const GroupSpan& span) {
  std::vector<Record> out;
  for (const RecordSpan& r : record_spans(span)) out.push_back(r.materialize());
  return out;
}

}  // namespace plandrix::dxf
