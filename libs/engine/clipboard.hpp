#pragma once

// The session's clipboard: copies of objects taken from one drawing, with
// their base point and the definitions they need (layers, linetypes, styles,
// blocks), pasted into any open drawing moved by a transform, at their
// original coordinates, or as a new block. It also crosses to other programs
// as DXF text through the installed file hooks.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

enum class ClipboardSource : std::uint8_t {
    // Nothing was ever copied.
    Empty,
    // Copied from a document of this session.
    Drawing,
    // Read from DXF text of another program.
    External,
};

struct Clipboard {
    // At most this many objects travel as DXF text.
    static constexpr std::size_t kMaxTextObjects = 50000;
    // DXF text longer than this is not read.
    static constexpr std::size_t kMaxTextBytes = 268435456;

    // Copies in the order given; their handles are the source's and are
    // replaced on every paste.
    std::vector<doc::Entity> objects;
    doc::Vec2 base_point{0.0, 0.0};
    ClipboardSource source = ClipboardSource::Empty;
    // The identity of the source document; meaningful with `Drawing` only.
    std::uint64_t source_document = 0;
    // The header, table entries and block definitions the objects need;
    // null while empty.
    doc::Shared<doc::Document> definitions;
    // 1 for the first content, one more for each new content.
    std::uint64_t serial = 0;
};

// Block renames: a definitions' block name → its name in the target.
using BlockRenames = std::map<std::string, std::string>;

// A drawing holding the source's header variables, the entries of its six
// tables that the objects use (directly or inside the blocks they
// reference, with the linetypes of those layers and the text styles that
// those linetypes and styles name), and the blocks they reference, nested
// too.
doc::Document clipboard_definitions(const doc::Document& source, const std::vector<doc::Entity>& objects);

// The entity made ready for `target`: the target's next handle, block
// references and dimensions pointed through the renames, a dimension's
// associations dropped. Fails when the target has no handle left.
std::expected<doc::Entity, CommandError> copy_entity_into(doc::Document& target, const doc::Entity& entity,
                                                          const BlockRenames& renames);

// Brings the definitions' missing table entries and blocks into the target;
// answers the block renames.
std::expected<BlockRenames, CommandError> import_definitions(doc::Document& target, const doc::Document& definitions);

// The names the source's blocks get in the target: a name the target lacks
// keeps its spelling; a taken name is left out (the target's own block
// serves) unless the block is anonymous, which then gets the first free
// name of its prefix and a counter; model and paper space blocks are never
// brought over.
BlockRenames import_block_names(const doc::Document& target, const doc::Document& source);

// The guards of the paste rows.
std::optional<std::string> guard_paste(const Session& session);
std::optional<std::string> guard_paste_original(const Session& session);

}  // namespace plandrix::engine
