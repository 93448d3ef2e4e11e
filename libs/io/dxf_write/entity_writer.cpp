#include "io/dxf_write/entity_writer.hpp"

#include <limits>
#include <type_traits>

#include "doc/curves.hpp"
#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/objects_plans.hpp"

namespace plandrix::io::dxf_write {

namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
    return GroupWriter::upper(a) == GroupWriter::upper(b);
}

}  // namespace

std::uint8_t nearest_index_color(const doc::Rgb& rgb) {
    const auto& pal = doc::palette();
    std::uint8_t best = 1;
    long best_d = std::numeric_limits<long>::max();
    for (int i = 1; i <= 255; ++i) {
        const long dr = long(pal[i].r) - rgb.r;
        const long dg = long(pal[i].g) - rgb.g;
        const long db = long(pal[i].b) - rgb.b;
        const long d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

std::int64_t transparency_value(const doc::Transparency& t) {
    if (std::holds_alternative<doc::Transparency::ByBlock>(t.value)) return 0x01000000;
    if (const auto* p = std::get_if<doc::Transparency::Percent>(&t.value)) {
        const std::int64_t pct = std::min<std::int64_t>(p->value, 90);
        return 0x02000000 + (100 - pct) * 255 / 100;
    }
    return 0;
}

void write_color_groups(GroupWriter& w, const doc::Color& color, int index_code, int true_code) {
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, doc::Color::ByLayer>) {
                w.integer(index_code, 256);
            } else if constexpr (std::is_same_v<C, doc::Color::ByBlock>) {
                w.integer(index_code, 0);
            } else if constexpr (std::is_same_v<C, doc::Color::Index>) {
                w.integer(index_code, c.index);
            } else {
                w.integer(index_code, nearest_index_color(c.rgb));
                w.integer(true_code, std::int64_t(c.rgb.r) * 65536 + std::int64_t(c.rgb.g) * 256 + c.rgb.b);
            }
        },
        color.value());
}

void write_common_properties(GroupWriter& w, const doc::Common& common, const doc::Common* parent) {
    w.text(8, common.layer);
    const bool own_bylayer_lt = ascii_iequal(common.linetype, "ByLayer");
    const bool parent_bylayer_lt = parent == nullptr || ascii_iequal(parent->linetype, "ByLayer");
    if (!(own_bylayer_lt && parent_bylayer_lt)) w.text(6, common.linetype);

    if (common.color.is_by_layer()) {
        if (parent != nullptr && !parent->color.is_by_layer()) w.integer(62, 256);
    } else {
        write_color_groups(w, common.color);
    }

    std::visit(
        [&](const auto& lw) {
            using L = std::decay_t<decltype(lw)>;
            if constexpr (std::is_same_v<L, doc::Lineweight::ByLayer>) {
                if (parent != nullptr &&
                    !std::holds_alternative<doc::Lineweight::ByLayer>(parent->lineweight.value))
                    w.integer(370, -1);
            } else if constexpr (std::is_same_v<L, doc::Lineweight::ByBlock>) {
                w.integer(370, -2);
            } else if constexpr (std::is_same_v<L, doc::Lineweight::Default>) {
                w.integer(370, -3);
            } else {
                w.integer(370, std::min<std::int64_t>(lw.value, 211));
            }
        },
        common.lineweight.value);
}

void write_owner_groups(GroupWriter& w, const doc::Entity& entity, std::string_view owner,
                        bool paper_space, std::string_view subclass, const DimAssocPlan* dim_assoc) {
    const doc::Common& c = entity.common;
    w.text(5, GroupWriter::handle_text(entity.handle.value));

    std::vector<std::string> reactors;
    if (dim_assoc != nullptr) reactors.push_back(dim_assoc->assoc_handle);
    if (auto it = w.reactors.find(entity.handle.value); it != w.reactors.end())
        reactors.insert(reactors.end(), it->second.begin(), it->second.end());
    if (!reactors.empty()) w.control_group("ACAD_REACTORS", 330, reactors);
    if (dim_assoc != nullptr) w.control_group("ACAD_XDICTIONARY", 360, {dim_assoc->xdict_handle});

    w.text(330, std::string(owner));
    w.text(100, "AcDbEntity");
    if (paper_space) w.integer(67, 1);
    write_common_properties(w, c);
    if (std::fabs(c.ltscale - 1.0) > 1e-12) w.real(48, c.ltscale);
    if (!c.visible) w.integer(60, 1);
    if (!std::holds_alternative<doc::Transparency::ByLayer>(c.transparency.value))
        w.integer(440, transparency_value(c.transparency));

    const std::string_view style = dxf::trim(c.plot_style);
    if (ascii_iequal(style, "ByBlock")) w.integer(380, 1);
    if (auto it = w.plot_style_handles.find(GroupWriter::upper(style)); it != w.plot_style_handles.end())
        w.text(390, it->second);

    if (!subclass.empty()) w.text(100, std::string(subclass));
}

void write_block_definition(const doc::Document& document, const WritePlan& plan, GroupWriter& w,
                            std::string_view name, std::string_view description,
                            std::string_view owner, const doc::Vec3& base, std::int64_t flags,
                            std::span<const doc::Entity* const> entities, bool paper_space) {
    // BLOCK and ENDBLK share their head: always layer "0", nothing else.
    auto frame_head = [&](const char* type, const char* marker) {
        const std::string h = w.take_handle();
        w.text(0, type);
        w.text(5, h);
        w.text(330, std::string(owner));
        w.text(100, "AcDbEntity");
        if (paper_space) w.integer(67, 1);
        w.text(8, "0");
        w.text(100, marker);
    };
    frame_head("BLOCK", "AcDbBlockBegin");
    w.text(2, std::string(name));
    w.integer(70, flags);
    w.point3(10, base);
    w.text(3, std::string(name));
    w.text(1, "");
    if (!description.empty()) w.text(4, std::string(description));

    for (const doc::Entity* e : entities) write_entity(w, document, *e, owner, false, plan);

    frame_head("ENDBLK", "AcDbBlockEnd");
}

double to_degrees(double radians) {
    constexpr double kRadPerDeg = 0.017453292519943295;
    const double d = radians * kDegPerRad;
    if (!std::isfinite(d) || d * kRadPerDeg == radians) return d;
    double up = d, down = d;
    for (int i = 0; i < 4; ++i) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        if (up * kRadPerDeg == radians) return up;
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        if (down * kRadPerDeg == radians) return down;
    }
    return d;
}

int release_index(const WritePlan& plan) {
    return plan.version == dxf::DxfVersion::Unknown ? 5 : static_cast<int>(plan.version);
}

std::string mline_style_handle(const WritePlan& plan, std::string_view name) {
    const std::string wanted = GroupWriter::upper(dxf::trim(name));
    for (const auto& [style, handle] : plan.mline_styles)
        if (GroupWriter::upper(style.name) == wanted) return handle;
    for (const auto& [style, handle] : plan.mline_styles)
        if (GroupWriter::upper(style.name) == "STANDARD") return handle;
    return "0";
}

std::uint64_t sub_record_handles(const doc::Entity& entity, const WritePlan& plan) {
    auto insert_handles = [](const doc::Insert& ins) -> std::uint64_t {
        return ins.attribs.empty() ? 0 : ins.attribs.size() + 1;
    };
    return visit_kind(
        [&](const auto& k) -> std::uint64_t {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, doc::Polyline3d>) {
                return k.points.size() + 1;
            } else if constexpr (std::is_same_v<K, doc::PolyfaceMesh>) {
                std::uint64_t valid = 0;
                for (const auto& f : k.faces)
                    if (doc::face3d(k, f)) ++valid;
                if (k.vertices.size() > 32767 || valid > 32767) return valid == 0 ? 0 : valid - 1;
                return k.vertices.size() + valid + 1;
            } else if constexpr (std::is_same_v<K, doc::Insert>) {
                return insert_handles(k);
            } else if constexpr (std::is_same_v<K, doc::Region>) {
                return k.loops.empty() ? 0 : k.loops.size() - 1;
            } else if constexpr (std::is_same_v<K, doc::Viewport>) {
                return plan.first_viewports.contains(entity.handle.value) ? 1 : 0;
            } else if constexpr (std::is_same_v<K, doc::MLeader>) {
                if (release_index(plan) > 1) return 0;
                std::uint64_t n = std::min<std::uint64_t>(k.leaders.size(), 64);
                if (k.text) n += 1;
                if (k.block) n += 1 + insert_handles(*k.block);
                return n;
            } else {
                return 0;
            }
        },
        entity.kind);
}

void write_entity(GroupWriter& w, const doc::Document& document, const doc::Entity& entity,
                  std::string_view owner, bool paper_space, const WritePlan& plan) {
    const RecordTarget t{w, document, entity, owner, paper_space, plan};
    visit_kind([&](const auto& kind) { write_kind(t, kind); }, entity.kind);
}

}  // namespace plandrix::io::dxf_write
