// IMAGE and WIPEOUT records: both in the raster-image form of DXF.

#include <algorithm>
#include <cmath>
#include <limits>

#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

std::vector<dxf::Group> image_groups(const doc::Image& k, const std::string& def_handle,
                                     const std::string& reactor_handle) {
    std::vector<dxf::Group> g;
    auto real = [&](std::int32_t code, double v) { g.emplace_back(code, dxf::Value::real(sanitised(v))); };
    auto integer = [&](std::int32_t code, std::int64_t v) { g.emplace_back(code, dxf::Value::integer(v)); };
    auto point = [&](std::int32_t code, const doc::Vec3& p) {
        real(code, p.x);
        real(code + 10, p.y);
        real(code + 20, p.z);
    };
    integer(90, 0);
    point(10, k.insert);
    point(11, k.u);
    point(12, k.v);
    real(13, k.size.x);
    real(23, k.size.y);
    g.emplace_back(340, dxf::Value::text(def_handle));
    integer(70, k.display);
    integer(280, k.clipping ? 1 : 0);
    integer(281, std::min<int>(k.brightness, 100));
    integer(282, std::min<int>(k.contrast, 100));
    integer(283, std::min<int>(k.fade, 100));
    g.emplace_back(360, dxf::Value::text(reactor_handle));
    std::vector<doc::Vec2> clip = k.clip;
    if (clip.size() < 2) clip = {doc::Vec2{-0.5, -0.5}, doc::Vec2{k.size.x - 0.5, k.size.y - 0.5}};
    integer(71, clip.size() == 2 ? 1 : 2);
    integer(91, static_cast<std::int64_t>(clip.size()));
    for (const auto& p : clip) {
        real(14, p.x);
        real(24, p.y);
    }
    return g;
}

void write_kind(const RecordTarget& t, const doc::Image& k) {
    const auto it = t.plan.image_handles.find(t.entity.handle.value);
    if (it == t.plan.image_handles.end()) return;
    t.head("IMAGE", "AcDbRasterImage");
    for (auto& g : image_groups(k, it->second.first, it->second.second)) t.w.groups.push_back(std::move(g));
}

namespace {

// The extent of a box side: the difference when positive, the largest double
// when finite ends overflow, else 1.
double box_extent(double lo, double hi) {
    const double d = hi - lo;
    if (d > 0.0 && std::isfinite(d)) return d;
    if (std::isfinite(lo) && std::isfinite(hi) && std::isinf(d)) return std::numeric_limits<double>::max();
    return 1.0;
}

}  // namespace

void write_kind(const RecordTarget& t, const doc::Wipeout& k) {
    bool any = false;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (const auto& p : k.boundary) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!any) {
            min_x = max_x = p.x;
            min_y = max_y = p.y;
            any = true;
        } else {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    const double ox = any ? min_x : 0.0, oy = any ? min_y : 0.0;
    const double width = any ? box_extent(min_x, max_x) : 1.0;
    const double height = any ? box_extent(min_y, max_y) : 1.0;
    std::vector<doc::Vec2> clip = k.boundary;
    if (clip.size() >= 2 && !(clip.back().x == clip.front().x && clip.back().y == clip.front().y))
        clip.push_back(clip.front());

    t.head("WIPEOUT", "AcDbWipeout");
    t.w.integer(90, 0);
    t.w.point3(10, {ox, oy, 0.0});
    t.w.point3(11, {width, 0.0, 0.0});
    t.w.point3(12, {0.0, height, 0.0});
    t.w.real(13, 1.0);
    t.w.real(23, 1.0);
    t.w.integer(70, 7);
    t.w.integer(280, 1);
    t.w.integer(281, 50);
    t.w.integer(282, 50);
    t.w.integer(283, 0);
    t.w.integer(71, 2);
    t.w.integer(91, static_cast<std::int64_t>(clip.size()));
    for (const auto& p : clip) t.w.point2(14, (p.x - ox) / width - 0.5, 0.5 - (p.y - oy) / height);
}

}  // namespace plandrix::io::dxf_write
