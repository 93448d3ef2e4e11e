// DIMENSION records: the AcDbDimension groups, the kind's subclass block,
// the ACAD DSTYLE overrides and the system's own dimension data (arc point of
// arc-length dimensions, point associations, marks).

#include <cmath>
#include <numbers>

#include "io/dxf_write/dimstyle_table.hpp"
#include "io/dxf_write/entity_dimension.hpp"
#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"
#include "render/dim/builder.hpp"

namespace plandrix::io::dxf_write {

namespace {

// Where the dimension text sits and the value it shows, as the dimension
// builder lays them out with the default text style (no resolved font), the
// effective style and DIMSCALE of the drawing. Both are derived from the
// defining points: the stored measurement is never written back, and the
// stored text position only when the user placed the text.
struct DimTextLayout {
    doc::Vec2 text_pos;
    double measurement = 0.0;
};

DimTextLayout dimension_text_layout(const doc::Document& document, const doc::Dimension& d) {
    const render::DimensionGeometry g =
        render::dimension_text_geometry(d, render::effective_dim_style(document, d), render::header_dimscale(document));
    return {g.text_position, g.measurement};
}

double normalised_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, 2.0 * std::numbers::pi);
    if (r < 0.0) r += 2.0 * std::numbers::pi;
    if (!(r < 2.0 * std::numbers::pi)) r = 0.0;
    return r;
}

int type_code(const doc::DimKind& kind) {
    return std::visit(
        [](const auto& k) -> int {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, doc::DimKind::Linear>) return 0;
            else if constexpr (std::is_same_v<K, doc::DimKind::Aligned>) return 1;
            else if constexpr (std::is_same_v<K, doc::DimKind::Angular>) return 2;
            else if constexpr (std::is_same_v<K, doc::DimKind::Diameter>) return 3;
            else if constexpr (std::is_same_v<K, doc::DimKind::Radius>) return 4;
            else if constexpr (std::is_same_v<K, doc::DimKind::Angular3P>) return 5;
            else if constexpr (std::is_same_v<K, doc::DimKind::Ordinate>) return k.x_type ? 6 + 64 : 6;
            else return 1;  // arc length leaves as an aligned dimension
        },
        kind.value);
}

using Groups = std::vector<dxf::Group>;

void push_point(Groups& g, std::int32_t code, const doc::Vec3& p) {
    g.emplace_back(code, dxf::Value::real(sanitised(p.x)));
    g.emplace_back(code + 10, dxf::Value::real(sanitised(p.y)));
    g.emplace_back(code + 20, dxf::Value::real(sanitised(p.z)));
}
void push_text(Groups& g, std::int32_t code, std::string text) { g.emplace_back(code, dxf::Value::text(std::move(text))); }
void push_int(Groups& g, std::int32_t code, std::int64_t v) { g.emplace_back(code, dxf::Value::integer(v)); }

}  // namespace

std::vector<dxf::Group> write_arclen(const doc::Dimension& d) {
    Groups g;
    if (!std::holds_alternative<doc::DimKind::ArcLength>(d.kind.value)) return g;
    push_text(g, 1000, "ARCLEN");
    push_text(g, 1002, "{");
    push_point(g, 1010, d.p15);
    push_text(g, 1002, "}");
    return g;
}

std::vector<dxf::Group> write_dim_assoc(const doc::Dimension& d) {
    Groups g;
    if (d.assoc.empty()) return g;
    push_text(g, 1000, "ASSOC");
    push_text(g, 1002, "{");
    for (const doc::DimAssoc& a : d.assoc) {
        push_text(g, 1002, "{");
        push_text(g, 1000, a.point);
        push_text(g, 1005, GroupWriter::handle_text(a.handle.value));
        push_int(g, 1070, static_cast<std::int64_t>(a.snap.value.index()));
        if (const auto* on = std::get_if<doc::DimSnap::OnCircle>(&a.snap.value))
            g.emplace_back(1040, dxf::Value::real(sanitised(on->angle)));
        else if (const auto* x = std::get_if<doc::DimSnap::Intersection>(&a.snap.value))
            push_text(g, 1005, GroupWriter::handle_text(x->other.value));
        else if (const auto* v = std::get_if<doc::DimSnap::Vertex>(&a.snap.value))
            push_int(g, 1071, static_cast<std::int64_t>(std::min<std::size_t>(v->index, 2147483647)));
        push_text(g, 1002, "}");
    }
    push_text(g, 1002, "}");
    return g;
}

std::vector<dxf::Group> write_dim_marks(const doc::Dimension& d) {
    Groups items;
    const doc::DimMarks& m = d.marks;
    if (m.jog_line) {
        push_text(items, 1000, "JOGLINE");
        push_point(items, 1010, *m.jog_line);
    }
    if (m.jogged) {
        push_text(items, 1000, "JOGGED");
        push_point(items, 1010, m.jogged->center);
        push_point(items, 1010, m.jogged->jog);
    }
    for (std::size_t i = 0; i < m.breaks.size() && i < 512; ++i) {
        push_text(items, 1000, "BREAK");
        push_point(items, 1010, m.breaks[i].at);
        items.emplace_back(1040, dxf::Value::real(sanitised(m.breaks[i].size)));
        push_int(items, 1070, m.breaks[i].automatic ? 1 : 0);
    }
    if (m.inspect) {
        push_text(items, 1000, "INSPECT");
        push_int(items, 1070, m.inspect->shape);
        push_text(items, 1000, m.inspect->label);
        push_text(items, 1000, m.inspect->rate);
    }
    if (items.empty()) return items;
    Groups g;
    push_text(g, 1000, "MARKS");
    push_text(g, 1002, "{");
    g.insert(g.end(), items.begin(), items.end());
    push_text(g, 1002, "}");
    return g;
}

void write_dim_overrides(GroupWriter& w, const doc::Dimension& d, const WritePlan& plan) {
    GroupWriter local;
    bool separate_arrows = false;
    for (const auto& [key, value] : d.overrides) {
        const std::optional<std::string_view> field = doc::DimStyle::field_key(key);
        if (!field) continue;
        const DimField* row = nullptr;
        for (const DimField& f : dimstyle_fields())
            if (f.key == *field) {
                row = &f;
                break;
            }
        if (row == nullptr) continue;
        const std::optional<nlohmann::json> normal = doc::DimStyle::normalized_override(*field, value);
        if (!normal) continue;
        const std::optional<TypedValue> typed = dimstyle_value(row->kind, *normal, plan);
        if (!typed) continue;
        if (const auto* i = std::get_if<std::int64_t>(&*typed); i != nullptr && (*i < -32768 || *i > 32767)) continue;
        local.integer(1070, row->code);
        typed_value(local, row->code, *typed, true);
        if (row->code == 343 || row->code == 344) separate_arrows = true;
    }
    if (separate_arrows) {
        local.integer(1070, 173);
        local.integer(1070, 1);
    }
    if (!local.groups.empty()) {
        w.text(1001, "ACAD");
        w.text(1000, "DSTYLE");
        w.text(1002, "{");
        for (auto& g : local.groups) w.groups.push_back(std::move(g));
        w.text(1002, "}");
    }

    Groups own = write_arclen(d);
    Groups assoc = write_dim_assoc(d);
    Groups marks = write_dim_marks(d);
    own.insert(own.end(), assoc.begin(), assoc.end());
    own.insert(own.end(), marks.begin(), marks.end());
    if (!own.empty()) {
        w.text(1001, "PLANDRIX");
        for (auto& g : own) w.groups.push_back(std::move(g));
    }
}

void write_kind(const RecordTarget& t, const doc::Dimension& k) {
    t.w.text(0, "DIMENSION");
    const auto plan_it = t.plan.dim_assoc.find(t.entity.handle.value);
    write_owner_groups(t.w, t.entity, t.owner, t.paper_space, "AcDbDimension",
                       plan_it == t.plan.dim_assoc.end() ? nullptr : &plan_it->second);

    std::string block;
    if (auto it = t.plan.dim_block_names.find(t.entity.handle.value); it != t.plan.dim_block_names.end())
        block = it->second;
    else if (k.block)
        block = *k.block;
    t.w.text(2, block);
    t.w.point3(10, k.defpt);

    const DimTextLayout layout = dimension_text_layout(t.document, k);
    if (k.user_text_pos) t.w.point3(11, k.text_mid);
    else t.w.point3(11, {layout.text_pos.x, layout.text_pos.y, 0.0});
    if (k.block && !(k.insertion_point.x == 0.0 && k.insertion_point.y == 0.0 && k.insertion_point.z == 0.0))
        t.w.point3(12, k.insertion_point);
    t.w.integer(70, type_code(k.kind) + 32 + (k.user_text_pos ? 128 : 0));
    t.w.real(42, layout.measurement);
    if (!k.text.empty()) t.w.text(1, escape_text(k.text));
    t.w.text(3, k.style);
    if (k.text_rotation != 0.0) t.w.real(53, to_degrees(k.text_rotation));

    auto oblique = [&](double base) {
        if (k.marks.oblique && std::isfinite(*k.marks.oblique))
            t.w.real(52, to_degrees(normalised_angle(*k.marks.oblique - base)));
    };
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, doc::DimKind::Linear>) {
                t.w.text(100, "AcDbAlignedDimension");
                t.w.point3(13, k.p13);
                t.w.point3(14, k.p14);
                t.w.real(50, to_degrees(kind.rotation));
                oblique(kind.rotation);
                t.w.text(100, "AcDbRotatedDimension");
            } else if constexpr (std::is_same_v<K, doc::DimKind::Aligned>) {
                t.w.text(100, "AcDbAlignedDimension");
                t.w.point3(13, k.p13);
                t.w.point3(14, k.p14);
                oblique(normalised_angle(std::atan2(k.p14.y - k.p13.y, k.p14.x - k.p13.x)));
            } else if constexpr (std::is_same_v<K, doc::DimKind::ArcLength>) {
                t.w.text(100, "AcDbAlignedDimension");
                t.w.point3(13, k.p13);
                t.w.point3(14, k.p14);
            } else if constexpr (std::is_same_v<K, doc::DimKind::Angular>) {
                t.w.text(100, "AcDb2LineAngularDimension");
                t.w.point3(13, k.p13);
                t.w.point3(14, k.p14);
                t.w.point3(15, k.p15);
                t.w.point3(16, k.p16);
            } else if constexpr (std::is_same_v<K, doc::DimKind::Angular3P>) {
                t.w.text(100, "AcDb3PointAngularDimension");
                t.w.point3(13, k.p13);
                t.w.point3(14, k.p14);
                t.w.point3(15, k.p15);
            } else if constexpr (std::is_same_v<K, doc::DimKind::Diameter>) {
                t.w.text(100, "AcDbDiametricDimension");
                t.w.point3(15, k.p15);
                t.w.real(40, 0.0);
            } else if constexpr (std::is_same_v<K, doc::DimKind::Radius>) {
                t.w.text(100, "AcDbRadialDimension");
                t.w.point3(15, k.p15);
                t.w.real(40, 0.0);
            } else {
                t.w.text(100, "AcDbOrdinateDimension");
                t.w.point3(13, k.p13);
                t.w.point3(14, k.p14);
            }
        },
        k.kind.value);
    write_dim_overrides(t.w, k, t.plan);
}

}  // namespace plandrix::io::dxf_write
