#pragma once

// A whole drawing as the group list of a DXF file: HEADER, CLASSES, TABLES,
// BLOCKS, ENTITIES and OBJECTS in that order, then EOF and the passes that
// need the finished list. It writes no text and no bytes; the caller hands
// the list to the text or binary group writers.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "dxf/group.hpp"
#include "dxf/version.hpp"
#include "io/dxf_write/objects.hpp"
#include "io/dxf_write/payloads.hpp"
#include "io/dxf_write/prepare.hpp"

namespace plandrix::io::dxf_write {

// The message of a save refused because the records it creates would need
// more handles than the drawing has left.
inline constexpr std::string_view kHandlesExhausted =
    "the drawing has used up its object handles, so it cannot be saved without two objects "
    "sharing one; the file was not written";

// The whole file. `header` is the release written into $ACADVER, `target`
// the release the output is meant for; `viewport_code_flag` writes frozen
// viewport layers under 341. Fails only when the handle counter runs out.
std::expected<std::vector<dxf::Group>, std::string> write_document(
    const doc::Document& document, dxf::DxfVersion header, dxf::DxfVersion target,
    bool viewport_code_flag);

// Record counts by upper-cased type, for the CLASS instance counts.
using RecordCounts = std::unordered_map<std::string, std::int64_t>;

// One record of the ENTITIES section: the entity, its owner's handle text
// and the paper-space mark.
struct EntityRecord {
    const doc::Entity* entity;
    const std::string* owner;
    bool paper_space;
};

// What a sink that keeps the ENTITIES records elsewhere reports of them.
struct EntitiesElsewhere {
    RecordCounts counts;
    // The code-5 texts of the records (gathered only when the drawing has
    // object groups, whose members count only when written).
    std::unordered_set<std::string> handles;
};

// Writes the ENTITIES records: either appends them to the writer's groups
// or keeps them elsewhere (then reports them and advances the writer's
// handle counter past the handles they took).
using EntitySink =
    std::function<EntitiesElsewhere(GroupWriter&, const SavePrep&, const std::vector<EntityRecord>&)>;

struct WrittenFile {
    std::vector<dxf::Group> groups;
    // Where the ENTITIES records stand (or would stand) in `groups`.
    std::size_t entities_at = 0;
    // The counts of records the sink kept elsewhere.
    RecordCounts entity_counts;
};

// The whole file with the ENTITIES records going through `entities`.
std::expected<WrittenFile, std::string> write_file(const doc::Document& document, dxf::DxfVersion header,
                                                   dxf::DxfVersion target, bool viewport_code_flag,
                                                   const EntitySink& entities);

// The records of the ENTITIES section: model space, then the first layout.
std::vector<EntityRecord> entities_section_records(const SavePrep& prep);

// The passes over a finished list, exposed for their tests.

void count_records(std::span<const dxf::Group> groups, RecordCounts& counts);
void apply_class_counts(std::vector<dxf::Group>& groups, const RecordCounts& counts, dxf::DxfVersion target);

// Every CLASS record gets its instance count (AC1018 and later targets), or
// loses its 91 groups (AC1015).
void class_instance_counts(std::vector<dxf::Group>& groups, dxf::DxfVersion target);
// BLOCK records of external references get their flags (4, plus 8 for an
// overlay) and path.
void xref_block_flags(std::vector<dxf::Group>& groups, const doc::Document& document);

// The own entries a save writes, in order, each taking the next handle.
std::vector<OwnEntry> own_entries(const doc::Document& document, std::uint64_t seed,
                                  const std::function<std::string()>& take_handle);

}  // namespace plandrix::io::dxf_write
