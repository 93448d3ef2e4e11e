#include "io/dxf_read/entity_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include "doc/mline_style.hpp"
#include "io/dxf_read/entity_read.hpp"
#include "io/dxf_read/mleader.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/payload/kept.hpp"

#include "io/dxf_read/dim_overrides.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

void saturating_add(std::uint64_t& v, std::uint64_t n) { v = (kAllOnes - v < n) ? kAllOnes : v + n; }

// The next handle from the seed; the seed grows by one, saturating.
doc::Handle take_seed(doc::Document& d) {
    const doc::Handle h{d.handle_seed};
    if (d.handle_seed != kAllOnes) ++d.handle_seed;
    return h;
}

// Consumes `follower` records (VERTEX or ATTRIB) and a closing SEQEND from
// `index`: only six-character types are looked at, and any other one stops.
template <class Each>
void consume_followers(Records records, std::size_t& index, std::string_view follower, Each&& each) {
    while (index < records.size()) {
        const std::string& t = records[index].record_type;
        if (t.size() != 6) return;
        if (t == follower) {
            each(records[index]);
            ++index;
        } else if (t == "SEQEND") {
            ++index;
            return;
        } else {
            return;
        }
    }
}

bool insert_has_attributes(const dxf::GroupSpan& g) {
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g.code(i) == 66) return g.as_int(i) == 1;
    return false;
}

std::optional<doc::Handle> record_handle(Groups g) {
    const dxf::Group* h = first_group(g, 5);
    if (h == nullptr) return std::nullopt;
    const std::optional<std::uint64_t> v = doc::Handle::parse_hex(text_of(*h));
    if (!v) return std::nullopt;
    return doc::Handle{*v};
}

// The positions of items whose handle an earlier item already has, in item
// order. Sorting (rather than hashing) keeps the pass O(n log n) whatever
// handles a file holds.
std::vector<std::size_t> repeated_handles(const std::vector<EntityItem>& items) {
    std::vector<std::pair<std::uint64_t, std::size_t>> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys[i] = {items[i].entity.handle.value, i};
    tbb::parallel_sort(keys.begin(), keys.end());
    std::vector<std::size_t> out;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first) out.push_back(keys[i].second);
    std::sort(out.begin(), out.end());
    return out;
}

// What the parallel pass makes of one unit: its entity is built in place in
// the list that is handed back; the facts the sequential pass needs sit
// beside it, the rare ones behind a pointer.
struct Unit {
    std::size_t first = 0;
    std::size_t end = 0;
};

struct UnitExtra {
    // The record's groups, kept for the sequential pass (tables and the
    // kinds that completion reads).
    std::vector<dxf::Group> kept;
    // Further mesh cells of a polygon mesh, and their handles.
    std::vector<doc::EntityKind> cells;
    std::vector<doc::Handle> cell_handles;
};

struct UnitInfo {
    std::optional<doc::Handle> handle;
    bool has_entity = false;
    bool paper_view = false;
    bool dropped = false;
    bool table_pending = false;
    std::unique_ptr<UnitExtra> extra;

    UnitExtra& more() {
        if (!extra) extra = std::make_unique<UnitExtra>();
        return *extra;
    }
};

bool needs_groups_later(std::string_view type) {
    return type == "DIMENSION" || type == "ACAD_TABLE" || type == "VIEWPORT" || type == "MLEADER" ||
           type == "MULTILEADER";
}

void read_unit(Records records, const Unit& unit, const ReadContext& context, UnitInfo& info, EntityItem& item) {
    const dxf::RecordSpan& rec = records[unit.first];
    const std::string& type = rec.record_type;
    if (type == "SEQEND") return;
    if (type == "VERTEX" || type == "ATTRIB") {
        info.dropped = true;
        return;
    }
    std::vector<dxf::Group> groups = rec.groups.to_vector();
    const Groups g(groups);
    item.owner = owner_handle(g);
    if (const dxf::Group* ps = first_group(g, 67)) item.paper_space = int_of(*ps) == 1;
    info.handle = record_handle(g);
    if (type == "VIEWPORT" && is_paper_view(g)) {
        info.paper_view = true;
        return;
    }
    if (type == "ACAD_TABLE") {
        // Tables draw on the read's shared cell budget: read in order later.
        info.table_pending = true;
        info.more().kept = std::move(groups);
        return;
    }
    std::uint64_t no_budget = 0;
    std::optional<EntityParts> parts = read_entity(type, g, no_budget);
    std::optional<std::string> plot_style;
    if (parts) {
        plot_style = read_plot_style(g, context.plot_style_names);
        if (plot_style) parts->common.plot_style = *plot_style;
    }
    if (type == "INSERT") {
        if (insert_has_attributes(rec.groups)) {
            std::size_t index = unit.first + 1;
            std::vector<doc::Attrib> attribs =
                read_attributes(records, index, parts ? std::string_view(parts->common.layer) : std::string_view());
            if (parts)
                if (doc::Insert* ins = kind_if<doc::Insert>(parts->kind)) ins->attribs = std::move(attribs);
        }
    } else if (type == "POLYLINE") {
        std::size_t index = unit.first + 1;
        std::optional<PolylineParts> pl = read_polyline(records, index, g);
        if (!pl) {
            info.dropped = true;
            return;
        }
        parts = EntityParts{std::move(pl->common), std::move(pl->kind)};
        if (plot_style) parts->common.plot_style = *plot_style;
        if (!pl->extra.empty()) info.more().cells = std::move(pl->extra);
    }
    if (!parts) {
        if (type == "HATCH") info.dropped = true;
        return;
    }
    info.has_entity = true;
    item.entity.common = std::move(parts->common);
    item.entity.kind = std::move(parts->kind);
    if (needs_groups_later(type)) info.more().kept = std::move(groups);
}

}  // namespace

std::vector<EntityItem> read_entities(Records records, doc::Document& document, ReadContext& context,
                                      std::uint64_t& dropped, std::uint64_t& table_cell_budget) {
    // Units: a record with the follower records it consumes.
    std::vector<Unit> units;
    units.reserve(records.size());
    for (std::size_t i = 0; i < records.size();) {
        const std::string& type = records[i].record_type;
        std::size_t next = i + 1;
        if (type == "POLYLINE") consume_followers(records, next, "VERTEX", [](const dxf::RecordSpan&) {});
        else if (type == "INSERT" && insert_has_attributes(records[i].groups))
            consume_followers(records, next, "ATTRIB", [](const dxf::RecordSpan&) {});
        units.push_back(Unit{i, next});
        i = next;
    }

    // The per-record work, in parallel; each unit writes its own slot.
    std::vector<EntityItem> items(units.size());
    std::vector<UnitInfo> infos(units.size());
    const ReadContext& shared = context;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, units.size(), 256),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t k = r.begin(); k != r.end(); ++k)
                              read_unit(records, units[k], shared, infos[k], items[k]);
                      });

    // In record order: handles, the shared table budget, completion and the
    // notes left in the context.
    bool gaps = false;
    bool cells = false;
    // Tables whose TABLEX text was refused, by their slot.
    std::vector<std::pair<std::size_t, RefusedText>> refused;
    for (std::size_t k = 0; k < units.size(); ++k) {
        UnitInfo& info = infos[k];
        EntityItem& item = items[k];
        const std::string& type = records[units[k].first].record_type;
        if (info.paper_view) {
            context.paper_viewports.push_back(PaperViewportNote{item.owner, item.paper_space, context.current_block});
        }
        if (info.dropped) saturating_add(dropped, 1);
        if (info.table_pending) {
            const Groups g(info.extra->kept);
            if (std::optional<EntityParts> parts = read_entity(type, g, table_cell_budget)) {
                if (std::optional<std::string> ps = read_plot_style(g, context.plot_style_names))
                    parts->common.plot_style = *ps;
                item.entity.common = std::move(parts->common);
                item.entity.kind = std::move(parts->kind);
                info.has_entity = true;
                if (std::optional<RefusedText> text = refused_table_extra(g))
                    refused.emplace_back(k, std::move(*text));
            }
        }
        if (!info.has_entity) {
            gaps = true;
            continue;
        }
        if (info.handle) {
            item.entity.handle = *info.handle;
            if (info.handle->value >= document.handle_seed)
                document.handle_seed = info.handle->value == kAllOnes ? kAllOnes : info.handle->value + 1;
        } else {
            item.entity.handle = take_seed(document);
        }
        if (info.extra) {
            complete_entity(type, Groups(info.extra->kept), item.entity.handle, item.entity.kind, context);
            info.extra->kept.clear();
            info.extra->kept.shrink_to_fit();
            for (std::size_t c = 0; c < info.extra->cells.size(); ++c)
                info.extra->cell_handles.push_back(take_seed(document));
            cells = cells || !info.extra->cells.empty();
        } else {
            complete_entity(type, Groups{}, item.entity.handle, item.entity.kind, context);
        }
    }

    // Records that became no entity leave no slot; mesh cells follow their
    // first cell with handles from the seed, in order.
    if (gaps || cells) {
        std::vector<EntityItem> packed;
        packed.reserve(items.size());
        auto refused_at = refused.begin();
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (!infos[k].has_entity) continue;
            if (refused_at != refused.end() && refused_at->first == k) (refused_at++)->first = packed.size();
            packed.push_back(std::move(items[k]));
            if (!infos[k].extra) continue;
            UnitExtra& extra = *infos[k].extra;
            const std::size_t head = packed.size() - 1;
            for (std::size_t c = 0; c < extra.cells.size(); ++c) {
                const EntityItem& first = packed[head];
                EntityItem more{first.owner, first.paper_space,
                                doc::Entity{extra.cell_handles[c], first.entity.common, std::move(extra.cells[c])}};
                packed.push_back(std::move(more));
            }
        }
        items = std::move(packed);
    }

    // Repeated handles: the first item keeps its handle, later ones take the
    // seed. The seed already lies past every handle of this list, so the
    // handles it gives are new to it.
    for (std::size_t i : repeated_handles(items)) items[i].entity.handle = take_seed(document);

    // Refused table extras are kept under the handle each table ends with.
    for (auto& [at, text] : refused) {
        const doc::Handle h = items[at].entity.handle;
        payload::keep_refused(document, payload::kept_table_key(h), std::move(text.text),
                              fmt::format("the TABLEX data of table {}", h.to_hex()), text.reason);
    }
    return items;
}

std::optional<PolylineParts> read_polyline(Records records, std::size_t& index, Groups polyline) {
    struct V {
        double x = 0, y = 0, z = 0, bulge = 0, sw = 0, ew = 0;
    };
    std::vector<V> vertices;
    std::vector<std::array<std::int64_t, 4>> faces;
    consume_followers(records, index, "VERTEX", [&](const dxf::RecordSpan& r) {
        const std::vector<dxf::Group> gs = r.groups.to_vector();
        const Groups g(gs);
        const std::optional<std::int64_t> flags = group_int_opt(g, 70);
        if (flags && (*flags & 128) != 0 && (*flags & 64) == 0) {
            faces.push_back({group_int_opt(g, 71).value_or(0), group_int_opt(g, 72).value_or(0),
                             group_int_opt(g, 73).value_or(0), group_int_opt(g, 74).value_or(0)});
            return;
        }
        if (flags && (*flags & 16) != 0) return;
        const doc::Vec3 p = group_point(g, 10);
        vertices.push_back(V{p.x, p.y, p.z, group_real_or(g, 42, 0.0), group_real_or(g, 40, 0.0),
                             group_real_or(g, 41, 0.0)});
    });
    const std::int64_t flags = group_int_opt(polyline, 70).value_or(0);
    PolylineParts out;
    out.common = read_common(polyline);
    if ((flags & 64) != 0) {
        doc::PolyfaceMesh mesh;
        for (const V& v : vertices) mesh.vertices.push_back(doc::Vec3{v.x, v.y, v.z});
        const std::int64_t n = static_cast<std::int64_t>(mesh.vertices.size());
        const auto in_range = [&](std::int32_t k) { return k != 0 && std::llabs(k) - 1 < n; };
        for (const auto& f : faces) {
            std::array<std::int32_t, 4> face{};
            for (int k = 0; k < 4; ++k)
                face[k] = (f[k] > std::numeric_limits<std::int32_t>::max() || f[k] < std::numeric_limits<std::int32_t>::min())
                              ? std::numeric_limits<std::int32_t>::max()
                              : static_cast<std::int32_t>(f[k]);
            if (in_range(face[0]) && in_range(face[1]) && in_range(face[2]) && (face[3] == 0 || in_range(face[3])))
                mesh.faces.push_back(face);
        }
        if (mesh.faces.empty()) return std::nullopt;
        out.kind = std::move(mesh);
        return out;
    }
    if ((flags & 16) == 0 && (flags & 8) == 0) {
        doc::LwPolyline pl;
        const double s = out.common.extrusion.z < 0.0 ? -1.0 : 1.0;
        for (const V& v : vertices)
            pl.vertices.push_back(doc::PolyVertex{geom::Vec2{v.x * s, v.y}, v.bulge * s, v.sw, v.ew});
        pl.closed = (flags & 1) != 0;
        const double w = std::min(group_real_or(polyline, 40, 0.0), group_real_or(polyline, 41, 0.0));
        pl.const_width = w > 0.0 ? w : 0.0;
        pl.elevation = group_point(polyline, 10).z;
        pl.plinegen = (flags & 128) != 0;
        out.kind = std::move(pl);
        return out;
    }
    if ((flags & 16) == 0) {
        doc::Polyline3d pl;
        for (const V& v : vertices) pl.points.push_back(doc::Vec3{v.x, v.y, v.z});
        pl.closed = (flags & 1) != 0;
        out.kind = std::move(pl);
        return out;
    }
    // Polygon mesh: M rows of N vertices.
    const std::uint64_t count = vertices.size();
    const std::optional<std::int64_t> m71 = group_int_opt(polyline, 71), n72 = group_int_opt(polyline, 72);
    const std::optional<std::int64_t> m73 = group_int_opt(polyline, 73), n74 = group_int_opt(polyline, 74);
    const auto fits = [&](std::optional<std::int64_t> a, std::optional<std::int64_t> b, bool exact) -> bool {
        if (!a || !b || *a < 2 || *b < 2) return false;
        const auto ua = static_cast<std::uint64_t>(*a), ub = static_cast<std::uint64_t>(*b);
        if (ua > kAllOnes / ub) return false;
        return exact ? ua * ub == count : count >= ua * ub;
    };
    std::uint64_t M = 0, N = 0;
    if (fits(m71, n72, true)) M = *m71, N = *n72;
    else if (fits(m73, n74, true)) M = *m73, N = *n74;
    else if (fits(m71, n72, false)) M = *m71, N = *n72;
    else return std::nullopt;
    const std::uint64_t rows = (flags & 1) ? M : M - 1;
    const std::uint64_t cols = (flags & 32) ? N : N - 1;
    std::vector<doc::EntityKind> cells;
    for (std::uint64_t r = 0; r < rows; ++r)
        for (std::uint64_t c = 0; c < cols; ++c) {
            const std::uint64_t r1 = (r + 1) % M, c1 = (c + 1) % N;
            const std::uint64_t idx[4] = {r * N + c, r * N + c1, r1 * N + c1, r1 * N + c};
            bool ok = true;
            for (std::uint64_t i : idx) ok = ok && i < count;
            if (!ok) continue;
            doc::Face3d f;
            for (int k = 0; k < 4; ++k) f.corners[k] = doc::Vec3{vertices[idx[k]].x, vertices[idx[k]].y, vertices[idx[k]].z};
            cells.emplace_back(f);
        }
    if (cells.empty()) return std::nullopt;
    out.kind = std::move(cells.front());
    out.extra.assign(std::make_move_iterator(cells.begin() + 1), std::make_move_iterator(cells.end()));
    return out;
}

std::vector<doc::Attrib> read_attributes(Records records, std::size_t& index, std::string_view insert_layer) {
    std::vector<doc::Attrib> out;
    consume_followers(records, index, "ATTRIB", [&](const dxf::RecordSpan& r) {
        const std::vector<dxf::Group> gs = r.groups.to_vector();
        const Groups all(gs);
        const std::optional<std::size_t> at = find_code(all, 101);
        const Groups part = at ? all.subspan(0, *at) : all;
        doc::Attrib a;
        read_attrib_core(all, read_common(part), a);
        a.props = read_attrib_props(part, insert_layer);
        out.push_back(std::move(a));
    });
    return out;
}

void complete_entity(std::string_view type, Groups groups, doc::Handle handle, doc::EntityKind& kind,
                     ReadContext& context) {
    if (type == "INSERT") {
        if (const doc::Insert* ins = kind_if<doc::Insert>(kind)) context.referenced_blocks.insert(ascii_upper(ins->block));
        return;
    }
    if (type == "DIMENSION") {
        doc::Dimension* d = kind_if<doc::Dimension>(kind);
        if (d == nullptr) return;
        d->overrides.clear();
        const Groups dstyle = xdata_after_marker(xdata_for_app(groups, "ACAD"), "DSTYLE");
        if (!dstyle.empty())
            d->overrides = read_dim_overrides(dstyle, context.text_style_names, context.block_names,
                                              context.linetype_names);
        d->assoc = read_assoc_xdata(groups);
        if (const std::optional<doc::Vec3> arc = read_arclen_xdata(groups)) {
            d->kind.value = doc::DimKind::ArcLength{};
            d->p15 = *arc;
        }
        d->marks = read_marks_xdata(groups);
        double base = 0.0;
        if (const auto* lin = std::get_if<doc::DimKind::Linear>(&d->kind.value)) {
            base = lin->rotation;
        } else if (std::holds_alternative<doc::DimKind::Aligned>(d->kind.value)) {
            base = normalize_angle(std::atan2(d->p14.y - d->p13.y, d->p14.x - d->p13.x));
        } else {
            return;
        }
        const dxf::Group* g52 = first_group(groups, 52);
        if (g52 == nullptr) return;
        const double v = real_of(*g52);
        if (!std::isfinite(v)) return;
        double m = std::fmod(v, 180.0);
        if (m < 0.0) m += 180.0;
        if (m == 0.0 || m >= 180.0) return;
        d->marks.oblique = normalize_angle(base + v * std::numbers::pi / 180.0);
        return;
    }
    if (type == "ACAD_TABLE") {
        if (!kind_is<doc::Table>(kind)) return;
        if (const dxf::Group* b = first_group(groups, 2)) context.table_block_names.insert(ascii_upper(text_of(*b)));
        for (const dxf::Group& g : xdata_for_app(groups, "PLANDRIX"))
            if (g.code == 1000 && text_is(g, "TABLE")) return;
        const dxf::Group* s = first_group(groups, 342);
        context.table_style_refs.push_back(TableStyleRef{handle, s ? ascii_upper(trimmed_text(*s)) : std::string()});
        return;
    }
    if (type == "VIEWPORT") {
        if (doc::Viewport* v = kind_if<doc::Viewport>(kind))
            v->frozen_layers = frozen_layer_names(groups, v->frozen_layers, context.layer_names);
        return;
    }
    if (type == "MLEADER" || type == "MULTILEADER") {
        doc::MLeader* m = kind_if<doc::MLeader>(kind);
        if (m == nullptr) return;
        MLeaderRefs refs = resolve_mleader(groups, *m, context.text_style_names, context.block_names);
        if (m->block) context.referenced_blocks.insert(ascii_upper(m->block->block));
        context.mleader_refs.push_back(MLeaderNote{handle, std::move(refs.attributes), std::move(refs.style)});
    }
}

}  // namespace plandrix::io::dxf_read
