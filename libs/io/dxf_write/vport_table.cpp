// The VPORT table: the current tiled-viewport configuration under "*Active"
// (one record fitted to the stored view or the extents when the drawing
// keeps no configuration of several tiles), then the named configurations.

#include <cmath>
#include <limits>
#include <optional>

#include "io/dxf_write/tables.hpp"

namespace plandrix::io::dxf_write {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kMax = std::numeric_limits<double>::max();

bool is_active(std::string_view name) {
    return name.size() == 7 && GroupWriter::upper(name) == "*ACTIVE";
}

// b - a without overflowing to infinity.
double span(double a, double b) {
    const double d = b - a;
    return std::isfinite(d) ? d : kMax;
}

double middle(double a, double b) {
    return (a < 0.0) != (b < 0.0) ? a / 2.0 + b / 2.0 : a + (b - a) / 2.0;
}

double fitted_height(double width, double height) {
    const double h = 1.1 * std::max(width / 1.6, height);
    return std::max(h, 0.000001);
}

struct View {
    doc::Vec2 center;
    double height;
};

View default_view(const doc::Document& document, const geom::Extents& ext, double twist) {
    if (auto stored = document.header.stored_view()) return {stored->centre, stored->size};
    if (!(ext.min.x <= ext.max.x && ext.min.y <= ext.max.y)) return {{6.0, 4.5}, 9.0};
    if (twist == 0.0)
        return {{middle(ext.min.x, ext.max.x), middle(ext.min.y, ext.max.y)},
                fitted_height(span(ext.min.x, ext.max.x), span(ext.min.y, ext.max.y))};
    const double c = std::cos(twist);
    const double s = std::sin(twist);
    geom::Extents rotated;
    for (const doc::Vec2 p : {ext.min, doc::Vec2{ext.max.x, ext.min.y}, ext.max,
                              doc::Vec2{ext.min.x, ext.max.y}})
        rotated.add(doc::Vec2{p.x * c - p.y * s, p.x * s + p.y * c});
    if (rotated.is_empty()) return {{0.0, 0.0}, 0.000001};
    double h = fitted_height(span(rotated.min.x, rotated.max.x), span(rotated.min.y, rotated.max.y));
    if (!std::isfinite(h)) h = 9.0;
    const double mx = middle(rotated.min.x, rotated.max.x);
    const double my = middle(rotated.min.y, rotated.max.y);
    // Back by the negative twist.
    return {{mx * c + my * s, -mx * s + my * c}, h};
}

doc::Vec2 header_point(const doc::Document& document, std::string_view name) {
    if (const doc::HeaderValue* v = document.header.get(name))
        if (const auto* p = std::get_if<doc::HeaderValue::Point>(&v->value)) return {p->value.x, p->value.y};
    return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
}

double positive_or_one(double v) { return std::isfinite(v) && v > 0.0 ? v : 1.0; }

}  // namespace

void write_vport_table(GroupWriter& w, const doc::Document& document,
                       const geom::Extents& model_extents) {
    std::vector<std::pair<std::string, doc::ViewportTile>> records;
    const doc::VportConfig* active = nullptr;
    double single_twist = 0.0;
    bool single_found = false;
    for (const doc::VportConfig& c : document.vport_configs) {
        if (!is_active(c.name)) continue;
        if (c.tiles.size() > 1 && active == nullptr) active = &c;
        if (c.tiles.size() == 1 && !single_found) {
            single_found = true;
            single_twist = normalised_twist(c.tiles.front().twist);
        }
    }
    if (active != nullptr) {
        doc::ViewportTile first = active->tiles.front();
        if (auto stored = document.header.stored_view()) {
            first.center = stored->centre;
            first.height = stored->size;
        }
        records.emplace_back("*Active", first);
        for (std::size_t i = 1; i < active->tiles.size(); ++i)
            records.emplace_back("*Active", active->tiles[i]);
    } else {
        const View view = default_view(document, model_extents, single_twist);
        doc::ViewportTile tile;
        tile.lower_left = {0.0, 0.0};
        tile.upper_right = {1.0, 1.0};
        tile.center = view.center;
        tile.height = view.height;
        tile.aspect = 1.6;
        tile.twist = single_twist;
        records.emplace_back("*Active", tile);
    }
    for (const doc::VportConfig& c : document.vport_configs) {
        if (c.name.empty() || is_active(c.name)) continue;
        for (const doc::ViewportTile& t : c.tiles) records.emplace_back(c.name, t);
    }

    const doc::Vec2 snap_base = header_point(document, "SNAPBASE");
    const doc::Vec2 snap_unit = header_point(document, "SNAPUNIT");
    const doc::Vec2 grid_unit = header_point(document, "GRIDUNIT");
    double snap_angle = 0.0;
    if (const doc::HeaderValue* v = document.header.get("SNAPANG")) {
        if (auto d = v->as_f64(); d && std::isfinite(*d) &&
                                  !std::holds_alternative<doc::HeaderValue::Point>(v->value))
            snap_angle = *d;
    }

    const std::string table = w.table_head("VPORT", static_cast<std::int64_t>(records.size()));
    for (const auto& [name, tile] : records) {
        w.record_head("VPORT", table, "AcDbViewportTableRecord");
        w.text(2, name);
        w.integer(70, 0);
        const bool ll = tile.lower_left.is_finite();
        w.point2(10, ll ? tile.lower_left.x : 0.0, ll ? tile.lower_left.y : 0.0);
        const bool ur = tile.upper_right.is_finite();
        w.point2(11, ur ? tile.upper_right.x : 1.0, ur ? tile.upper_right.y : 1.0);
        const doc::Vec2 c = tile.center.is_finite() ? tile.center : doc::Vec2{0.0, 0.0};
        const double t = normalised_twist(tile.twist);
        double x = c.x * std::cos(t) - c.y * std::sin(t);
        double y = c.x * std::sin(t) + c.y * std::cos(t);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            x = c.x;
            y = c.y;
        }
        w.point2(12, x, y);
        if (snap_base.is_finite()) w.point2(13, snap_base.x, snap_base.y);
        else w.point2(13, 0.0, 0.0);
        if (snap_unit.is_finite() && snap_unit.x > 0.0 && snap_unit.y > 0.0)
            w.point2(14, snap_unit.x, snap_unit.y);
        else w.point2(14, 0.5, 0.5);
        if (grid_unit.is_finite() && grid_unit.x >= 0.0 && grid_unit.y >= 0.0)
            w.point2(15, grid_unit.x, grid_unit.y);
        else w.point2(15, 0.5, 0.5);
        w.point3(16, {0.0, 0.0, 1.0});
        w.point3(17, {0.0, 0.0, 0.0});
        w.real(40, positive_or_one(tile.height));
        w.real(41, positive_or_one(tile.aspect));
        w.real(42, 50.0);
        w.real(50, snap_angle);
        w.real(51, t * kDegPerRad);
    }
    w.end_table();
}

}  // namespace plandrix::io::dxf_write
