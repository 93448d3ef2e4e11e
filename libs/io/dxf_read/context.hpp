#pragma once
// What one DXF read's section readers leave for later ones. The driver owns it
// for one read; nothing outlives the read but the Document.

#include <cstdint>
#include <string_view>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/handle.hpp"

namespace plandrix::io::dxf_read {

struct TableStyleRef {
  doc::Handle handle;   // the table entity
  std::string style;    // table style handle, trimmed, upper case; empty when none
};

struct MLeaderNote {
  doc::Handle handle;  // the multileader entity
  std::vector<std::pair<std::string, std::string>> attributes;  // attdef handle text, text
  std::optional<std::string> style;  // multileader style handle
};

struct PaperViewportNote {
  std::optional<std::string> owner;       // owner handle text
  bool paper_space = false;               // group 67 = 1
  std::optional<std::string> block_name;  // upper-cased block being read; none in ENTITIES
};

struct BlockRecordSettings {
  std::uint8_t units = 0;
  bool explodable = true;
};

// A payload text of the system's own records that its reader refused, with
// the reason; the drawing keeps it for writing back.
struct RefusedText {
  std::string text;
  std::string reason;
};

// A block record's array parameters with the text they were read from.
struct BlockArray {
  doc::ArrayParams params;
  std::string text;
};

using NameMap = std::unordered_map<std::string, std::string>;

struct ReadContext {
  std::vector<TableStyleRef> table_style_refs;
  std::vector<MLeaderNote> mleader_refs;
  std::vector<PaperViewportNote> paper_viewports;
  std::optional<std::string> current_block;
  NameMap text_style_names;   // handle key -> text style name
  NameMap block_names;        // block record handle key -> block name
  NameMap linetype_names;     // handle key -> linetype name
  std::unordered_map<std::string, BlockRecordSettings> block_settings;  // upper-cased block name
  std::unordered_set<std::string> table_block_names;
  std::unordered_set<std::string> referenced_blocks;
  NameMap xref_paths;         // upper-cased block name -> path
  NameMap plot_style_names;   // upper-cased handle -> plot style name
  std::unordered_map<std::string, BlockArray> block_arrays;  // upper-cased block name
  NameMap layer_names;        // handle key -> layer name
};

// Records left unread, per section name.
using LeftOut = std::map<std::string, std::uint64_t>;

// Adds `count` under `section`, saturating; 0 changes nothing.
void tally_left_out(LeftOut& tally, const std::string& section, std::uint64_t count);

// The key form of a handle text in the maps above: trimmed, ASCII upper case.
std::string handle_key(std::string_view text);

}  // namespace plandrix::io::dxf_read
