#pragma once
// The pieces of the merge of kept content into a written DXF group list:
// scans over the written list, the handle translation, the writers of kept
// records, the survival rule of kept objects and the placement of kept
// entities.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "io/dxf_raw/records.hpp"

namespace plandrix::io::dxf_raw {

using Groups = std::vector<dxf::Group>;
using TextSet = std::unordered_set<std::string>;
using XdataMap = std::unordered_map<std::uint64_t, std::vector<RawTag>>;

// ---------------------------------------------------------------------------
// Scans of a written list

struct IndexedRecord {
    std::string section;
    std::string record_type;
    std::size_t start = 0;
    std::size_t end = 0;
};

std::vector<IndexedRecord> index_records(const Groups& groups);
// The records up to and including the first for which `more` is false.
std::vector<IndexedRecord> index_records_while(const Groups& groups,
                                               const std::function<bool(const IndexedRecord&)>& more);
// The groups of a written record after its code-0 group.
GroupView record_body(const IndexedRecord& record, const Groups& groups);
// The groups of a built record (code-0 group first) after its code-0 group.
GroupView kept_record_body(const Groups& record);
// The largest hexadecimal value of a record's code-5 or code-105 group (a
// header variable's value is none); 0 for none.
std::uint64_t highest_handle(const Groups& groups);
// The code-5 value right after the code-9 "$HANDSEED"; 0 when none reads.
std::uint64_t handle_seed(const Groups& groups);
// One more, staying at the all-ones value.
std::uint64_t next_up(std::uint64_t v);

// (valid, written class number) of a proxy record's class number.
std::pair<bool, std::int64_t> map_class_number(const RawSections& raw,
                                               const std::unordered_map<std::string, std::int64_t>& written,
                                               bool found, std::int64_t number);
// Sets the first code-91 group outside brace blocks, before extended data.
void set_class_number(Groups& groups, std::int64_t number);
// The class number a proxy record carries: its first code-91 group outside
// brace blocks and before extended data, read as a decimal number.
std::optional<std::int64_t> proxy_class_number(const GroupView& groups);
std::optional<std::int64_t> proxy_class_number(const std::vector<RawTag>& tags);

// Upper-cased application name to the name as last written.
std::map<std::string, std::string> xdata_app_spellings(const GroupView& groups);
void insert_entry_names(const std::vector<std::pair<std::string, std::string>>& entries, TextSet& names);
std::unordered_map<std::string, std::string> nod_names_by_handle(
    const std::vector<std::pair<std::string, std::uint64_t>>& nod_entries);
// The extras of an entity as written now: the stored ones, or a copy that
// carries the entity's current extended data.
const RawExtras* entity_extras_with_xdata(const std::map<std::uint64_t, RawExtras>& stored, const XdataMap& xdata,
                                          std::uint64_t handle, std::optional<RawExtras>& built);
void insert_xdata_app_names(const GroupView& groups, TextSet& names);
bool is_proxy_type(std::string_view record_type);

// ---------------------------------------------------------------------------
// Lookup tables

// Names of the APPID records from `from` on, up to the first other record.
TextSet registered_app_names(const std::vector<IndexedRecord>& records, const Groups& groups, std::size_t from);
TextSet written_class_names(const std::vector<IndexedRecord>& records, const Groups& groups);
TextSet tag_list_names(const std::vector<std::vector<RawTag>>& lists);
// The kept class names (in order, duplicates included) not in `written`.
std::vector<std::string> new_class_names(const std::vector<std::vector<RawTag>>& lists, const TextSet& written);
HandleSet written_record_handles(const std::vector<IndexedRecord>& records, const Groups& groups);
HandleSet unknown_entity_handles(const doc::Document& document);
HandleSet entity_handles_in(const doc::Document& document, const HandleSet& keys);
XdataMap entity_xdata_map(const doc::Document& document);
TextSet root_dictionary_handles(const RawSections& raw);
std::unordered_map<std::string, std::optional<std::string>> object_owner_map(const RawSections& raw);
std::optional<std::size_t> find_block_end(const std::vector<IndexedRecord>& records, const Groups& groups,
                                          std::string_view block_name);
// Structural key to handle text of the written file.
using NameIndex = std::map<SymbolKey, std::string>;
std::optional<std::string> block_record_handle(const NameIndex& names, std::string_view name);

// ---------------------------------------------------------------------------
// Handle translation and the writers of kept records

struct HandleTranslation {
    const RawSections& sections;
    std::unordered_map<std::string, std::string> new_handles;
    TextSet kept_objects;
    NameIndex written_symbols;
    HandleSet written_entities;
};

// None when the reference has no target in the written file; "0" stays "0".
std::optional<std::string> translate_handle(const HandleTranslation& t, std::string_view text);
void emit_group(const HandleTranslation& t, const RawTag& tag, Groups& out);
void emit_app_block(const HandleTranslation& t, Groups& out, std::string_view name, std::int32_t code,
                    const std::vector<std::string>& handles);
void emit_record(const HandleTranslation& t, const RawRecord& record, Groups& out);
void emit_groups_without_apps(const HandleTranslation& t, const std::vector<RawTag>& tags, const TextSet& skip,
                              Groups& out);
std::vector<std::string> merge_reactor_handles(const HandleTranslation& t, TextSet& present, const RawExtras* extras,
                                               const std::vector<std::string>& further);

// The extras of a written record: by (type, name) for symbol records, by
// handle for entities.
// `find_extras` for every record of the list, in order; `built` holds the
// extras made for entities with current extended data.
std::vector<const RawExtras*> extras_of_records(const RawSections& raw, const XdataMap& xdata,
                                                const std::vector<IndexedRecord>& records, const Groups& groups,
                                                std::deque<RawExtras>& built);
const RawExtras* find_extras(const RawSections& raw, const XdataMap& xdata, std::string_view section,
                             std::string_view record_type, const GroupView& groups, std::string_view block_name,
                             std::optional<RawExtras>& built);
void write_record_with_extras(const HandleTranslation& t, std::string_view section, std::string_view record_type,
                              const GroupView& groups, const RawExtras* extras,
                              const std::vector<std::string>* extra_reactors, bool add_named_entries, Groups& out);

// ---------------------------------------------------------------------------
// Survival of kept objects

struct SurvivalContext {
    const RawSections& store;
    const std::unordered_map<std::string, std::int64_t>& class_map;
    const std::unordered_map<std::string, std::optional<std::string>>& owner_map;
    const std::unordered_map<std::string, std::vector<std::string>>& owner_lists;
    const std::unordered_map<std::string, const RawRecord*>& kept_by_key;
    const TextSet& root_dictionary_keys;
    const std::unordered_map<std::string, std::string>& kept_named_entries;
    const TextSet& written_named_entries;
    bool named_dictionary_written = false;
    const TextSet& anchored;
    const HandleSet& unknown_entities;
    const HandleSet& written_records;
};

using Survival = std::unordered_map<std::string, bool>;
Survival object_survival(const SurvivalContext& c, const Survival& previous);

// ---------------------------------------------------------------------------
// Placement of kept entities

// Index of a written record's code-0 group to the kept entity records
// written just before it, each (section, groups).
using InsertionMap = std::map<std::size_t, std::vector<std::pair<std::string, Groups>>>;

struct PlacementInputs {
    const doc::Document& document;
    const Groups& groups;
    const std::vector<IndexedRecord>& records;
    // Entity handle to the code-0 index of its written record.
    const std::unordered_map<std::uint64_t, std::size_t>& entity_records;
    std::optional<std::size_t> end_of_entities;
    const NameIndex& names;
    const std::set<std::uint64_t>& modeler_geometry;
    const std::unordered_map<std::string, std::int64_t>& class_map;
    bool ac1027 = false;
};

InsertionMap place_kept_entities(const PlacementInputs& in);

}  // namespace plandrix::io::dxf_raw
