#pragma once

// The growing list of groups a DXF save appends to, with the handle counter
// every record the writer creates takes its handle from, the name maps the
// section writers leave behind for later sections, and the small vocabulary
// of appends they all share. The writer never writes text or bytes: the
// finished list goes to the text or binary group writers.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/vec.hpp"
#include "dxf/group.hpp"

namespace plandrix::io::dxf_write {

// Maps keyed by an ASCII upper-cased name.
using NameHandleMap = std::unordered_map<std::string, std::string>;
// An object's handle to the handle texts of the objects reacting to it.
using ReactorMap = std::unordered_map<std::uint64_t, std::vector<std::string>>;

struct GroupWriter {
    // The groups of the whole file, in file order.
    std::vector<dxf::Group> groups;
    // Upper-cased plot style name to the handle of its placeholder object.
    NameHandleMap plot_style_handles;
    // Upper-cased layer name to its LAYER record; a later layer replaces.
    NameHandleMap layer_handles;
    ReactorMap reactors;
    // The next handle to give out.
    std::uint64_t handle_counter = 0;
    // Set once the all-ones handle has been given out and another record
    // asked for a handle: two records would then share one.
    bool handles_exhausted = false;

    // The counter's value as handle text; the counter then grows by one,
    // except at the all-ones value, where it stays, so an exhausted counter
    // hands the same text to every later record and `handles_exhausted` is
    // set. The document writer refuses such a save (see `write_document`),
    // so a finished file never holds that repeat.
    std::string take_handle();

    void text(std::int32_t code, std::string value);
    void integer(std::int32_t code, std::int64_t value);
    // A value that is not finite is written as 0.0.
    void real(std::int32_t code, double value);
    // Code with x and code + 10 with y, each non-finite coordinate as 0.0.
    void point2(std::int32_t code, double x, double y);
    // Code, code + 10 and code + 20.
    void point3(std::int32_t code, const doc::Vec3& p);
    // 102 "{NAME", one group of `code` per handle text, 102 "}".
    void control_group(std::string_view name, std::int32_t code,
                       const std::vector<std::string>& handles);
    // 0 "ENDTAB".
    void end_table();
    // 0 TABLE, 2 name, 5 a new handle, 330 "0", 100 AcDbSymbolTable, 70 count;
    // answers the new handle.
    std::string table_head(std::string_view table, std::int64_t count);
    // 0 type, 5 (105 for exactly "DIMSTYLE") a new handle, 330 owner,
    // 100 AcDbSymbolTableRecord, 100 subclass; answers the new handle.
    std::string record_head(std::string_view type, std::string_view owner,
                            std::string_view subclass);
    // A 1000 group holding the longest prefix of at most 255 bytes that ends
    // on a UTF-8 character boundary.
    void xdata_string(std::string_view text);
    // 1001 AcadAnnotative, 1000 AnnotativeData, 1002 {, 1070 1, 1070 1, 1002 }.
    void annotative_xdata();

    // Upper-case hexadecimal without leading zeros; 0 is "0".
    static std::string handle_text(std::uint64_t value);
    // ASCII letters a to z upper-cased; every other byte kept.
    static std::string upper(std::string_view name);
    // The longest prefix of at most `limit` bytes ending on a character
    // boundary of UTF-8.
    static std::string_view utf8_prefix(std::string_view text, std::size_t limit);

private:
    bool all_ones_given_ = false;
};

// The kind record of an entity when it is a K, else null: the one place the
// writer reaches into the kind variant.
template <class K>
const K* kind_of(const doc::EntityKind& kind) {
    return doc::get_if<K>(&kind);
}

}  // namespace plandrix::io::dxf_write
