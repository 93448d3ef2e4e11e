#pragma once

// Entity records of a DXF file: the record frame every entity shares (type,
// handle, reactors, owner, common properties, first subclass marker), the
// kind's own groups, and the BLOCK ... ENDBLK frame of a block definition.
// The writers append to the save's GroupWriter; they never fail and log
// nothing: missing data degrades to defaults.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "dxf/group.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

struct DimAssocPlan;

// Degrees per radian, as every angle group in degrees is written.
inline constexpr double kDegPerRad = 57.29577951308232;

// Radians to the degrees written in a file: the product with kDegPerRad,
// moved by at most a few units in the last place when that lets the reader's
// product with 0.017453292519943295 give back exactly the same radians, so
// that angles survive any number of saves and reads unchanged.
double to_degrees(double radians);

// Non-finite reals are written as 0.0.
inline double sanitised(double v) { return std::isfinite(v) ? v : 0.0; }

// The record (or run of records) of one entity. `owner` is the handle text of
// the block record that owns it; `paper_space` marks the entities of the
// first paper-space layout written in the ENTITIES section.
void write_entity(GroupWriter& w, const doc::Document& document, const doc::Entity& entity,
                  std::string_view owner, bool paper_space, const WritePlan& plan);

// How many handles `write_entity` takes from the counter for this entity
// (VERTEX, SEQEND, ATTRIB, further region loops, derived records, the overall
// viewport), so that entities can be formatted in chunks whose counters start
// where the records before them leave off.
std::uint64_t sub_record_handles(const doc::Entity& entity, const WritePlan& plan);

// The common groups from 5 to the kind's first subclass marker (empty marker:
// none). The caller has written group 0.
void write_owner_groups(GroupWriter& w, const doc::Entity& entity, std::string_view owner,
                        bool paper_space, std::string_view subclass,
                        const DimAssocPlan* dim_assoc = nullptr);

// Groups 8, 6, 62, 420 and 370. With a parent, a ByLayer linetype, colour or
// lineweight is written explicitly where the parent's is not ByLayer.
void write_common_properties(GroupWriter& w, const doc::Common& common,
                             const doc::Common* parent = nullptr);

// The BLOCK record, the entity records of the definition and the ENDBLK
// record. Entities inside a definition never carry the paper-space flag.
void write_block_definition(const doc::Document& document, const WritePlan& plan,
                            GroupWriter& w, std::string_view name,
                            std::string_view description, std::string_view owner,
                            const doc::Vec3& base, std::int64_t flags,
                            std::span<const doc::Entity* const> entities, bool paper_space);

// The handle text of the multiline style of that name (trimmed, ASCII case
// ignored), else of STANDARD, else "0".
std::string mline_style_handle(const WritePlan& plan, std::string_view name);

// The palette entry 1 to 255 nearest to the colour (lowest index on ties).
std::uint8_t nearest_index_color(const doc::Rgb& rgb);

// The value of group 440 for a transparency that is not ByLayer.
std::int64_t transparency_value(const doc::Transparency& t);

// Group 62 (and 420 for a true colour) of a colour; ByLayer writes 256.
void write_color_groups(GroupWriter& w, const doc::Color& color, int index_code = 62,
                        int true_code = 420);

// ---- Text (single-line text, attributes) ------------------------------------

// "^" becomes "^ ", TAB becomes "^I".
std::string escape_text(std::string_view text);
// The inverse: "^ " to "^", "^I" to TAB; "^J" and other carets stay.
std::string unescape_text(std::string_view text);
// MTEXT contents: TAB to "^I", LF to "^J", "^" to "^ ", other control
// characters dropped.
std::string escape_mtext(std::string_view text);
// The text in chunks of at most 250 characters: every chunk but the last as
// a group of `more_code`, the last as a 1 group.
void write_text_chunks(GroupWriter& w, std::string_view text, std::int32_t more_code);
// Escaped MTEXT contents as 3 groups of 250 characters and a final 1 group.
void write_mtext_contents(GroupWriter& w, std::string_view contents);

// The point written as group 10 of a text or attribute.
doc::Vec3 first_alignment_point(std::span<const doc::TextStyle> styles, const doc::Text& text);

// Marks plain text for `write_text_groups`.
inline constexpr int kPlainText = 255;

// The AcDbText body of TEXT, ATTDEF and ATTRIB. `mode` is kPlainText or the
// target release's position (0 AC1015 ... 5 AC1032) for attributes.
void write_text_groups(GroupWriter& w, const doc::Document& document, const doc::Text& text,
                       const doc::Attrib* attribute, int mode,
                       const std::optional<std::string>& prompt);

// The column groups of a multiline text, legacy or embedded form; empty
// without columns.
std::vector<dxf::Group> mtext_column_groups(const doc::MText& mtext, bool embedded);

// The effective properties of an attribute of a reference, and those of the
// matching definition in the referenced block.
std::pair<doc::Common, doc::Common> attribute_properties(const doc::Document& document,
                                                         const doc::Entity& reference,
                                                         const doc::Insert& insert,
                                                         const doc::Attrib& attribute);

// The embedded MTEXT block of a multiline attribute; nothing when the
// attribute is single-line.
void write_multiline_attribute(GroupWriter& w, const doc::Attrib& attribute, bool definition);

// ---- Regions --------------------------------------------------------------

// The body of one loop written as a closed light polyline.
std::vector<dxf::Group> lwpolyline_loop_body(std::span<const doc::PolyVertex> vertices);
// Per loop: its body and its extended data.
std::vector<std::vector<dxf::Group>> region_loop_groups(const doc::Region& region);

// ---- Other kinds -------------------------------------------------------------

// The handle of the first (name, handle) entry whose name matches ignoring
// ASCII case, else the first entry's, else "0".
std::string style_entry_handle(const std::vector<std::pair<std::string, std::string>>& entries,
                               std::string_view name);
// A record the writer derives from an entity: the given geometry, a copy of
// the source's properties and a fresh handle from the counter.
doc::Entity derived_entity(const doc::Entity& source, GroupWriter& w, doc::EntityKind kind);
// The AcDbMLeader groups after the subclass marker.
std::vector<dxf::Group> mleader_groups(const doc::Document& document, const doc::MLeader& mleader,
                                       const std::string& style_handle,
                                       const std::optional<std::string>& text_style_handle,
                                       const std::optional<std::string>& block_handle);
// The AcDbRasterImage groups after the subclass marker.
std::vector<dxf::Group> image_groups(const doc::Image& image, const std::string& def_handle,
                                     const std::string& reactor_handle);
// The AcDbMline groups after the subclass marker.
std::vector<dxf::Group> mline_groups(const doc::MLine& mline, const std::string& style_handle);
// "TABLEX" and the table extras as JSON pieces; empty when there are none.
// (TABLEX, then the extras text in pieces); the text kept from the read
// while the table's extras are as read.
std::vector<std::string> table_extra_strings(const doc::Table& table, doc::Handle handle,
                                             const doc::Shared<doc::KeptPayloads>& kept);
// The VPFROZEN and VPCOLORS entries of a viewport's own extended data.
std::vector<dxf::Group> viewport_frozen_xdata(const std::vector<std::string>& names);
std::vector<dxf::Group> viewport_colors_xdata(const std::vector<std::pair<std::string, doc::Color>>& colors);

}  // namespace plandrix::io::dxf_write
