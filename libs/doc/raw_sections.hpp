#pragma once

// What a DXF read kept of a drawing because the document does not model it,
// for the DXF writer to merge back: kept OBJECTS and CLASS records, the
// named-object-dictionary entries that lead to kept objects, the class names
// by number, the ACDSDATA section, and what the model drops of the records it
// does model (links to kept objects, foreign extended data, a few groups).
// A document holds exactly one store, shared by its copies and changed only
// through copy on write (`make_mut`).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace plandrix::doc::dxf_raw {

// One kept OBJECTS record.
struct RawRecord {
    // The record's code-0 text as written in the file.
    std::string record_type;
    // The groups after the code-0 group, in file order.
    std::vector<RawTag> tags;
    // Parsed from its code-5 or code-105 group; never 0.
    Handle handle;
    friend bool operator==(const RawRecord&, const RawRecord&) = default;
};

// What the model does not keep of a record it models (an entity, a
// symbol-table record or a BLOCK record).
struct RawExtras {
    // The extension dictionary is one of the kept objects.
    bool has_xdictionary = false;
    std::uint64_t xdictionary = 0;
    // The record's reactors that are kept objects, in file order.
    std::vector<std::uint64_t> reactors;
    // Extended data of applications the model does not interpret; always
    // empty for entities (theirs lives in the entity).
    std::vector<RawTag> xdata;
    // Groups 284 and 347 of the entity part (or of a LAYER record).
    std::vector<RawTag> extra_groups;
    // (code-420 text, code-430 text): the colour-book name of a true colour.
    std::optional<std::pair<std::string, std::string>> true_color;

    bool carries_something() const {
        return has_xdictionary || !reactors.empty() || !xdata.empty() || !extra_groups.empty() ||
               true_color.has_value();
    }
    friend bool operator==(const RawExtras&, const RawExtras&) = default;
};

// (record type as written, trimmed ASCII upper-cased name).
using SymbolKey = std::pair<std::string, std::string>;

struct RawSections {
    // Kept CLASS records, each as its groups after the code-0 group.
    std::vector<std::vector<RawTag>> classes;
    // Kept OBJECTS records, in file order.
    std::vector<RawRecord> objects;
    // (entry name as written, handle) of the named-object-dictionary entries
    // that lead to kept objects, in the order of `objects`.
    std::vector<std::pair<std::string, std::uint64_t>> nod_entries;
    // Upper-cased DXF class name of every CLASS record of the file; entry i
    // is the class a proxy record calls number 500 + i.
    std::vector<std::string> class_names;
    // Every group of the ACDSDATA section, in file order.
    std::vector<RawTag> acds_data;
    // The file's $ACADVER text.
    std::optional<std::string> acadver;
    std::map<std::uint64_t, RawExtras> entity_extras;
    std::map<SymbolKey, RawExtras> symbol_extras;
    // Symbol records of the read file that kept content points to, by their
    // handle in that file.
    std::map<std::uint64_t, SymbolKey> referenced_symbols;
    // Every CLASS record of the file is in `classes`.
    bool all_classes_kept = false;

    friend bool operator==(const RawSections&, const RawSections&) = default;
};

// The handles named by the code-320 group of every ACDSRECORD record of a
// kept ACDSDATA section whose code-2 group is ASM_DATA: the solids whose
// modeler geometry lives in the data store.
std::set<std::uint64_t> asm_data_handles(const std::vector<RawTag>& acds_data);

// An unmodelled BODY, REGION or 3DSOLID (not in `asm_data`) whose modeler
// geometry is written inline as code-1/code-3 text, which AC1027 and later
// files no longer carry that way.
bool has_inline_modeler_geometry(const Unknown& entity, Handle handle, const std::set<std::uint64_t>& asm_data);

}  // namespace plandrix::doc::dxf_raw
