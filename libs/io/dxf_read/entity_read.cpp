// The dispatch from a record's type name to its kind reader, and the readers
// of curves, points, light polylines, planar, block and annotation kinds and
// viewports.

#include "io/dxf_read/entity_read.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geom/nurbs.hpp"
#include "geom/spline_fit.hpp"
#include "io/dxf_read/entity_ocs.hpp"
#include "io/dxf_read/mleader.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/dxf_write/entity_lookups.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

doc::Vec3 finite_or_zero(doc::Vec3 v) {
    return doc::Vec3{std::isfinite(v.x) ? v.x : 0.0, std::isfinite(v.y) ? v.y : 0.0,
                     std::isfinite(v.z) ? v.z : 0.0};
}

doc::Vec3 sub(doc::Vec3 a, doc::Vec3 b) { return doc::Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(doc::Vec3 a, doc::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance from p to the line through base along the unit axis.
double distance_to_axis(doc::Vec3 p, doc::Vec3 base, doc::Vec3 axis) {
    const doc::Vec3 d = sub(p, base);
    const double along = dot(d, axis);
    return sub(d, axis * along).length();
}

doc::Line read_line(Groups g) { return doc::Line{group_point(g, 10), group_point(g, 11)}; }

doc::Circle read_circle(Groups g, const doc::Common& c) {
    return doc::Circle{ocs_to_wcs(c.extrusion, group_point(g, 10)), std::fabs(group_real_or(g, 40, 1.0))};
}

doc::Arc read_arc(Groups g, const doc::Common& c) {
    doc::Arc a;
    a.center = ocs_to_wcs(c.extrusion, group_point(g, 10));
    a.radius = std::fabs(group_real_or(g, 40, 1.0));
    const double start = group_real_or(g, 50, 0.0) * kDegToRad;
    const double end = group_real_or(g, 51, 360.0) * kDegToRad;
    if (c.extrusion.z < 0.0) {
        a.start = normalize_angle(kPi - end);
        a.end = normalize_angle(kPi - start);
    } else {
        a.start = start;
        a.end = end;
    }
    return a;
}

doc::Ellipse read_ellipse(Groups g, const doc::Common& c) {
    doc::Ellipse e;
    e.center = group_point(g, 10);
    e.major = group_point(g, 11);
    e.ratio = std::min(std::max(group_real_or(g, 40, 1.0), 1e-9), 1.0);
    e.start = group_real_or(g, 41, 0.0);
    e.end = group_real_or(g, 42, kTwoPi);
    if (c.extrusion.z < 0.0) {
        const double diff = e.end - e.start;
        if (std::isfinite(diff)) {
            const double d = normalize_angle(diff);
            if (d > 1e-9 && d < kTwoPi && std::fabs(d - kTwoPi) > 1e-9) {
                const double s = e.start;
                const double en = e.end;
                e.start = std::isfinite(en) ? normalize_angle(-en) : 0.0;
                e.end = std::isfinite(s) ? normalize_angle(-s) : 0.0;
            }
        }
    }
    return e;
}

doc::Face3d read_face3d(Groups g) {
    doc::Face3d f;
    f.corners = {group_point(g, 10), group_point(g, 11), group_point(g, 12), group_point(g, 13)};
    f.hidden_edges = static_cast<std::uint8_t>(group_int_opt(g, 70).value_or(0) & 0xFF);
    return f;
}

std::array<doc::Vec3, 4> solid_corners(Groups g, const doc::Common& c) {
    const doc::Vec3 third = group_point(g, 12);
    const doc::Vec3 fourth = group_real_opt(g, 13).has_value() ? group_point(g, 13) : third;
    return {ocs_to_wcs(c.extrusion, group_point(g, 10)), ocs_to_wcs(c.extrusion, group_point(g, 11)),
            ocs_to_wcs(c.extrusion, third), ocs_to_wcs(c.extrusion, fourth)};
}

doc::Wipeout read_wipeout(Groups g) {
    const doc::Vec3 o = group_point(g, 10);
    const doc::Vec3 u = group_point(g, 11);
    const doc::Vec3 v = group_point(g, 12);
    doc::Wipeout w;
    for (const doc::Vec2& p : group_points2d(g, 14)) {
        const double a = p.x + 0.5;
        const double b = 0.5 - p.y;
        w.boundary.push_back(doc::Vec2{o.x + a * u.x + b * v.x, o.y + a * u.y + b * v.y});
    }
    return w;
}

std::uint32_t clamp_count(std::optional<std::int64_t> v) {
    const std::int64_t n = v.value_or(1);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 1, 10000));
}

doc::Insert read_insert(Groups g, const doc::Common& c) {
    doc::Insert ins;
    ins.block = group_text_or(g, 2, "");
    ins.insert = group_point(g, 10);
    ins.scale = doc::Vec3{group_real_or(g, 41, 1.0), group_real_or(g, 42, 1.0), group_real_or(g, 43, 1.0)};
    ins.rotation = group_real_or(g, 50, 0.0) * kDegToRad;
    ins.col_spacing = group_real_or(g, 44, 0.0);
    ins.row_spacing = group_real_or(g, 45, 0.0);
    ins.cols = clamp_count(group_int_opt(g, 70));
    ins.rows = clamp_count(group_int_opt(g, 71));
    const doc::Vec3 n = c.extrusion;
    if (n.z < 0.0 && std::hypot(n.x, n.y) <= std::fabs(n.z) * 0.001) {
        ins.insert = ocs_to_wcs(n, ins.insert);
        ins.scale.x = -ins.scale.x;
        ins.rotation = -ins.rotation;
        ins.col_spacing = -ins.col_spacing;
    }
    return ins;
}

doc::Leader read_leader(Groups g) {
    doc::Leader l;
    l.vertices = leader_vertices(g);
    l.arrow = group_int_opt(g, 71).value_or(1) != 0;
    l.spline = group_int_opt(g, 72).value_or(0) != 0;
    l.style = group_text_or(g, 3, default_style_name());
    return l;
}

doc::Dimension read_dimension(Groups g, const doc::Common& c) {
    doc::Dimension d;
    const std::optional<std::int64_t> flags = group_int_opt(g, 70);
    switch (flags.value_or(0) & 0xF) {
        case 0: d.kind.value = doc::DimKind::Linear{group_real_or(g, 50, 0.0) * kDegToRad}; break;
        case 2: d.kind.value = doc::DimKind::Angular{}; break;
        case 3: d.kind.value = doc::DimKind::Diameter{}; break;
        case 4: d.kind.value = doc::DimKind::Radius{}; break;
        case 5: d.kind.value = doc::DimKind::Angular3P{}; break;
        case 6: d.kind.value = doc::DimKind::Ordinate{(flags.value_or(0) & 64) != 0}; break;
        case 8: d.kind.value = doc::DimKind::ArcLength{}; break;
        default: d.kind.value = doc::DimKind::Aligned{}; break;
    }
    d.defpt = group_point(g, 10);
    d.text_mid = group_point(g, 11);
    if (c.extrusion.z < 0.0) d.text_mid = ocs_to_wcs(c.extrusion, d.text_mid);
    d.p13 = group_point(g, 13);
    d.p14 = group_point(g, 14);
    d.p15 = group_point(g, 15);
    d.p16 = group_point(g, 16);
    d.insertion_point = group_point(g, 12);
    d.text = decode_carets(group_text_or(g, 1, ""), false);
    d.style = group_text_or(g, 3, default_style_name());
    d.measurement = group_real_or(g, 42, 0.0);
    d.text_rotation = group_real_or(g, 53, 0.0) * kDegToRad;
    d.user_text_pos = flags.has_value() && (*flags & 128) != 0;
    if (std::optional<std::string> b = group_text_opt(g, 2); b && !b->empty()) d.block = std::move(*b);
    return d;
}

doc::Tolerance read_tolerance(Groups g) {
    doc::Tolerance t;
    t.insert = group_point(g, 10);
    const doc::Vec3 dir = group_point(g, 11);
    const bool has_dir = group_real_opt(g, 11).has_value() || group_real_opt(g, 21).has_value() ||
                         group_real_opt(g, 31).has_value();
    if (has_dir && std::isfinite(dir.x) && std::isfinite(dir.y) && std::hypot(dir.x, dir.y) > 1e-12) {
        t.dir = dir;
    } else {
        t.dir = doc::Vec3{1.0, 0.0, 0.0};
    }
    t.style = group_text_or(g, 3, default_style_name());
    std::string text = group_text_or(g, 1, "");
    // At most 4096 characters (code points).
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == 4096) {
                text.resize(i);
                break;
            }
            ++count;
        }
    }
    t.text = std::move(text);
    return t;
}

void place_hatch(doc::Hatch& h, doc::Common& c) {
    const doc::Vec3 n = c.extrusion;
    if (hatch_needs_ocs_transform(n, h.loops, h.elevation)) {
        const Transform4 m = ocs_matrix(n);
        double zsum = 0.0;
        std::size_t count = 0;
        for (doc::HatchLoop& loop : h.loops) {
            WcsPolyline w = lwpolyline_to_wcs(n, h.elevation, loop.vertices, true);
            zsum += w.elevation * static_cast<double>(w.vertices.size());
            count += w.vertices.size();
            loop.vertices = std::move(w.vertices);
        }
        const doc::Vec3 origin = transform_point(m, doc::Vec3{h.origin.x, h.origin.y, h.elevation});
        if (count > 0) h.elevation = zsum / static_cast<double>(count);
        h.angle = transform_angle(m, h.angle);
        if (h.gradient) h.gradient->angle = transform_angle(m, h.gradient->angle);
        h.origin = doc::Vec2{origin.x, origin.y};
        c.extrusion = doc::Vec3{0.0, 0.0, 1.0};
    } else if (n.z < 0.0) {
        for (doc::HatchLoop& loop : h.loops)
            for (doc::PolyVertex& v : loop.vertices) {
                v.p.x = -v.p.x;
                v.bulge = -v.bulge;
            }
        h.angle = normalize_angle(kPi - h.angle);
    }
}

doc::Unknown read_unknown(std::string_view type, Groups g) {
    doc::Unknown u;
    u.dxf_type = std::string(type);
    u.tags.reserve(g.size());
    for (const dxf::Group& grp : g) u.tags.push_back(doc::RawTag{grp.code, text_of(grp)});
    return u;
}

}  // namespace

std::string default_style_name() { return "Standard"; }

doc::Spline read_spline(Groups g) {
    doc::Spline s;
    s.degree = static_cast<std::size_t>(std::clamp<std::int64_t>(group_int_opt(g, 71).value_or(3), 1, 10));
    for (const dxf::Group& grp : g) {
        if (grp.code == 40) s.knots.push_back(real_of(grp));
        else if (grp.code == 41) s.weights.push_back(real_of(grp));
    }
    for (const doc::Vec2& p : group_points2d(g, 10)) s.control.push_back(geom::Vec2{p.x, p.y});
    for (const doc::Vec2& p : group_points2d(g, 11)) s.fit.push_back(geom::Vec2{p.x, p.y});
    doc::FitOptions opts;
    if (group_real_opt(g, 12)) {
        const doc::Vec3 t = group_point(g, 12);
        opts.start_tangent = geom::Vec2{t.x, t.y};
    }
    if (group_real_opt(g, 13)) {
        const doc::Vec3 t = group_point(g, 13);
        opts.end_tangent = geom::Vec2{t.x, t.y};
    }
    opts.tolerance = group_real_or(g, 44, 0.0);
    opts.knots = doc::KnotParam::Chord;
    s.fit_opts = geom::spline_fit::normalize_options(opts);
    s.closed = (group_int_opt(g, 70).value_or(0) & 1) != 0;
    bool valid = s.control.size() > s.degree && s.knots.size() == s.degree + s.control.size() + 1;
    for (std::size_t i = 1; valid && i < s.knots.size(); ++i)
        if (!(s.knots[i] >= s.knots[i - 1])) valid = false;
    if (!valid && s.fit.size() >= 2) {
        return geom::spline_fit::fit(s.fit, s.closed, s.fit_opts);
    }
    if (!valid && s.control.size() >= 2) {
        return geom::nurbs::uniform_knots(s.control, s.degree);
    }
    if (s.fit.size() > 2) s.fit_opts.knots = geom::spline_fit::infer_knot_param(s);
    return s;
}

doc::Helix read_helix(Groups g) {
    const std::optional<std::size_t> helix_at = find_marker(g, "AcDbHelix");
    const std::optional<std::size_t> spline_at = find_marker(g, "AcDbSpline");
    const Groups helix = helix_at ? g.subspan(*helix_at) : Groups{};
    Groups spline;
    {
        const std::size_t from = spline_at.value_or(0);
        const std::size_t to = helix_at.value_or(g.size());
        if (from <= to) spline = g.subspan(from, to - from);
    }
    const doc::Vec3 base = group_point(helix, 10);
    const doc::Vec3 start = group_point(helix, 11);
    doc::Vec3 axis = group_point(helix, 12);
    const double alen = axis.length();
    if (!axis.is_finite() || alen <= 1e-12) axis = doc::Vec3{0.0, 0.0, 1.0};
    else if (alen <= 1e-9) axis = doc::Vec3{0.0, 0.0, 0.0};
    else axis = axis * (1.0 / alen);
    double r0;
    const std::optional<double> r40 = group_real_opt(helix, 40);
    if (r40 && *r40 >= 0.0) r0 = *r40;
    else r0 = distance_to_axis(start, base, axis);
    doc::Helix h;
    h.turns = group_real_or(helix, 41, 1.0);
    // The end point: the last 10 (else 11) of the spline part with the first
    // y and z after it.
    std::optional<doc::Vec3> end;
    for (const std::int32_t code : {10, 11}) {
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < spline.size(); ++i)
            if (spline[i].code == code) last = i;
        if (!last) continue;
        doc::Vec3 e{real_of(spline[*last]), 0.0, 0.0};
        bool sy = false, sz = false;
        for (std::size_t i = *last + 1; i < spline.size(); ++i) {
            if (!sy && spline[i].code == code + 10) e.y = real_of(spline[i]), sy = true;
            if (!sz && spline[i].code == code + 20) e.z = real_of(spline[i]), sz = true;
        }
        end = e;
        break;
    }
    double height = 0.0;
    if (const std::optional<double> th = group_real_opt(helix, 42)) height = *th * h.turns;
    else if (end) height = end->z - base.z;
    double top = end ? distance_to_axis(*end, base, axis) : r0;
    h.start_angle = normalize_angle(std::atan2(start.y - base.y, start.x - base.x));
    h.ccw = group_int_opt(helix, 290).value_or(1) != 0;
    switch (group_int_opt(helix, 280).value_or(2)) {
        case 0: h.constrain = doc::HelixConstrain::TurnHeight; break;
        case 1: h.constrain = doc::HelixConstrain::Turns; break;
        default: h.constrain = doc::HelixConstrain::Height; break;
    }
    h.center = finite_or_zero(base);
    h.base_radius = std::isfinite(r0) ? std::min(std::fabs(r0), 1e12) : 1.0;
    h.top_radius = std::isfinite(top) ? std::min(std::fabs(top), 1e12) : h.base_radius;
    h.height = std::isfinite(height) ? std::clamp(height, -1e12, 1e12) : 0.0;
    h.turns = std::isfinite(h.turns) ? std::clamp(h.turns, 0.001, 500.0) : 0.001;
    return h;
}

std::optional<doc::EntityKind> read_lwpolyline(Groups g, doc::Common& common) {
    doc::LwPolyline pl;
    bool open = false;
    doc::PolyVertex cur;
    for (const dxf::Group& grp : g) {
        switch (grp.code) {
            case 10:
                if (open) pl.vertices.push_back(cur);
                cur = doc::PolyVertex{geom::Vec2{real_of(grp), 0.0}, 0.0, 0.0, 0.0};
                open = true;
                break;
            case 20: if (open) cur.p.y = real_of(grp); break;
            case 40: if (open) cur.start_width = real_of(grp); break;
            case 41: if (open) cur.end_width = real_of(grp); break;
            case 42: if (open) cur.bulge = real_of(grp); break;
            default: break;
        }
    }
    if (open) pl.vertices.push_back(cur);
    const std::int64_t flags = group_int_opt(g, 70).value_or(0);
    pl.closed = (flags & 1) != 0;
    pl.plinegen = (flags & 128) != 0;
    pl.elevation = group_real_or(g, 38, 0.0);
    pl.const_width = group_real_or(g, 43, 0.0);

    const doc::Vec3 n = common.extrusion;
    const bool plain = n.x == 0.0 && n.y == 0.0 && n.z == 1.0;
    if (!plain) {
        if (needs_ocs_transform(n, flatten_lwpolyline(pl.vertices, pl.elevation, pl.closed))) {
            WcsPolyline w = lwpolyline_to_wcs(n, pl.elevation, pl.vertices, pl.closed);
            pl.vertices = std::move(w.vertices);
            pl.elevation = w.elevation;
            common.extrusion = doc::Vec3{0.0, 0.0, 1.0};
        } else if (n.z < 0.0) {
            for (doc::PolyVertex& v : pl.vertices) {
                v.p.x = -v.p.x;
                v.bulge = -v.bulge;
            }
        }
    }

    const Groups app = xdata_for_app(g, "PLANDRIX");
    if (app.empty()) return doc::EntityKind(std::move(pl));
    std::optional<std::size_t> region_at;
    for (std::size_t i = 0; i < app.size(); ++i) {
        if (app[i].code != 1000) continue;
        const std::string t = trimmed_text(app[i]);
        if (t == "REGIONPART") return std::nullopt;
        if (t == "REGION" && !region_at) region_at = i;
    }
    if (!region_at) return doc::EntityKind(std::move(pl));

    const Groups block = xdata_after_marker(app, "REGION");
    doc::Region region;
    doc::HatchLoop first;
    first.vertices = pl.vertices;
    const dxf::Group* outer = first_group(block, 1070);
    first.outer = outer == nullptr || int_of(*outer) != 0;
    region.loops.push_back(std::move(first));
    constexpr std::size_t kMaxLoops = 10000;
    constexpr std::size_t kMaxVertices = 1000000;
    std::optional<doc::HatchLoop> loop;
    bool outer_set = false;
    std::size_t vertices = 0;
    for (const dxf::Group& grp : block) {
        if (grp.code == 1000 && trimmed_text(grp) == "LOOP") {
            if (loop) region.loops.push_back(std::move(*loop));
            loop.reset();
            if (region.loops.size() >= kMaxLoops) break;
            loop = doc::HatchLoop{};
            outer_set = false;
            continue;
        }
        if (!loop) continue;
        if (grp.code == 1070 && !outer_set) {
            loop->outer = int_of(grp) != 0;
            outer_set = true;
        } else if (grp.code == 1010) {
            if (vertices >= kMaxVertices) continue;
            loop->vertices.push_back(doc::PolyVertex{geom::Vec2{real_of(grp), 0.0}, 0.0, 0.0, 0.0});
            ++vertices;
        } else if (grp.code == 1020 && !loop->vertices.empty()) {
            loop->vertices.back().p.y = real_of(grp);
        } else if (grp.code == 1040 && !loop->vertices.empty()) {
            loop->vertices.back().bulge = real_of(grp);
        }
    }
    if (loop) region.loops.push_back(std::move(*loop));
    for (doc::HatchLoop& l : region.loops)
        std::erase_if(l.vertices, [](const doc::PolyVertex& v) {
            return !std::isfinite(v.p.x) || !std::isfinite(v.p.y) || !std::isfinite(v.bulge);
        });
    std::erase_if(region.loops, [](const doc::HatchLoop& l) { return l.vertices.size() < 2; });
    return doc::EntityKind(std::move(region));
}

doc::Viewport read_viewport(Groups g) {
    doc::Viewport v;
    v.center = group_point(g, 10);
    v.width = group_real_or(g, 40, 1.0);
    v.height = group_real_or(g, 41, 1.0);
    v.twist = normalize_angle(group_real_or(g, 51, 0.0) * kDegToRad);
    v.view_center = group_view_point(g, 12, 17, v.twist);
    v.view_height = group_real_or(g, 45, 1.0);
    const std::int64_t id = group_int_opt(g, 69).value_or(0);
    v.id = (id >= 1 && id <= 32767) ? static_cast<std::uint32_t>(id) : 0;
    const std::optional<std::int64_t> flags = group_int_opt(g, 90);
    v.locked = flags && (*flags & 0x4000) != 0;
    v.on = !(flags && (*flags & 0x20000) != 0);
    if (const dxf::Group* clip = first_group(g, 340)) {
        const std::optional<std::uint64_t> h = doc::Handle::parse_hex(text_of(*clip));
        if (h && *h != 0 && flags && (*flags & 0x10000) != 0) v.clip = doc::Handle{*h};
    }
    const Groups frozen = xdata_after_marker(xdata_for_app(g, "PLANDRIX"), "VPFROZEN");
    const std::size_t n = std::min<std::size_t>(frozen.size(), 4096);
    for (std::size_t i = 0; i < n; ++i)
        if (frozen[i].code == 1000) v.frozen_layers.push_back(text_of(frozen[i]));
    v.layer_colors = read_vpcolors_xdata(g);
    return v;
}

std::optional<EntityParts> entity_from_groups(std::string_view type, const std::vector<dxf::Group>& groups) {
    std::vector<dxf::Group> copy = groups;
    dxf_write::convert_escaped_values(ascii_upper(type), copy,
                                      [](std::string_view text) { return dxf_write::escape_text(text); });
    std::uint64_t budget = 4'000'000;
    return read_entity(ascii_upper(type), copy, budget);
}

std::optional<EntityParts> read_entity(std::string_view type, Groups g, std::uint64_t& table_cell_budget) {
    if (type == "VIEWPORT" && is_paper_view(g)) return std::nullopt;
    EntityParts out;
    out.common = read_common(g);
    doc::Common& c = out.common;
    if (type == "LINE") out.kind = read_line(g);
    else if (type == "CIRCLE") out.kind = read_circle(g, c);
    else if (type == "ARC") out.kind = read_arc(g, c);
    else if (type == "LWPOLYLINE") {
        std::optional<doc::EntityKind> k = read_lwpolyline(g, c);
        if (!k) return std::nullopt;
        out.kind = std::move(*k);
    } else if (type == "TEXT") out.kind = read_text_fields(g);
    else if (type == "MTEXT") out.kind = read_mtext_fields(g, c);
    else if (type == "POINT") out.kind = doc::Point{group_point(g, 10), group_real_or(g, 50, 0.0) * kDegToRad};
    else if (type == "INSERT") out.kind = read_insert(g, c);
    else if (type == "RAY") out.kind = doc::Ray{doc::RayLine{group_point(g, 10), group_point(g, 11)}};
    else if (type == "XLINE") out.kind = doc::XLine{doc::RayLine{group_point(g, 10), group_point(g, 11)}};
    else if (type == "ELLIPSE") out.kind = read_ellipse(g, c);
    else if (type == "SPLINE") out.kind = read_spline(g);
    else if (type == "HELIX") out.kind = read_helix(g);
    else if (type == "SOLID") out.kind = doc::Solid{solid_corners(g, c)};
    else if (type == "TRACE") out.kind = doc::Trace{doc::Solid{solid_corners(g, c)}};
    else if (type == "3DFACE") out.kind = read_face3d(g);
    else if (type == "WIPEOUT") out.kind = read_wipeout(g);
    else if (type == "LEADER") out.kind = read_leader(g);
    else if (type == "DIMENSION") out.kind = read_dimension(g, c);
    else if (type == "TOLERANCE") out.kind = read_tolerance(g);
    else if (type == "HATCH") {
        std::optional<doc::Hatch> h = read_hatch(g);
        if (!h) return std::nullopt;
        place_hatch(*h, c);
        out.kind = std::move(*h);
    } else if (type == "ATTDEF") out.kind = doc::AttDef{read_attdef(g, c)};
    else if (type == "MLINE") out.kind = read_mline(g);
    else if (type == "IMAGE") out.kind = read_image(g);
    else if (type == "MLEADER" || type == "MULTILEADER") out.kind = build_mleader(g);
    else if (type == "ACAD_TABLE") out.kind = read_table(g, table_cell_budget);
    else if (type == "VIEWPORT") out.kind = read_viewport(g);
    else out.kind = read_unknown(type, g);
    return out;
}

}  // namespace plandrix::io::dxf_read
