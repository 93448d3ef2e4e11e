// Kinds whose records are being written next (temporary while building).
#include "io/dxf_write/entity_kinds.hpp"
namespace plandrix::io::dxf_write {
void write_kind(const RecordTarget&, const doc::Dimension&) {}
void write_kind(const RecordTarget&, const doc::MLeader&) {}
void write_kind(const RecordTarget&, const doc::Table&) {}
int release_index(const WritePlan& plan) {
    return plan.version == dxf::DxfVersion::Unknown ? 5 : static_cast<int>(plan.version);
}
}
