// Records of the plain geometric kinds: lines, points, circles, arcs,
// ellipses, rays, construction lines, polylines, polyface meshes, splines,
// helices, solids, traces and 3D faces.

#include <cmath>
#include <numbers>

#include "doc/curves.hpp"
#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

void RecordTarget::head(std::string_view type, std::string_view subclass) const {
    w.text(0, std::string(type));
    write_owner_groups(w, entity, owner, paper_space, subclass);
}

void RecordTarget::thickness() const {
    if (entity.common.thickness != 0.0) w.real(39, entity.common.thickness);
}

namespace {

// The normalised extrusion of a line, when it differs from +z.
std::optional<doc::Vec3> line_extrusion(const doc::Vec3& e) {
    if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) return std::nullopt;
    const double m = std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    if (m == 0.0) return std::nullopt;
    const double x = e.x / m, y = e.y / m, z = e.z / m;
    const double l = std::hypot(std::hypot(x, y), z);
    const doc::Vec3 n{x / l, y / l, z / l};
    if (n.x == 0.0 && n.y == 0.0 && n.z == 1.0) return std::nullopt;
    return n;
}

void write_vertex_record(const RecordTarget& t, std::string_view subclass, const doc::Vec3& p,
                         std::int64_t flags) {
    write_sub_record_head(t.w, "VERTEX", t.entity);
    t.w.text(100, "AcDbVertex");
    t.w.text(100, std::string(subclass));
    t.w.point3(10, p);
    t.w.integer(70, flags);
}

}  // namespace

void write_sub_record_head(GroupWriter& w, std::string_view type, const doc::Entity& parent) {
    const std::string h = w.take_handle();
    w.text(0, std::string(type));
    w.text(5, h);
    w.text(330, GroupWriter::handle_text(parent.handle.value));
    w.text(100, "AcDbEntity");
    w.text(8, parent.common.layer);
}

void write_seqend(GroupWriter& w, const doc::Entity& parent) { write_sub_record_head(w, "SEQEND", parent); }

void write_kind(const RecordTarget& t, const doc::Line& k) {
    t.head("LINE", "AcDbLine");
    t.thickness();
    t.w.point3(10, k.a);
    t.w.point3(11, k.b);
    if (auto n = line_extrusion(t.entity.common.extrusion)) t.w.point3(210, *n);
}

void write_kind(const RecordTarget& t, const doc::Point& k) {
    t.head("POINT", "AcDbPoint");
    t.w.point3(10, k.p);
    t.thickness();
    if (k.angle != 0.0) t.w.real(50, to_degrees(k.angle));
}

void write_kind(const RecordTarget& t, const doc::Circle& k) {
    t.head("CIRCLE", "AcDbCircle");
    t.thickness();
    t.w.point3(10, k.center);
    t.w.real(40, k.radius);
}

void write_kind(const RecordTarget& t, const doc::Arc& k) {
    t.head("ARC", "AcDbCircle");
    t.thickness();
    t.w.point3(10, k.center);
    t.w.real(40, k.radius);
    t.w.text(100, "AcDbArc");
    t.w.real(50, to_degrees(k.start));
    t.w.real(51, to_degrees(k.end));
}

void write_kind(const RecordTarget& t, const doc::Ellipse& k) {
    t.head("ELLIPSE", "AcDbEllipse");
    t.w.point3(10, k.center);
    t.w.point3(11, k.major);
    t.w.real(40, k.ratio);
    t.w.real(41, k.start);
    t.w.real(42, k.end);
}

void write_kind(const RecordTarget& t, const doc::Ray& k) {
    t.head("RAY", "AcDbRay");
    t.w.point3(10, k.base);
    t.w.point3(11, k.dir);
}

void write_kind(const RecordTarget& t, const doc::XLine& k) {
    t.head("XLINE", "AcDbXline");
    t.w.point3(10, k.base);
    t.w.point3(11, k.dir);
}

void write_kind(const RecordTarget& t, const doc::LwPolyline& k) {
    t.head("LWPOLYLINE", "AcDbPolyline");
    t.w.integer(90, static_cast<std::int64_t>(k.vertices.size()));
    t.w.integer(70, (k.closed ? 1 : 0) + (k.plinegen ? 128 : 0));
    if (k.const_width > 0.0) t.w.real(43, k.const_width);
    if (k.elevation != 0.0) t.w.real(38, k.elevation);
    t.thickness();
    for (const doc::PolyVertex& v : k.vertices) {
        t.w.point2(10, v.p.x, v.p.y);
        if (v.start_width != 0.0 || v.end_width != 0.0) {
            t.w.real(40, v.start_width);
            t.w.real(41, v.end_width);
        }
        if (v.bulge != 0.0) t.w.real(42, v.bulge);
    }
}

void write_kind(const RecordTarget& t, const doc::Polyline3d& k) {
    t.head("POLYLINE", "AcDb3dPolyline");
    t.w.integer(66, 1);
    t.w.point3(10, doc::Vec3{});
    t.thickness();
    t.w.integer(70, 8 + (k.closed ? 1 : 0));
    for (const doc::Vec3& p : k.points) write_vertex_record(t, "AcDb3dPolylineVertex", p, 32);
    write_seqend(t.w, t.entity);
}

void write_kind(const RecordTarget& t, const doc::PolyfaceMesh& k) {
    std::vector<const std::array<std::int32_t, 4>*> valid;
    for (const auto& f : k.faces)
        if (doc::face3d(k, f)) valid.push_back(&f);

    if (k.vertices.size() > 32767 || valid.size() > 32767) {
        // Too large for the 16-bit counts of a polyface POLYLINE: one 3DFACE
        // per face, the first under the mesh's own handle.
        bool first = true;
        for (const auto* f : valid) {
            doc::Entity face{t.entity.handle, t.entity.common, doc::EntityKind(*doc::face3d(k, *f))};
            if (!first)
                face.handle = doc::Handle{doc::Handle::parse_hex(t.w.take_handle()).value_or(t.entity.handle.value)};
            first = false;
            write_entity(t.w, t.document, face, t.owner, t.paper_space, t.plan);
        }
        return;
    }

    t.head("POLYLINE", "AcDbPolyFaceMesh");
    t.w.integer(66, 1);
    t.w.point3(10, doc::Vec3{});
    t.w.integer(70, 64);
    t.w.integer(71, static_cast<std::int64_t>(k.vertices.size()));
    t.w.integer(72, static_cast<std::int64_t>(valid.size()));
    for (const doc::Vec3& v : k.vertices) write_vertex_record(t, "AcDbPolyFaceMeshVertex", v, 192);
    for (const auto* f : valid) {
        write_sub_record_head(t.w, "VERTEX", t.entity);
        t.w.text(100, "AcDbFaceRecord");
        t.w.point3(10, doc::Vec3{});
        t.w.integer(70, 128);
        for (int i = 0; i < 4; ++i)
            if ((*f)[i] != 0) t.w.integer(71 + i, (*f)[i]);
    }
    write_seqend(t.w, t.entity);
}

void write_kind(const RecordTarget& t, const doc::Spline& k) {
    t.head("SPLINE", "AcDbSpline");
    std::int64_t flags = 8;
    if (k.closed) {
        flags += 1;
        if (!k.knots.empty() &&
            (k.degree >= k.knots.size() || !(k.knots.front() == k.knots[k.degree])))
            flags += 2;
    }
    if (!k.weights.empty()) flags += 4;
    t.w.integer(70, flags);
    t.w.integer(71, static_cast<std::int64_t>(k.degree));
    t.w.integer(72, static_cast<std::int64_t>(k.knots.size()));
    t.w.integer(73, static_cast<std::int64_t>(k.control.size()));
    t.w.integer(74, static_cast<std::int64_t>(k.fit.size()));
    t.w.real(42, 1e-10);
    t.w.real(43, 1e-10);
    if (!k.fit.empty()) {
        t.w.real(44, k.fit_opts.tolerance);
        if (k.fit_opts.start_tangent)
            t.w.point3(12, doc::Vec3{k.fit_opts.start_tangent->x, k.fit_opts.start_tangent->y, 0.0});
        if (k.fit_opts.end_tangent)
            t.w.point3(13, doc::Vec3{k.fit_opts.end_tangent->x, k.fit_opts.end_tangent->y, 0.0});
    }
    for (double knot : k.knots) t.w.real(40, knot);
    for (std::size_t i = 0; i < k.control.size(); ++i) {
        t.w.point3(10, doc::Vec3{k.control[i].x, k.control[i].y, 0.0});
        if (i < k.weights.size()) t.w.real(41, k.weights[i]);
    }
    for (const doc::Vec2& p : k.fit) t.w.point3(11, doc::Vec3{p.x, p.y, 0.0});
}

void write_kind(const RecordTarget& t, const doc::Helix& k) {
    t.head("HELIX", "AcDbSpline");
    const geom::Spline s = doc::to_spline(k);
    const std::size_t n = s.control.size();
    t.w.integer(70, 0);
    t.w.integer(71, static_cast<std::int64_t>(s.degree));
    t.w.integer(72, static_cast<std::int64_t>(s.knots.size()));
    t.w.integer(73, static_cast<std::int64_t>(n));
    t.w.integer(74, 0);
    t.w.real(42, 1e-10);
    t.w.real(43, 1e-10);
    for (double knot : s.knots) t.w.real(40, knot);
    // The plan-view spline runs over the helix parameter evenly, and height
    // is linear in that parameter, so each control point's height is the
    // height at its Greville abscissa (exact for a linear function).
    const std::size_t p = s.degree;
    const bool has_domain = p >= 1 && s.knots.size() >= n + p + 1 && n > p;
    const double u0 = has_domain ? s.knots[p] : 0.0;
    const double u1 = has_domain ? s.knots[n] : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        double frac = n > 1 ? double(i) / double(n - 1) : 0.0;
        if (has_domain && u1 > u0) {
            double sum = 0.0;
            for (std::size_t j = 1; j <= p; ++j) sum += s.knots[i + j];
            frac = (sum / double(p) - u0) / (u1 - u0);
        }
        t.w.point3(10, doc::Vec3{s.control[i].x, s.control[i].y, k.center.z + k.height * frac});
    }
    t.w.text(100, "AcDbHelix");
    t.w.integer(90, 29);
    t.w.integer(91, 63);
    t.w.point3(10, k.center);
    // The start point by the general formulas at t = 0, so that infinite
    // values turn into NaN (written 0) exactly as they would along the helix.
    const double tpar = 0.0;
    const double s_dir = k.ccw ? 1.0 : -1.0;
    const double angle = k.start_angle + s_dir * 2.0 * std::numbers::pi * k.turns * tpar;
    const double radius = k.base_radius + (k.top_radius - k.base_radius) * tpar;
    const double z = k.center.z + k.height * tpar;
    t.w.point3(11, doc::Vec3{k.center.x + radius * std::cos(angle), k.center.y + radius * std::sin(angle), z});
    t.w.point3(12, doc::Vec3{0.0, 0.0, 1.0});
    t.w.real(40, k.base_radius);
    t.w.real(41, k.turns);
    t.w.real(42, k.turns > 0.0 ? k.height / k.turns : 0.0);
    t.w.integer(290, k.ccw ? 1 : 0);
    t.w.integer(280, static_cast<std::int64_t>(k.constrain));
}

namespace {

void write_corners(const RecordTarget& t, const std::array<doc::Vec3, 4>& c) {
    for (int i = 0; i < 4; ++i) t.w.point3(10 + i, c[i]);
}

}  // namespace

void write_kind(const RecordTarget& t, const doc::Solid& k) {
    t.head("SOLID", "AcDbTrace");
    write_corners(t, k.corners);
    t.thickness();
}

void write_kind(const RecordTarget& t, const doc::Trace& k) {
    t.head("TRACE", "AcDbTrace");
    write_corners(t, k.corners);
    t.thickness();
}

void write_kind(const RecordTarget& t, const doc::Face3d& k) {
    t.head("3DFACE", "AcDbFace");
    write_corners(t, k.corners);
    t.w.integer(70, k.hidden_edges);
}

void write_kind(const RecordTarget&, const doc::Unknown&) {}

}  // namespace plandrix::io::dxf_write
