// Kinds whose records are being written next (temporary while building).
#include "io/dxf_write/entity_kinds.hpp"
namespace plandrix::io::dxf_write {
void write_kind(const RecordTarget&, const doc::Dimension&) {}
void write_kind(const RecordTarget&, const doc::MLine&) {}
void write_kind(const RecordTarget&, const doc::Leader&) {}
void write_kind(const RecordTarget&, const doc::MLeader&) {}
void write_kind(const RecordTarget&, const doc::Hatch&) {}
void write_kind(const RecordTarget&, const doc::Region&) {}
void write_kind(const RecordTarget&, const doc::Viewport&) {}
void write_kind(const RecordTarget&, const doc::Image&) {}
void write_kind(const RecordTarget&, const doc::Wipeout&) {}
void write_kind(const RecordTarget&, const doc::Table&) {}
void write_kind(const RecordTarget&, const doc::Tolerance&) {}
int release_index(const WritePlan& plan) {
    return plan.version == dxf::DxfVersion::Unknown ? 5 : static_cast<int>(plan.version);
}
}
