#pragma once
// Keeping, in the document, the DXF content it does not model (objects of
// unknown kinds and the dictionary entries that lead to them, CLASS records,
// the ACDSDATA section, foreign extended data and links of modelled
// records), so that the DXF writer can merge it back.

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/document.hpp"
#include "dxf/tag_reader.hpp"
#include "io/dxf_raw/records.hpp"

namespace plandrix::io::dxf_raw {

// Runs once per DXF read, after the model is built from the file: installs
// a new raw-section store when anything is kept, and gives modelled entities
// the foreign extended data their records carried.
void capture(const std::vector<dxf::Section>& sections, doc::Document& document);

// Handle of a document entity to whether it is unmodelled.
using EntityHandleMap = std::unordered_map<std::uint64_t, bool>;
// Handle of an OBJECTS record to its position; the first record wins.
using ObjectIndex = std::unordered_map<std::uint64_t, std::size_t>;

// A handle text to the texts of the records naming it by a code-360 group.
using OwnerLists = std::unordered_map<std::string, std::vector<std::string>>;

// The handles of the objects a read keeps: records the object index names
// whose position is marked kept.
struct KeptHandles {
    const ObjectIndex* index = nullptr;
    std::vector<bool> kept;
    bool contains(std::uint64_t handle) const {
        if (index == nullptr) return false;
        const auto it = index->find(handle);
        return it != index->end() && it->second < kept.size() && kept[it->second];
    }
};

// Every OBJECTS record's code-360 children, each owner listed once per child.
OwnerLists collect_owner_lists(const std::vector<SectionRecord>& objects, const std::vector<RecordHeader>& headers);

// Which OBJECTS records a read keeps, by walking their chains of owners.
struct KeepRule {
    const std::vector<SectionRecord>& objects;
    const std::vector<RecordHeader>& headers;  // one per object
    const ObjectIndex& object_index;
    const OwnerLists& owner_lists;
    std::optional<std::string> root_handle;
    std::vector<std::pair<std::string, std::string>> root_entries;
    const EntityHandleMap& entities;
    // Handle text of a TABLES, BLOCKS or ENTITIES record to its extension
    // dictionary's handle text.
    const std::unordered_map<std::string, std::string>& xdictionaries;
    const SymbolIndex& symbols;
    // The answers of `is_kept_extension_dictionary`, kept for one read.
    std::unordered_map<std::size_t, bool> memory{};

    bool is_kept_extension_dictionary(std::size_t index);
    // One keep flag per object; `previous` is the last run's result (empty
    // on the first run) and chooses among several owners.
    std::vector<bool> object_keep_flags(const std::vector<bool>& previous);
};

// What the model does not keep of a modelled record. `entity_mode` reads
// the entity part after "AcDbEntity"; table mode reads a LAYER record.
RawExtras record_extras(std::string_view record_type, const GroupView& groups, bool entity_mode, bool unmodelled,
                        const KeptHandles& kept_handles);

}  // namespace plandrix::io::dxf_raw
