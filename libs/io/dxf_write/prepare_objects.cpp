#include "io/dxf_write/prepare_objects.hpp"

#include "doc/text.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace plandrix::io::dxf_write {

namespace {

void add_reactor(ReactorMap& map, std::uint64_t object, const std::string& reactor) {
    std::vector<std::string>& list = map[object];
    if (std::find(list.begin(), list.end(), reactor) == list.end()) list.push_back(reactor);
}

// An object of model space or of a layout's paper space; null otherwise.
const doc::Entity* find_object(const doc::Document& d, doc::Handle h) {
    if (const auto* e = d.model.get(h)) return e->get();
    for (const doc::DrawingLayout& layout : d.layouts)
        if (const auto* e = layout.entities.get(h)) return e->get();
    return nullptr;
}

bool bars_reference(const doc::Entity& e) {
    return kind_of<doc::Polyline3d>(e.kind) != nullptr || kind_of<doc::MLine>(e.kind) != nullptr;
}

std::optional<doc::Vec3> point_named(const doc::Dimension& dim, std::string_view name) {
    if (name == "p13") return dim.p13;
    if (name == "p14") return dim.p14;
    if (name == "p15") return dim.p15;
    if (name == "p16") return dim.p16;
    return std::nullopt;
}

// The reference to a vertex of a light polyline, when a straight segment
// starts or ends there.
std::optional<PointRefPlan> polyline_reference(const doc::LwPolyline& pl, const doc::DimAssoc& a) {
    const std::size_t n = pl.vertices.size();
    std::size_t v = 0;
    if (std::holds_alternative<doc::DimSnap::Start>(a.snap.value)) v = 0;
    else if (const auto* vx = std::get_if<doc::DimSnap::Vertex>(&a.snap.value)) v = vx->index;
    else if (std::holds_alternative<doc::DimSnap::End>(a.snap.value)) {
        if (n == 0) return std::nullopt;
        v = n - 1;
    } else return std::nullopt;
    if (v >= n || n < 2) return std::nullopt;
    const std::size_t segments = pl.closed ? n : n - 1;
    auto usable = [&](std::size_t s) { return s >= 1 && s <= segments && pl.vertices[s - 1].bulge == 0.0; };
    struct Candidate {
        std::size_t segment;
        std::int64_t snap;
        double parameter;
        bool allowed;
    };
    const Candidate first = v > 0 ? Candidate{v, 1, 1.0, true} : Candidate{1, 13, 0.0, true};
    const Candidate second =
        v > 0 ? Candidate{v + 1, 13, 0.0, v + 1 <= segments} : Candidate{n, 1, 1.0, pl.closed};
    for (const Candidate& c : {first, second}) {
        if (!c.allowed || !usable(c.segment)) continue;
        PointRefPlan ref;
        ref.osnap_type = c.snap;
        ref.gs_marker = static_cast<std::int64_t>(c.segment);
        ref.parameter = c.parameter;
        return ref;
    }
    return std::nullopt;
}

}  // namespace

ReactorMap hatch_reactors(const doc::Document& document) {
    ReactorMap map;
    auto walk = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            const auto* hatch = kind_of<doc::Hatch>(e.kind);
            if (hatch == nullptr || !hatch->associative) continue;
            const std::string text = GroupWriter::handle_text(e.handle.value);
            for (const doc::HatchLoop& loop : hatch->loops)
                for (doc::Handle source : loop.sources)
                    if (source != e.handle && store.contains(source)) add_reactor(map, source.value, text);
        }
    };
    walk(document.model);
    for (const doc::DrawingLayout& layout : document.layouts) walk(layout.entities);
    for (const auto& [name, block] : document.blocks) walk(block->entities);
    return map;
}

DimAssocPlan dimension_associations(const doc::Document& document, const doc::Entity& /*dimension*/,
                                    const doc::Dimension& dim) {
    DimAssocPlan out;
    const bool radial = std::holds_alternative<doc::DimKind::Diameter>(dim.kind.value) ||
                        std::holds_alternative<doc::DimKind::Radius>(dim.kind.value);
    if (radial) {
        for (const doc::DimAssoc& a : dim.assoc) {
            const doc::Entity* obj = find_object(document, a.handle);
            if (obj == nullptr) continue;
            std::optional<doc::Vec3> center;
            if (const auto* c = kind_of<doc::Circle>(obj->kind)) center = c->center;
            else if (const auto* arc = kind_of<doc::Arc>(obj->kind)) center = arc->center;
            if (!center || !std::isfinite(center->x) || !std::isfinite(center->y)) continue;
            PointRefPlan ref;
            ref.osnap_type = 3;
            ref.object = a.handle.value;
            ref.point = {center->x, center->y, 0.0};
            out.refs.push_back(ref);
            out.flags = 2;
            break;
        }
        return out;
    }
    std::vector<std::string_view> expected;
    if (std::holds_alternative<doc::DimKind::Angular>(dim.kind.value)) expected = {"p13", "p14", "p15", "p16"};
    else if (std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.value)) expected = {"p13", "p14", "p15"};
    else if (std::holds_alternative<doc::DimKind::ArcLength>(dim.kind.value)) expected = {"p13"};
    else expected = {"p13", "p14"};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto a = std::find_if(dim.assoc.begin(), dim.assoc.end(),
                                    [&](const doc::DimAssoc& x) { return x.point == expected[k]; });
        if (a == dim.assoc.end()) continue;
        const doc::Entity* obj = find_object(document, a->handle);
        if (obj == nullptr || bars_reference(*obj)) continue;
        std::optional<PointRefPlan> ref;
        if (const auto* pl = kind_of<doc::LwPolyline>(obj->kind)) {
            ref = polyline_reference(*pl, *a);
        } else {
            const bool point = kind_of<doc::Point>(obj->kind) != nullptr;
            PointRefPlan r;
            const auto& snap = a->snap.value;
            if (std::holds_alternative<doc::DimSnap::Start>(snap)) r.osnap_type = point ? 1 : 13;
            else if (std::holds_alternative<doc::DimSnap::End>(snap)) {
                r.osnap_type = 1;
                r.parameter = 1.0;
            } else if (std::holds_alternative<doc::DimSnap::Mid>(snap)) r.osnap_type = 2;
            else if (std::holds_alternative<doc::DimSnap::Center>(snap)) r.osnap_type = point ? 4 : 3;
            else if (const auto* on = std::get_if<doc::DimSnap::OnCircle>(&snap)) {
                r.osnap_type = 10;
                r.parameter = on->angle;
            } else if (const auto* x = std::get_if<doc::DimSnap::Intersection>(&snap)) {
                const doc::Entity* second = find_object(document, x->other);
                if (second == nullptr || bars_reference(*second) ||
                    kind_of<doc::LwPolyline>(second->kind) != nullptr)
                    continue;
                r.osnap_type = 6;
                r.second_object = x->other.value;
            } else r.osnap_type = 1;  // a vertex
            ref = r;
        }
        if (!ref) continue;
        ref->object = a->handle.value;
        ref->point = *point_named(dim, expected[k]);
        out.refs.push_back(*ref);
        out.flags |= std::int64_t{1} << k;
    }
    return out;
}

void prepare_object_records(SavePrep& prep) {
    GroupWriter& w = prep.writer;
    WritePlan& plan = prep.plan;
    const doc::Document& d = prep.document;

    // Image definitions and their reactors.
    std::map<std::pair<std::string, std::string>, std::size_t> by_source;
    std::set<std::string> used_names;
    std::map<std::string, std::size_t> next_number;
    for (const doc::Entity* e : prep.all_entities) {
        const auto* image = kind_of<doc::Image>(e->kind);
        if (image == nullptr || plan.image_handles.contains(e->handle.value)) continue;
        auto [it, fresh] = by_source.try_emplace({image->path, image->name}, plan.image_defs.size());
        if (fresh) {
            std::string base(dxf::trim(image->name));
            if (base.empty()) {
                std::string_view file = image->path;
                if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos)
                    file.remove_prefix(slash + 1);
                if (const auto dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
                base = std::string(dxf::trim(file));
            }
            if (base.empty()) base = "Image";
            const std::string key = GroupWriter::upper(base);
            std::size_t n = next_number.contains(key) ? next_number[key] : 2;
            std::string candidate = base;
            while (used_names.contains(GroupWriter::upper(dxf::trim(candidate))))
                candidate = base + "_" + std::to_string(n++);
            used_names.insert(GroupWriter::upper(dxf::trim(candidate)));
            next_number[key] = n;
            ImageDefPlan def;
            def.handle = w.take_handle();
            def.name = candidate;
            def.path = image->path;
            def.size = {image->size.x, image->size.y};
            def.pixel_size = {image->pixel_size.x, image->pixel_size.y};
            def.resolution_units = image->resolution_units;
            plan.image_defs.push_back(std::move(def));
        }
        ImageDefPlan& def = plan.image_defs[it->second];
        const std::string reactor = w.take_handle();
        def.reactors.push_back({reactor, e->handle.value});
        plan.image_handles[e->handle.value] = {def.handle, reactor};
    }
    if (!plan.image_defs.empty()) {
        plan.image_dict_handle = w.take_handle();
        plan.image_vars_handle = w.take_handle();
    }

    // Multiline styles: STANDARD first when missing, then the styles that
    // only multilines carry.
    std::vector<doc::MLineStyle> styles = d.mline_styles;
    if (std::none_of(styles.begin(), styles.end(),
                     [&](const doc::MLineStyle& s) { return doc::text::iequals(s.name, "STANDARD"); }))
        styles.insert(styles.begin(), doc::MLineStyle{});
    for (const doc::Entity* e : prep.all_entities) {
        const auto* ml = kind_of<doc::MLine>(e->kind);
        if (ml == nullptr) continue;
        const std::string name(dxf::trim(ml->style));
        if (std::any_of(styles.begin(), styles.end(),
                        [&](const doc::MLineStyle& s) { return doc::text::iequals(s.name, name); }))
            continue;
        doc::MLineStyle carried = ml->def;
        carried.name = name;
        styles.push_back(std::move(carried));
    }
    plan.mline_style_dict_handle = w.take_handle();
    for (doc::MLineStyle& s : styles)
        if (!dxf::trim(s.name).empty()) plan.mline_styles.emplace_back(std::move(s), w.take_handle());

    // Associative dimensions of model space and the layouts.
    auto associate = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            const auto* dim = kind_of<doc::Dimension>(e.kind);
            if (dim == nullptr) continue;
            DimAssocPlan data = dimension_associations(d, e, *dim);
            if (data.refs.empty()) continue;
            data.xdict_handle = w.take_handle();
            data.assoc_handle = w.take_handle();
            for (const PointRefPlan& ref : data.refs) {
                if (ref.object != e.handle.value) add_reactor(w.reactors, ref.object, data.assoc_handle);
                if (ref.second_object && *ref.second_object != e.handle.value)
                    add_reactor(w.reactors, *ref.second_object, data.assoc_handle);
            }
            plan.dim_assoc.emplace(e.handle.value, std::move(data));
        }
    };
    associate(d.model);
    for (const doc::DrawingLayout& layout : d.layouts) associate(layout.entities);

    plan.table_style_entries = style_handle_records(w, d.table_styles);
    plan.mleader_style_entries = style_handle_records(w, d.mleader_styles);
}

}  // namespace plandrix::io::dxf_write
