#include "io/dxf_read/dimassoc.hpp"

#include <cmath>
#include <numbers>
#include <optional>

namespace plandrix::io::dxf_read {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

const doc::Entity* find_entity(const doc::Document& d, doc::Handle h) { return d.entity(h); }

std::optional<doc::Handle> handle_of(Groups g, std::int32_t code) {
    const dxf::Group* grp = first_group(g, code);
    if (grp == nullptr) return std::nullopt;
    const std::optional<std::uint64_t> v = doc::Handle::parse_hex(text_of(*grp));
    if (!v) return std::nullopt;
    return doc::Handle{*v};
}

doc::Vec2 point_of(Groups g) { return doc::Vec2{group_real_or(g, 10, 0.0), group_real_or(g, 20, 0.0)}; }

std::vector<Groups> references(Groups from_marker) {
    const std::vector<std::size_t> at = osnap_ref_indices(from_marker);
    std::vector<Groups> out;
    for (std::size_t k = 0; k < at.size(); ++k) {
        const std::size_t start = at[k] + 1;
        const std::size_t end = k + 1 < at.size() ? at[k + 1] : from_marker.size();
        out.push_back(from_marker.subspan(start, end - start));
    }
    return out;
}

std::vector<std::string_view> point_names(const doc::DimKind& kind) {
    if (std::holds_alternative<doc::DimKind::Linear>(kind.value) ||
        std::holds_alternative<doc::DimKind::Aligned>(kind.value) ||
        std::holds_alternative<doc::DimKind::ArcLength>(kind.value))
        return {"p13", "p14"};
    if (std::holds_alternative<doc::DimKind::Angular>(kind.value)) return {"p13", "p14", "p15", "p16"};
    if (std::holds_alternative<doc::DimKind::Angular3P>(kind.value)) return {"p13", "p14", "p15"};
    if (std::holds_alternative<doc::DimKind::Ordinate>(kind.value)) return {"p13"};
    return {};
}

std::optional<doc::DimSnap> intersection(const doc::Document& d, Groups ref) {
    const std::optional<doc::Handle> h2 = handle_of(ref, 332);
    if (!h2 || find_entity(d, *h2) == nullptr) return std::nullopt;
    return doc::DimSnap{doc::DimSnap::Intersection{*h2}};
}

std::optional<doc::DimSnap> snap_for(const doc::Document& d, Groups ref, const doc::Entity& e) {
    const doc::Vec2 p = point_of(ref);
    const std::int64_t t = group_int_opt(ref, 72).value_or(0);
    const std::optional<std::int64_t> marker = group_int_opt(ref, 91);
    const bool edge = marker && *marker > 0 && group_int_opt(ref, 73).value_or(0) == 2;
    const doc::LwPolyline* pl = kind_if<doc::LwPolyline>(e.kind);
    if (edge && pl != nullptr) {
        const std::int64_t n = static_cast<std::int64_t>(pl->vertices.size());
        std::int64_t segments = pl->closed ? n : n - 1;
        if (segments < 0) segments = 0;
        switch (t) {
            case 1:
                if (*marker > segments || n == 0) return std::nullopt;
                return doc::DimSnap{doc::DimSnap::Vertex{static_cast<std::size_t>(*marker % n)}};
            case 13:
                if (*marker > segments) return std::nullopt;
                return doc::DimSnap{doc::DimSnap::Vertex{static_cast<std::size_t>(*marker - 1)}};
            case 2: return doc::DimSnap{doc::DimSnap::Mid{}};
            case 3:
            case 4: return doc::DimSnap{doc::DimSnap::Center{}};
            case 6: return intersection(d, ref);
            default: return std::nullopt;
        }
    }
    switch (t) {
        case 1:
        case 13:
            if (const doc::Line* l = kind_if<doc::Line>(e.kind)) {
                if (t == 13) return doc::DimSnap{doc::DimSnap::Start{}};
                if (p.x == 0.0 && p.y == 0.0) return doc::DimSnap{doc::DimSnap::End{}};
                const double ds = std::hypot(p.x - l->a.x, p.y - l->a.y);
                const double de = std::hypot(p.x - l->b.x, p.y - l->b.y);
                return ds <= de ? doc::DimSnap{doc::DimSnap::Start{}} : doc::DimSnap{doc::DimSnap::End{}};
            }
            if (kind_is<doc::Point>(e.kind)) return doc::DimSnap{doc::DimSnap::Start{}};
            if (kind_is<doc::Arc>(e.kind))
                return t == 13 ? doc::DimSnap{doc::DimSnap::Start{}} : doc::DimSnap{doc::DimSnap::End{}};
            if (pl != nullptr) {
                if (pl->vertices.empty()) return std::nullopt;
                std::size_t best = 0;
                double best_d = std::hypot(p.x - pl->vertices[0].p.x, p.y - pl->vertices[0].p.y);
                for (std::size_t i = 1; i < pl->vertices.size(); ++i) {
                    const double dd = std::hypot(p.x - pl->vertices[i].p.x, p.y - pl->vertices[i].p.y);
                    if (dd < best_d) best = i, best_d = dd;
                }
                return doc::DimSnap{doc::DimSnap::Vertex{best}};
            }
            return std::nullopt;
        case 2: return doc::DimSnap{doc::DimSnap::Mid{}};
        case 3:
        case 4: return doc::DimSnap{doc::DimSnap::Center{}};
        case 5:
        case 10: {
            doc::Vec3 c;
            if (const doc::Circle* ci = kind_if<doc::Circle>(e.kind)) c = ci->center;
            else if (const doc::Arc* a = kind_if<doc::Arc>(e.kind)) c = a->center;
            else return std::nullopt;
            return doc::DimSnap{doc::DimSnap::OnCircle{std::atan2(p.y - c.y, p.x - c.x)}};
        }
        case 6: return intersection(d, ref);
        default: return std::nullopt;
    }
}

double angle_to(doc::Vec3 c, doc::Vec3 q) {
    double a = std::atan2(q.y - c.y, q.x - c.x);
    if (!std::isfinite(a)) return 0.0;
    if (a < 0.0) a += kTwoPi;
    if (a >= kTwoPi) a = 0.0;
    return a;
}

}  // namespace

std::vector<std::size_t> osnap_ref_indices(Groups groups) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code == 1 && text_is(groups[i], "AcDbOsnapPointRef")) out.push_back(i);
    return out;
}

std::vector<doc::DimAssoc> radial_associations(const doc::Document& document, const doc::Dimension& dim,
                                               Groups from_marker) {
    for (const Groups ref : references(from_marker)) {
        const std::int64_t t = group_int_opt(ref, 72).value_or(-1);
        if (t != 3 && t != 4) continue;
        const std::optional<doc::Handle> h = handle_of(ref, 331);
        if (!h) continue;
        const doc::Entity* e = find_entity(document, *h);
        if (e == nullptr) continue;
        doc::Vec3 c;
        if (const doc::Circle* ci = kind_if<doc::Circle>(e->kind)) c = ci->center;
        else if (const doc::Arc* a = kind_if<doc::Arc>(e->kind)) c = a->center;
        else continue;
        std::vector<doc::DimAssoc> out;
        if (std::holds_alternative<doc::DimKind::Radius>(dim.kind.value)) {
            out.push_back(doc::DimAssoc{"defpt", *h, doc::DimSnap{doc::DimSnap::Center{}}});
        } else {
            out.push_back(doc::DimAssoc{"defpt", *h, doc::DimSnap{doc::DimSnap::OnCircle{angle_to(c, dim.defpt)}}});
        }
        out.push_back(doc::DimAssoc{"p15", *h, doc::DimSnap{doc::DimSnap::OnCircle{angle_to(c, dim.p15)}}});
        return out;
    }
    return {};
}

void read_dimension_associations(doc::Document& document, Groups groups) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code == 100 && text_is(groups[i], "AcDbDimAssoc")) {
            start = i;
            break;
        }
    const Groups g = groups.subspan(start);
    if (g.empty()) return;
    const std::optional<doc::Handle> dim_handle = handle_of(g, 330);
    if (!dim_handle) return;
    const doc::Entity* e = find_entity(document, *dim_handle);
    if (e == nullptr) return;
    const doc::Dimension* dim = kind_if<doc::Dimension>(e->kind);
    if (dim == nullptr || !dim->assoc.empty()) return;
    std::vector<doc::DimAssoc> found;
    if (std::holds_alternative<doc::DimKind::Diameter>(dim->kind.value) ||
        std::holds_alternative<doc::DimKind::Radius>(dim->kind.value)) {
        found = radial_associations(document, *dim, g);
    } else {
        const std::int64_t flags = group_int_opt(g, 90).value_or(0);
        std::vector<std::string_view> points;
        const std::vector<std::string_view> names = point_names(dim->kind);
        for (std::size_t bit = 0; bit < names.size(); ++bit)
            if ((flags >> bit) & 1) points.push_back(names[bit]);
        const std::vector<Groups> refs = references(g);
        for (std::size_t k = 0; k < points.size() && k < refs.size(); ++k) {
            const std::optional<doc::Handle> h = handle_of(refs[k], 331);
            if (!h) continue;
            const doc::Entity* target = find_entity(document, *h);
            if (target == nullptr) continue;
            if (std::optional<doc::DimSnap> snap = snap_for(document, refs[k], *target))
                found.push_back(doc::DimAssoc{std::string(points[k]), *h, std::move(*snap)});
        }
    }
    if (found.empty()) return;
    (void)document.update_entity(*dim_handle, [&](doc::Entity& ent) {
        if (doc::Dimension* d = kind_if<doc::Dimension>(ent.kind)) d->assoc = std::move(found);
    });
}

}  // namespace plandrix::io::dxf_read
