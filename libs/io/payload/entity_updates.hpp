#pragma once

// Changes to one stored entity, found by its handle, made after the DXF
// reader has stored the entities; and putting a whole store into draw
// order. Each change answers whether an entity with the handle exists; a
// shared group or record is copied before it is changed, so an older copy
// of the drawing (an undo snapshot) keeps what it had.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/entity.hpp"
#include "doc/store.hpp"

namespace plandrix::io::payload {

// Entity handle → sort handle, as a SORTENTSTABLE lists them.
using SortTable = std::unordered_map<std::uint64_t, std::uint64_t>;

bool set_entity_xdata(doc::Store& store, doc::Handle handle, std::vector<doc::RawTag> xdata);
// Tables only: the style when one is given, and the text height.
bool set_table_style(doc::Store& store, doc::Handle handle, std::optional<std::string> style, double text_height);
// Replaces a multileader, or the raw placeholder a reader kept for one
// (an unmodelled MULTILEADER or MLEADER record). Any other entity that holds
// the handle is left as it is: the handle of a damaged file's multileader
// object must not turn a line or a text into a multileader.
bool set_mleader(doc::Store& store, doc::Handle handle, doc::MLeader mleader);
// Text, MText, Insert, Dimension, MLeader and Hatch only.
bool set_anno_scales(doc::Store& store, doc::Handle handle, std::vector<doc::AnnoScale> scales);
// Block references only.
bool set_insert_clip(doc::Store& store, doc::Handle handle, const doc::ClipBoundary& clip);

// Rebuilds the store in draw order: by sort handle (an entity's own handle
// when it has none), key 0 last, ties in their present order.
void apply_sort_order(doc::Store& store, const SortTable& table);

}  // namespace plandrix::io::payload
