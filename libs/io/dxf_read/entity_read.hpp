#pragma once

// The per-record entity reader: one dispatch from a record's type name to the
// reader of its kind, the common properties, and the kind readers. Readers
// never fail: a missing group takes the field's default, a present but
// unreadable value reads as 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/entity_groups.hpp"

namespace plandrix::io::dxf_read {

struct EntityParts {
    doc::Common common;
    doc::EntityKind kind;
};

// Reads one entity record by its type name (compared exactly). Nothing for a
// VIEWPORT that is its layout's paper view, a LWPOLYLINE marked as a region
// part and a HATCH whose boundary cannot be read; unknown types are kept as
// `Unknown` with all their groups. ACAD_TABLE cells are charged against
// `table_cell_budget`.
std::optional<EntityParts> read_entity(std::string_view type, Groups groups, std::uint64_t& table_cell_budget);

// The engine's conversion of an entity made in memory as a type name and
// groups: the texts that the readers decode are encoded first, so that they
// come back as they were handed in; the type name is upper-cased.
std::optional<EntityParts> entity_from_groups(std::string_view type, const std::vector<dxf::Group>& groups);

doc::Common read_common(Groups groups);
// The plot style name of the record's AcDbEntity part: the name mapped to its
// 390 handle, else "ByBlock" when 380 is 1.
std::optional<std::string> read_plot_style(Groups groups, const HandleNames& plot_style_names);

// Kind readers (each given the record's groups; those that place geometry in
// the object coordinate system also the `Common`).
doc::Spline read_spline(Groups groups);
doc::Helix read_helix(Groups groups);
// The light polyline or region; nothing for a region part. May set the
// extrusion of `common` to +z.
std::optional<doc::EntityKind> read_lwpolyline(Groups groups, doc::Common& common);
doc::Viewport read_viewport(Groups groups);

// Text, attributes and multiline text.
doc::Text read_text_fields(Groups groups);
doc::MText read_mtext_fields(Groups groups, const doc::Common& common);
doc::Attrib read_attdef(Groups groups, const doc::Common& common);
// The fields an attribute definition and an attribute share: the text (or
// the multiline text after a 101 group and its plain form), tag, flags and
// modes. `common` gives the multiline text's extrusion.
void read_attrib_core(Groups groups, const doc::Common& common, doc::Attrib& attrib);
doc::AttribModes read_attrib_modes(Groups groups);
doc::AttribProps read_attrib_props(Groups groups, std::string_view insert_layer);
std::optional<std::pair<doc::MTextColumns, double>> read_mtext_columns(Groups groups);

// Hatches (placement in the world frame is done by `read_entity`).
std::optional<doc::Hatch> read_hatch(Groups groups);

doc::Image read_image(Groups groups);
std::vector<doc::Vec2> image_clip_points(Groups groups);

doc::MLine read_mline(Groups groups);

std::vector<doc::Vec3> leader_vertices(Groups groups);

// Tables.
doc::Table read_table(Groups groups, std::uint64_t& table_cell_budget);
void apply_table_extra(Groups groups, doc::Table& table);
// The table's TABLEX text with the reason its reader refuses it; none when
// the table has no such text or it reads.
std::optional<RefusedText> refused_table_extra(Groups groups);

// The system's own extended data.
std::vector<doc::DimAssoc> read_assoc_xdata(Groups groups);
doc::DimMarks read_marks_xdata(Groups groups);
std::vector<std::pair<std::string, doc::Color>> read_vpcolors_xdata(Groups groups);
std::optional<doc::Vec3> read_arclen_xdata(Groups groups);

// "Standard": the style of a DIMENSION, LEADER or TOLERANCE without group 3.
std::string default_style_name();

}  // namespace plandrix::io::dxf_read
