// MULTILEADER records (AC1021 and later) and, for AC1015 and AC1018, the
// LEADER, MTEXT and INSERT records that stand in for a multileader.

#include <cmath>

#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

std::string style_entry_handle(const std::vector<std::pair<std::string, std::string>>& entries,
                               std::string_view name) {
    const std::string wanted = GroupWriter::upper(name);
    for (const auto& [n, h] : entries)
        if (GroupWriter::upper(n) == wanted) return h;
    return entries.empty() ? "0" : entries.front().second;
}

doc::Entity derived_entity(const doc::Entity& source, GroupWriter& w, doc::EntityKind kind) {
    const std::string h = w.take_handle();
    return doc::Entity{doc::Handle{doc::Handle::parse_hex(h).value_or(0)}, source.common, std::move(kind)};
}

namespace {

constexpr std::int64_t kByBlock = -1056964608;
constexpr std::int64_t kTextFrameColor = -939524096;

}  // namespace

std::vector<dxf::Group> mleader_groups(const doc::Document& document, const doc::MLeader& m,
                                       const std::string& style_handle,
                                       const std::optional<std::string>& text_style_handle,
                                       const std::optional<std::string>& block_handle) {
    std::vector<dxf::Group> g;
    auto real = [&](std::int32_t code, double v) { g.emplace_back(code, dxf::Value::real(sanitised(v))); };
    auto integer = [&](std::int32_t code, std::int64_t v) { g.emplace_back(code, dxf::Value::integer(v)); };
    auto text = [&](std::int32_t code, std::string v) { g.emplace_back(code, dxf::Value::text(std::move(v))); };
    auto point = [&](std::int32_t code, const doc::Vec3& p) {
        real(code, p.x);
        real(code + 10, p.y);
        real(code + 20, p.z);
    };

    double default_height = 0.18, landing_gap = 0.09;
    for (const auto& s : document.mleader_styles)
        if (GroupWriter::upper(s.name) == GroupWriter::upper(m.style)) {
            default_height = s.text_height;
            landing_gap = s.landing_gap;
            break;
        }
    const doc::Insert* block = (m.block && block_handle) ? &*m.block : nullptr;
    const doc::MText* mtext = (block == nullptr && m.text) ? &*m.text : nullptr;
    double d = 1.0;
    if (block != nullptr || mtext != nullptr) {
        const double x = block != nullptr ? block->insert.x : mtext->insert.x;
        if (m.landing.x > x) d = -1.0;
    }
    std::int64_t v = 0, h = 0;
    if (mtext != nullptr && mtext->attach != 0) {
        const int a = std::min<int>(mtext->attach, 9);
        v = a <= 3 ? 0 : a <= 6 ? 2 : 4;
        h = (a - 1) % 3;
    }
    const double t = mtext != nullptr ? mtext->height : default_height;

    integer(270, 2);
    text(300, "CONTEXT_DATA{");
    real(40, 1.0);
    point(10, {m.landing.x + d * m.dogleg, m.landing.y, m.landing.z});
    real(41, t);
    real(140, m.arrow_size);
    real(145, landing_gap);
    integer(174, v);
    integer(175, v);
    integer(176, h);
    integer(177, 1);
    integer(290, mtext != nullptr ? 1 : 0);
    if (mtext != nullptr) {
        text(304, mtext->contents);
        point(11, {0, 0, 1});
        if (text_style_handle) text(340, *text_style_handle);
        point(12, mtext->insert);
        point(13, {std::cos(mtext->rotation), std::sin(mtext->rotation), 0.0});
        real(42, mtext->rotation);
        real(43, mtext->width);
        real(44, 0.0);
        real(45, mtext->line_spacing);
        integer(170, mtext->line_spacing_exact ? 2 : 1);
        integer(90, kByBlock);
        integer(171, h + 1);
        integer(172, 1);
        integer(91, kTextFrameColor);
        real(141, 1.5);
        integer(92, 0);
        integer(291, 0);
        integer(292, 0);
        integer(173, 0);
        integer(293, 0);
        real(142, 0.0);
        real(143, 0.0);
        integer(294, 0);
        integer(295, 0);
    }
    integer(296, block != nullptr ? 1 : 0);
    const auto def = block != nullptr ? document.find_block(block->block) : nullptr;
    if (block != nullptr) {
        text(341, *block_handle);
        point(14, {0, 0, 1});
        point(15, block->insert);
        point(16, block->scale);
        real(46, block->rotation);
        integer(93, kByBlock);
        const doc::Vec3 b = def ? def->base : doc::Vec3{};
        const double c = std::cos(block->rotation), s = std::sin(block->rotation);
        const doc::Vec3& sc = block->scale;
        const doc::Vec3& p = block->insert;
        const double matrix[16] = {sc.x * c, -sc.y * s, 0.0, p.x - (sc.x * c * b.x - sc.y * s * b.y),
                                   sc.x * s, sc.y * c,  0.0, p.y - (sc.x * s * b.x + sc.y * c * b.y),
                                   0.0,      0.0,       sc.z, p.z - sc.z * b.z,
                                   0.0,      0.0,       0.0, 1.0};
        for (double e : matrix) real(47, e);
    }
    point(110, {0, 0, m.landing.z});
    point(111, {1, 0, 0});
    point(112, {0, 1, 0});
    integer(297, 0);
    if (!m.leaders.empty()) {
        text(302, "LEADER{");
        integer(290, 1);
        integer(291, 1);
        point(10, m.landing);
        point(11, {d, 0, 0});
        integer(90, 0);
        real(40, m.dogleg);
        for (std::size_t i = 0; i < m.leaders.size(); ++i) {
            text(304, "LEADER_LINE{");
            for (const auto& p : m.leaders[i]) point(10, p);
            integer(91, static_cast<std::int64_t>(i));
            text(305, "}");
        }
        integer(271, 0);
        text(303, "}");
    }
    integer(272, 9);
    integer(273, 9);
    text(301, "}");
    text(340, style_handle);
    integer(90, 593617);
    integer(170, m.leaders.empty() ? 0 : 1 + (m.spline ? 1 : 0));
    integer(91, kByBlock);
    integer(171, -2);
    integer(290, 1);
    integer(291, m.dogleg > 0.0 ? 1 : 0);
    real(41, m.dogleg);
    real(42, m.arrow_size);
    integer(172, block != nullptr ? 1 : mtext != nullptr ? 2 : 0);
    if (text_style_handle) text(343, *text_style_handle);
    integer(173, v);
    integer(95, v);
    integer(174, 1);
    integer(175, h);
    integer(92, kByBlock);
    integer(292, 0);
    if (block != nullptr) {
        text(344, *block_handle);
        integer(93, kByBlock);
        point(10, block->scale);
        real(43, block->rotation);
        integer(176, 1);
        if (def) {
            std::vector<std::pair<std::uint64_t, std::string>> defs;
            for (const doc::Entity& e : def->entities.iter())
                if (const auto* ad = kind_of<doc::AttDef>(e.kind)) defs.emplace_back(e.handle.value, ad->tag);
            std::int64_t k = 0;
            if (!defs.empty()) {
                for (const doc::Attrib& a : block->attribs) {
                    const std::string tag = GroupWriter::upper(a.tag);
                    for (const auto& [handle, def_tag] : defs) {
                        if (GroupWriter::upper(def_tag) != tag) continue;
                        text(330, GroupWriter::handle_text(handle));
                        integer(177, k);
                        real(44, 0.0);
                        text(302, a.text.value);
                        ++k;
                        break;
                    }
                }
            }
        }
    }
    integer(293, 0);
    integer(294, 0);
    integer(178, 0);
    integer(179, 1);
    real(45, 1.0);
    integer(271, 0);
    integer(272, 9);
    integer(273, 9);
    return g;
}

void write_mleader_legacy(GroupWriter& w, const doc::Document& document, const doc::Entity& entity,
                          std::string_view owner, bool paper_space, const WritePlan& plan) {
    const doc::MLeader& m = *kind_of<doc::MLeader>(entity.kind);
    std::string style = "Standard";
    if (const doc::HeaderValue* v = document.header.get("DIMSTYLE"))
        if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) style = t->value;
    for (std::size_t i = 0; i < m.leaders.size() && i < 64; ++i) {
        doc::Leader leader;
        leader.vertices = m.leaders[i];
        leader.vertices.push_back(m.landing);
        leader.style = style;
        leader.arrow = true;
        leader.spline = m.spline;
        write_entity(w, document, derived_entity(entity, w, leader), owner, paper_space, plan);
    }
    if (m.text) write_entity(w, document, derived_entity(entity, w, *m.text), owner, paper_space, plan);
    if (m.block) write_entity(w, document, derived_entity(entity, w, *m.block), owner, paper_space, plan);
}

void write_kind(const RecordTarget& t, const doc::MLeader& k) {
    if (release_index(t.plan) <= 1) {
        write_mleader_legacy(t.w, t.document, t.entity, t.owner, t.paper_space, t.plan);
        return;
    }
    t.head("MULTILEADER", "AcDbMLeader");
    const std::string style = style_entry_handle(t.plan.mleader_style_entries, k.style);
    std::optional<std::string> text_style;
    if (k.text) text_style = t.plan.text_style_handle(k.text->style);
    std::optional<std::string> block;
    if (k.block)
        if (auto it = t.plan.user_block_handles.find(GroupWriter::upper(k.block->block));
            it != t.plan.user_block_handles.end())
            block = it->second;
    for (auto& g : mleader_groups(t.document, k, style, text_style, block)) t.w.groups.push_back(std::move(g));
}

}  // namespace plandrix::io::dxf_write
