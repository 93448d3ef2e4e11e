#pragma once

// The small readers both sides of the raw-section work look at DXF records
// through: splitting a group list into records, the groups every record
// begins with (handle, owner, reactors, extension dictionary), the entries
// of a dictionary, the one canonical form handle texts are compared in, the
// structural index of a file's symbol records, and the way a kept group
// becomes a typed group again.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "doc/raw_sections.hpp"
#include "dxf/group.hpp"
#include "dxf/group_list.hpp"

namespace plandrix::io::dxf_raw {

using doc::RawTag;
using doc::dxf_raw::RawExtras;
using doc::dxf_raw::RawRecord;
using doc::dxf_raw::RawSections;
using doc::dxf_raw::SymbolKey;

// A run of groups, either materialised (a written list) or still in the
// compact list of a file that is being read.
class GroupView {
public:
    GroupView() = default;
    GroupView(std::span<const dxf::Group> groups) : groups_(groups), size_(groups.size()) {}  // NOLINT
    GroupView(const dxf::GroupSpan& span) : span_(span), compact_(true), size_(span.size()) {}  // NOLINT

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::int32_t code(std::size_t i) const { return compact_ ? span_.code(i) : groups_[i].code; }
    // `dxf::Value::to_text` of the group's value.
    std::string text(std::size_t i) const { return compact_ ? span_.to_text(i) : groups_[i].value.to_text(); }
    dxf::Group group(std::size_t i) const { return compact_ ? span_[i] : groups_[i]; }
    RawTag tag(std::size_t i) const { return {code(i), text(i)}; }
    GroupView sub(std::size_t from, std::size_t to) const {
        if (compact_) return GroupView(span_.sub(from, to));
        return GroupView(groups_.subspan(from, to - from));
    }

private:
    std::span<const dxf::Group> groups_;
    dxf::GroupSpan span_;
    bool compact_ = false;
    std::size_t size_ = 0;
};

// Sets of handle values. A handle text that is no hexadecimal handle is in
// no such set or map.
using HandleSet = std::unordered_set<std::uint64_t>;
template <class Map>
auto find_text(const Map& map, std::string_view text) {
    const auto v = doc::Handle::parse_hex(text);
    return v ? map.find(*v) : map.end();
}
template <class Map>
bool contains_text(const Map& map, std::string_view text) {
    return find_text(map, text) != map.end();
}

// A view of kept tags as groups, for the readers above.
std::vector<dxf::Group> tags_as_groups(const std::vector<RawTag>& tags);

struct SectionRecord {
    // The code-0 text, not trimmed, case kept.
    std::string record_type;
    // Position of the code-0 group in the section's list.
    std::size_t start = 0;
    // The groups after the code-0 group up to the next code-0 group.
    GroupView groups;
};

struct RecordHeader {
    std::vector<std::string> reactors;
    std::optional<std::string> handle;
    std::optional<std::string> owner;
    std::optional<std::string> xdictionary;
    bool has_reactors = false;
};

// Trimmed hexadecimal text that fits 64 bits: upper-case hexadecimal without
// leading zeros ("0" for zero); any other text trimmed and ASCII upper-cased.
std::string normalize_handle_text(std::string_view text);
// Upper-case hexadecimal without leading zeros.
std::string hex(std::uint64_t value);
// Trimmed (Unicode white space) and ASCII upper-cased.
std::string name_key(std::string_view text);
// Hexadecimal text, trimmed, of a value other than 0.
std::optional<std::uint64_t> valid_handle(std::string_view text);
// Codes 320-369, 390-399, 480, 481 and 1005.
bool is_handle_code(std::int32_t code);
// An optional sign and decimal digits, trimmed first; no overflow.
std::optional<std::int64_t> decimal(std::string_view text);

// The first group of `code` before the extended data, trimmed and ASCII
// upper-cased.
std::optional<std::string> first_name(const GroupView& groups, std::int32_t code);

std::vector<SectionRecord> split_records(const GroupView& groups);
RecordHeader read_record_header(const GroupView& groups);
// Only the handle of `read_record_header`.
std::optional<std::string> read_record_handle(const GroupView& groups);
// (entry name, canonical handle text) of each code-3 name with its code-350
// or code-360 handle, before the extended data.
std::vector<std::pair<std::string, std::string>> dictionary_entries(const GroupView& groups);

// Canonical handle text to (record type, NAME) of the symbol records, BLOCK
// and ENDBLK records, the root dictionary and the objects it names.
using SymbolIndex = std::unordered_map<std::string, SymbolKey>;
SymbolIndex index_symbol_records(const std::vector<SectionRecord>& tables, const std::vector<SectionRecord>& blocks,
                                 const std::vector<SectionRecord>& objects);

// A kept group as a group of its code's value type; a text that does not
// read as that type stays text.
dxf::Group typed_group(const RawTag& tag);

}  // namespace plandrix::io::dxf_raw
