#pragma once

// Before a save: the clip of every clipped block reference becomes the chain
// of objects DXF expects (an ACAD_FILTER dictionary in the reference's
// extension dictionary, a SPATIAL_FILTER, and for an inverted clip the
// round-trip XRECORD), kept in a copy of the document's raw-section store so
// that the writer's raw merge carries them into the file. Also the kept-record
// helpers the DXF reader shares.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/document.hpp"

namespace plandrix::io::dxf_raw {

using doc::dxf_raw::RawExtras;
using doc::dxf_raw::RawRecord;
using doc::dxf_raw::RawSections;

// Handle to the position of its kept record; the first of repeats wins.
using KeptIndex = std::unordered_map<std::uint64_t, std::size_t>;
KeptIndex kept_record_index(const std::vector<RawRecord>& records);

// Detaches the clip filter of the entity `h` from its kept extension
// dictionary: removes the ACAD_FILTER entries, adds the filter object and
// everything reachable from it (nested dictionaries, extension dictionaries)
// to `drop`, and the dictionary itself too when nothing else is left in it
// (the entity's link is then cleared).
void xdictionary_handles(RawSections& raw, const KeptIndex& index, doc::Handle h,
                         std::unordered_set<doc::Handle>& drop);

}  // namespace plandrix::io::dxf_raw

namespace plandrix::io::dxf_write {

// One clipped block reference: its clip as stored and its block transform
// (x' = a·x + c·y + e, y' = b·x + d·y + f).
struct ReferenceClip {
    std::vector<doc::Vec2> points;
    bool enabled = false;
    bool inverted = false;
    doc::Handle handle;
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Appends the entity's clip when it is a block reference with a usable clip
// of a block that exists.
void collect_reference_clip(const doc::Document& document, std::vector<ReferenceClip>& list,
                            const doc::Entity& entity);

// A DICTIONARY record with no entries yet.
doc::dxf_raw::RawRecord dictionary_record(std::uint64_t handle, std::uint64_t owner);

// None when no reference has a clip to write; else a copy of the document
// whose raw-section store holds the clip objects.
std::optional<doc::Document> prepare_round_trip_records(const doc::Document& document);

// A real as group text: shortest form that reads back the same, no exponent.
std::string raw_real(double v);

}  // namespace plandrix::io::dxf_write
