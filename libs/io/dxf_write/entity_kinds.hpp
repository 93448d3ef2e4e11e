#pragma once

// The per-kind record writers behind `write_entity`: one overload per entity
// kind, each appending its record (group 0, the common groups and its own
// groups). Internal to the DXF writer.

#include <string_view>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "io/dxf_write/group_writer.hpp"
#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

// What every kind writer is handed: the writer and the entity's place.
struct RecordTarget {
    GroupWriter& w;
    const doc::Document& document;
    const doc::Entity& entity;
    std::string_view owner;
    bool paper_space;
    const WritePlan& plan;

    // Group 0 and the common groups with the given first subclass marker.
    void head(std::string_view type, std::string_view subclass) const;
    // Group 39 when the entity's thickness is not exactly 0.
    void thickness() const;
};

// 0 type, 5 a new handle, 330 the parent's handle, 100 AcDbEntity, 8 the
// parent's layer: the head of a VERTEX or SEQEND record.
void write_sub_record_head(GroupWriter& w, std::string_view type, const doc::Entity& parent);
// The SEQEND record closing the VERTEX or ATTRIB records of `parent`.
void write_seqend(GroupWriter& w, const doc::Entity& parent);

// Calls `f` with the kind record of the entity (the one place the entity
// writers visit the kind variant).
template <class F>
decltype(auto) visit_kind(F&& f, const doc::EntityKind& kind) {
    return doc::visit(std::forward<F>(f), kind);
}

// Release position: 0 AC1015, 1 AC1018, 2 AC1021, 3 AC1024, 4 AC1027, 5 AC1032.
int release_index(const WritePlan& plan);

void write_kind(const RecordTarget& t, const doc::Line& k);
void write_kind(const RecordTarget& t, const doc::Point& k);
void write_kind(const RecordTarget& t, const doc::Circle& k);
void write_kind(const RecordTarget& t, const doc::Arc& k);
void write_kind(const RecordTarget& t, const doc::Ellipse& k);
void write_kind(const RecordTarget& t, const doc::LwPolyline& k);
void write_kind(const RecordTarget& t, const doc::Polyline3d& k);
void write_kind(const RecordTarget& t, const doc::Spline& k);
void write_kind(const RecordTarget& t, const doc::Helix& k);
void write_kind(const RecordTarget& t, const doc::Ray& k);
void write_kind(const RecordTarget& t, const doc::XLine& k);
void write_kind(const RecordTarget& t, const doc::Text& k);
void write_kind(const RecordTarget& t, const doc::MText& k);
void write_kind(const RecordTarget& t, const doc::AttDef& k);
void write_kind(const RecordTarget& t, const doc::Insert& k);
void write_kind(const RecordTarget& t, const doc::Dimension& k);
void write_kind(const RecordTarget& t, const doc::MLine& k);
void write_kind(const RecordTarget& t, const doc::Leader& k);
void write_kind(const RecordTarget& t, const doc::MLeader& k);
void write_kind(const RecordTarget& t, const doc::Hatch& k);
void write_kind(const RecordTarget& t, const doc::Solid& k);
void write_kind(const RecordTarget& t, const doc::Trace& k);
void write_kind(const RecordTarget& t, const doc::Face3d& k);
void write_kind(const RecordTarget& t, const doc::PolyfaceMesh& k);
void write_kind(const RecordTarget& t, const doc::Region& k);
void write_kind(const RecordTarget& t, const doc::Viewport& k);
void write_kind(const RecordTarget& t, const doc::Image& k);
void write_kind(const RecordTarget& t, const doc::Wipeout& k);
void write_kind(const RecordTarget& t, const doc::Table& k);
void write_kind(const RecordTarget& t, const doc::Tolerance& k);
void write_kind(const RecordTarget& t, const doc::Unknown& k);

}  // namespace plandrix::io::dxf_write
