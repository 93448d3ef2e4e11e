#pragma once

// What a DXF reader kept of a drawing because the document does not model
// it, for the writer to merge back. A document holds exactly one such record,
// shared between its copies.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace plandrix::doc::dxf_raw {

// One kept object: its type name as in the file, its groups in file order
// and its handle.
struct RawRecord {
    std::string type_name;
    std::vector<RawTag> tags;
    Handle handle;
    friend bool operator==(const RawRecord&, const RawRecord&) = default;
};

// What was kept of one entity.
struct RawEntityData {
    std::optional<Handle> extension_dictionary;
    friend bool operator==(const RawEntityData&, const RawEntityData&) = default;
};

// A symbol-table entry named by a kept handle.
struct RawTableRecord {
    std::string table;  // "BLOCK_RECORD", "LAYER", …
    std::string name;
    friend bool operator==(const RawTableRecord&, const RawTableRecord&) = default;
};

struct RawSections {
    // The kept objects, in the order they were captured.
    std::vector<RawRecord> objects;
    // (table name, entry name in ASCII upper case) to the handle of the
    // entry's extension dictionary, when it has one.
    std::map<std::pair<std::string, std::string>, std::optional<Handle>> table_entries;
    std::map<Handle, RawEntityData> entities;
    std::map<Handle, RawTableRecord> table_records;
    // The trimmed $ACADVER text of the file that was read; kept only when
    // anything else was kept.
    std::optional<std::string> source_release;
    // The groups of the ACDSDATA section that was read, without its SECTION,
    // name and ENDSEC groups, in file order.
    std::vector<RawTag> acdsdata;

    friend bool operator==(const RawSections&, const RawSections&) = default;
};

}  // namespace plandrix::doc::dxf_raw
