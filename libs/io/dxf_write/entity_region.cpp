// REGION entities: one closed LWPOLYLINE per loop, tied together by the
// system's own extended data so that the reader can rebuild the region.

#include <cmath>

#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

std::vector<dxf::Group> lwpolyline_loop_body(std::span<const doc::PolyVertex> vertices) {
    std::vector<dxf::Group> g;
    g.emplace_back(90, dxf::Value::integer(static_cast<std::int64_t>(vertices.size())));
    g.emplace_back(70, dxf::Value::integer(1));
    for (const auto& v : vertices) {
        g.emplace_back(10, dxf::Value::real(sanitised(v.p.x)));
        g.emplace_back(20, dxf::Value::real(sanitised(v.p.y)));
        if (std::isfinite(v.bulge) && v.bulge != 0.0) g.emplace_back(42, dxf::Value::real(v.bulge));
    }
    return g;
}

std::vector<std::vector<dxf::Group>> region_loop_groups(const doc::Region& region) {
    std::vector<std::vector<dxf::Group>> out;
    if (region.loops.empty()) return out;
    std::size_t further = 0;
    for (std::size_t i = 1; i < region.loops.size(); ++i) further += region.loops[i].vertices.size();
    const bool small = further <= 300;
    auto text = [](std::int32_t code, const char* s) { return dxf::Group(code, dxf::Value::text(s)); };
    auto integer = [](std::int32_t code, std::int64_t v) { return dxf::Group(code, dxf::Value::integer(v)); };
    auto real = [](std::int32_t code, double v) { return dxf::Group(code, dxf::Value::real(sanitised(v))); };

    std::vector<dxf::Group> first = lwpolyline_loop_body(region.loops[0].vertices);
    first.push_back(text(1001, "PLANDRIX"));
    first.push_back(text(1000, "REGION"));
    first.push_back(text(1002, "{"));
    first.push_back(integer(1070, region.loops[0].outer ? 1 : 0));
    if (small) {
        for (std::size_t i = 1; i < region.loops.size(); ++i) {
            const auto& loop = region.loops[i];
            first.push_back(text(1000, "LOOP"));
            first.push_back(integer(1070, loop.outer ? 1 : 0));
            first.push_back(integer(1071, static_cast<std::int64_t>(loop.vertices.size())));
            for (const auto& v : loop.vertices) {
                first.push_back(real(1010, v.p.x));
                first.push_back(real(1020, v.p.y));
                first.push_back(real(1030, 0.0));
                first.push_back(real(1040, v.bulge));
            }
        }
    }
    first.push_back(text(1002, "}"));
    out.push_back(std::move(first));
    for (std::size_t i = 1; i < region.loops.size(); ++i) {
        std::vector<dxf::Group> body = lwpolyline_loop_body(region.loops[i].vertices);
        if (small) {
            body.push_back(text(1001, "PLANDRIX"));
            body.push_back(text(1000, "REGIONPART"));
        }
        out.push_back(std::move(body));
    }
    return out;
}

void write_kind(const RecordTarget& t, const doc::Region& k) {
    auto lists = region_loop_groups(k);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        t.w.text(0, "LWPOLYLINE");
        if (i == 0) {
            write_owner_groups(t.w, t.entity, t.owner, t.paper_space, "AcDbPolyline");
        } else {
            const std::string h = t.w.take_handle();
            const doc::Entity part{doc::Handle{doc::Handle::parse_hex(h).value_or(t.entity.handle.value)},
                                   t.entity.common, doc::EntityKind{}};
            write_owner_groups(t.w, part, t.owner, t.paper_space, "AcDbPolyline");
        }
        for (auto& g : lists[i]) t.w.groups.push_back(std::move(g));
    }
}

}  // namespace plandrix::io::dxf_write
