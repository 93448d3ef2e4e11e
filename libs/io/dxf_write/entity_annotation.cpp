// LEADER, TOLERANCE and VIEWPORT records.

#include <cmath>
#include <numbers>

#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

void write_kind(const RecordTarget& t, const doc::Leader& k) {
    t.head("LEADER", "AcDbLeader");
    t.w.text(3, k.style);
    t.w.integer(71, k.arrow ? 1 : 0);
    t.w.integer(72, k.spline ? 1 : 0);
    t.w.integer(76, static_cast<std::int64_t>(k.vertices.size()));
    for (const auto& v : k.vertices) t.w.point3(10, v);
}

void write_kind(const RecordTarget& t, const doc::Tolerance& k) {
    t.head("TOLERANCE", "AcDbFcf");
    t.w.text(3, k.style);
    t.w.point3(10, k.insert);
    t.w.text(1, k.text);
    t.w.point3(11, k.dir);
}

namespace {

// The paper size of a layout's sheet in its paper units. The sheet layout of
// the render layer is not in this tree yet; until it is, no sheet is known
// and the overall viewport takes the default 12 × 9.
std::optional<std::pair<double, double>> layout_sheet_size(const doc::Document&, const doc::DrawingLayout&) {
    return std::nullopt;
}

double normalised_twist(double twist) {
    const double t = std::isfinite(twist) ? twist : 0.0;
    double r = std::fmod(t, 2.0 * std::numbers::pi);
    if (r < 0.0) r += 2.0 * std::numbers::pi;
    if (!(r < 2.0 * std::numbers::pi)) r = 0.0;
    return r;
}

bool clip_entity_exists(const doc::Document& d, doc::Handle h) {
    if (d.model.get(h) != nullptr) return true;
    for (const auto& [name, block] : d.blocks)
        if (block->entities.get(h) != nullptr) return true;
    return false;
}

}  // namespace

void write_overall_viewport(GroupWriter& w, const doc::Document& document, const doc::Entity& viewport,
                            std::string_view owner, const WritePlan& plan) {
    const auto it = plan.first_viewports.find(viewport.handle.value);
    if (it == plan.first_viewports.end()) return;
    double sheet_w = 12.0, sheet_h = 9.0, k = 1.0;
    if (it->second < document.layouts.size()) {
        const doc::DrawingLayout& layout = document.layouts[it->second];
        if (auto size = layout_sheet_size(document, layout)) {
            sheet_w = size->first;
            sheet_h = size->second;
        }
        const double s = layout.page.scale;
        if (std::isfinite(s) && !layout.page.scale_to_fit && s >= 1e-6 && s <= 1e6) k = s;
    }
    const double width = sheet_w / k, height = sheet_h / k;
    const std::string h = w.take_handle();
    w.text(0, "VIEWPORT");
    w.text(5, h);
    w.text(330, std::string(owner));
    w.text(100, "AcDbEntity");
    w.integer(67, 1);
    w.text(8, "0");
    w.text(100, "AcDbViewport");
    w.point3(10, {width / 2, height / 2, 0.0});
    w.real(40, width);
    w.real(41, height);
    w.integer(68, 1);
    w.integer(69, 1);
    w.point2(12, width / 2, height / 2);
    w.real(45, height);
    w.integer(90, 32768);
    w.text(1001, "PLANDRIX");
    w.text(1000, "PAPERVIEW");
}

std::vector<dxf::Group> viewport_frozen_xdata(const std::vector<std::string>& names) {
    std::vector<dxf::Group> g;
    g.emplace_back(1000, dxf::Value::text("VPFROZEN"));
    g.emplace_back(1002, dxf::Value::text("{"));
    for (const auto& n : names) g.emplace_back(1000, dxf::Value::text(n));
    g.emplace_back(1002, dxf::Value::text("}"));
    return g;
}

std::vector<dxf::Group> viewport_colors_xdata(const std::vector<std::pair<std::string, doc::Color>>& colors) {
    std::vector<dxf::Group> g;
    g.emplace_back(1000, dxf::Value::text("VPCOLORS"));
    g.emplace_back(1002, dxf::Value::text("{"));
    for (const auto& [layer, color] : colors) {
        g.emplace_back(1000, dxf::Value::text(layer));
        g.emplace_back(1000, dxf::Value::text(color.display_name()));
    }
    g.emplace_back(1002, dxf::Value::text("}"));
    return g;
}

void write_kind(const RecordTarget& t, const doc::Viewport& k) {
    write_overall_viewport(t.w, t.document, t.entity, t.owner, t.plan);
    t.head("VIEWPORT", "AcDbViewport");
    t.w.point3(10, k.center);
    t.w.real(40, k.width);
    t.w.real(41, k.height);
    t.w.integer(68, k.on ? std::min<std::int64_t>(k.id == 0 ? 1 : k.id, 32767) : 0);
    t.w.integer(69, k.id);
    const double r = normalised_twist(k.twist);
    double vx = k.view_center.x * std::cos(r) - k.view_center.y * std::sin(r);
    double vy = k.view_center.x * std::sin(r) + k.view_center.y * std::cos(r);
    if (!std::isfinite(vx) || !std::isfinite(vy)) {
        vx = k.view_center.x;
        vy = k.view_center.y;
    }
    t.w.point2(12, vx, vy);
    t.w.real(45, k.view_height);
    if (r != 0.0) t.w.real(51, to_degrees(r));
    const bool clipped = k.clip && *k.clip != t.entity.handle && clip_entity_exists(t.document, *k.clip);
    std::vector<std::string> set_aside;
    for (const auto& name : k.frozen_layers) {
        const auto it = t.w.layer_handles.find(GroupWriter::upper(name));
        if (it != t.w.layer_handles.end()) t.w.text(t.plan.release_2000 ? 341 : 331, it->second);
        else set_aside.push_back(name);
    }
    t.w.integer(90, 32768 + (k.locked ? 16384 : 0) + (clipped ? 65536 : 0) + (k.on ? 0 : 131072));
    if (clipped) t.w.text(340, GroupWriter::handle_text(k.clip->value));
    if (!set_aside.empty() || !k.layer_colors.empty()) {
        t.w.text(1001, "PLANDRIX");
        if (!set_aside.empty())
            for (auto& g : viewport_frozen_xdata(set_aside)) t.w.groups.push_back(std::move(g));
        if (!k.layer_colors.empty())
            for (auto& g : viewport_colors_xdata(k.layer_colors)) t.w.groups.push_back(std::move(g));
    }
}

}  // namespace plandrix::io::dxf_write
