// Multileader records and their resolution once the whole file is read.

#include "io/dxf_read/mleader.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "doc/block_ref.hpp"
#include "doc/transform.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr std::size_t kMaxLeaders = 256;
constexpr std::size_t kMaxLines = 4096;
constexpr std::size_t kMaxPoints = 100000;
constexpr std::size_t kMaxPairs = 4096;

enum class Level { Top, Context, Leader, Line };

void set_coord(OptVec3& v, int axis, double value) {
    if (axis == 0) v.x = value;
    else if (axis == 1) v.y = value;
    else v.z = value;
}

Groups parse_range(Groups g) {
    if (const std::optional<std::size_t> at = find_marker(g, "AcDbMLeader")) return g.subspan(*at + 1);
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < g.size(); ++i)
        if (g[i].code == 100) last = i;
    if (last) return g.subspan(*last + 1);
    return g;
}

}  // namespace

std::optional<std::string> handle_text(const dxf::Group& g) {
    std::string t = ascii_upper(trimmed_text(g));
    if (t.empty() || t == "0") return std::nullopt;
    return t;
}

MLeaderData parse_mleader(Groups all) {
    MLeaderData d;
    const Groups g = parse_range(all);
    Level level = Level::Top;
    std::optional<std::string> pending_attr;
    MLeaderLeader* leader = nullptr;          // the open leader (null: ignored)
    std::vector<doc::Vec3>* line = nullptr;  // the open line (null: ignored)
    std::size_t lines = 0;
    std::size_t points = 0;
    bool armed = false;
    for (const dxf::Group& grp : g) {
        const std::int32_t c = grp.code;
        switch (level) {
            case Level::Top:
                switch (c) {
                    case 170: d.line_type = int_of(grp); break;
                    case 41: d.dogleg = real_of(grp); break;
                    case 42: d.arrow_size = real_of(grp); break;
                    case 172: d.content_type = int_of(grp); break;
                    case 10: d.block_scale_top.x = real_of(grp); break;
                    case 20: d.block_scale_top.y = real_of(grp); break;
                    case 30: d.block_scale_top.z = real_of(grp); break;
                    case 43: d.block_rotation_top = real_of(grp); break;
                    case 173: d.left_attach = int_of(grp); break;
                    case 95: d.right_attach = int_of(grp); break;
                    case 291: d.dogleg_enabled = int_of(grp) != 0; break;
                    case 340: d.style_handle = handle_text(grp); break;
                    case 343: d.text_style_handle = handle_text(grp); break;
                    case 344: d.block_handle = handle_text(grp); break;
                    case 330: pending_attr = handle_text(grp).value_or(std::string()); break;
                    case 302:
                        if (pending_attr) {
                            if (d.attributes.size() < kMaxPairs)
                                d.attributes.emplace_back(std::move(*pending_attr), text_of(grp));
                            pending_attr.reset();
                        }
                        break;
                    case 300: {
                        const std::string t = text_of(grp);
                        if (t.size() >= 12 && t.starts_with("CONTEXT_DATA")) level = Level::Context;
                        break;
                    }
                    default: break;
                }
                break;
            case Level::Context:
                if (c >= 10 && c <= 36 && (c % 10 == 0 || c % 10 == 2 || c % 10 == 3 || c % 10 == 5 || c % 10 == 6) &&
                    c != 40) {
                    const int axis = c / 10 - 1;
                    const int which = c % 10;
                    OptVec3* target = which == 0   ? &d.base
                                      : which == 2 ? &d.text_location
                                      : which == 3 ? &d.text_direction
                                      : which == 5 ? &d.block_location
                                                   : &d.block_scale;
                    set_coord(*target, axis, real_of(grp));
                    break;
                }
                switch (c) {
                    case 41: d.text_height = real_of(grp); break;
                    case 140: d.arrow_size_context = real_of(grp); break;
                    case 42: d.text_rotation = real_of(grp); break;
                    case 43: d.text_width = real_of(grp); break;
                    case 45: d.line_spacing = real_of(grp); break;
                    case 46: d.block_rotation = real_of(grp); break;
                    case 170: d.line_spacing_style = int_of(grp); break;
                    case 171: d.text_attach = int_of(grp); break;
                    case 174: d.left_attach = int_of(grp); break;
                    case 175: d.right_attach = int_of(grp); break;
                    case 290: d.text_present = int_of(grp) != 0; break;
                    case 296: d.block_present = int_of(grp) != 0; break;
                    case 304: d.contents = text_of(grp); break;
                    case 340: d.text_style_handle_context = handle_text(grp); break;
                    case 341: d.block_handle_context = handle_text(grp); break;
                    case 301: level = Level::Top; break;
                    case 302: {
                        const std::string t = text_of(grp);
                        if (t.size() >= 6 && t.starts_with("LEADER")) {
                            level = Level::Leader;
                            if (d.leaders.size() < kMaxLeaders) {
                                d.leaders.emplace_back();
                                leader = &d.leaders.back();
                            } else {
                                leader = nullptr;
                            }
                        }
                        break;
                    }
                    default: break;
                }
                break;
            case Level::Leader:
                switch (c) {
                    case 10: if (leader) leader->point.x = real_of(grp); break;
                    case 20: if (leader) leader->point.y = real_of(grp); break;
                    case 30: if (leader) leader->point.z = real_of(grp); break;
                    case 40: if (leader) leader->dogleg = real_of(grp); break;
                    case 304: {
                        const std::string t = text_of(grp);
                        if (t.size() >= 11 && t.starts_with("LEADER_LINE")) {
                            level = Level::Line;
                            armed = false;
                            if (leader && lines < kMaxLines) {
                                leader->lines.emplace_back();
                                line = &leader->lines.back();
                                ++lines;
                            } else {
                                line = nullptr;
                            }
                        }
                        break;
                    }
                    case 303: level = Level::Context; break;
                    case 301: level = Level::Top; break;
                    default: break;
                }
                break;
            case Level::Line:
                switch (c) {
                    case 10:
                        if (line && points < kMaxPoints) {
                            line->push_back(doc::Vec3{real_of(grp), 0.0, 0.0});
                            ++points;
                            armed = true;
                        } else {
                            armed = false;
                        }
                        break;
                    case 20: if (armed && line && !line->empty()) line->back().y = real_of(grp); break;
                    case 30: if (armed && line && !line->empty()) line->back().z = real_of(grp); break;
                    case 305: level = Level::Leader; break;
                    case 303: level = Level::Context; break;
                    case 301: level = Level::Top; break;
                    default: break;
                }
                break;
        }
    }
    return d;
}

doc::MLeader build_mleader(Groups groups) {
    const MLeaderData d = parse_mleader(groups);
    doc::MLeader m;
    if (!(d.line_type && *d.line_type == 0)) {
        for (std::size_t i = 0; i < d.leaders.size(); ++i) {
            const MLeaderLeader& l = d.leaders[i];
            for (const std::vector<doc::Vec3>& pts : l.lines) {
                if (pts.empty()) continue;
                std::vector<doc::Vec3> poly = pts;
                if (i > 0 && l.point.x) poly.push_back(l.point.value());
                m.leaders.push_back(std::move(poly));
            }
        }
    }
    const MLeaderLeader* first_pointed = nullptr;
    for (const MLeaderLeader& l : d.leaders)
        if (l.point.x) {
            first_pointed = &l;
            break;
        }
    if (first_pointed) m.landing = first_pointed->point.value();
    else if (d.base.x) m.landing = d.base.value();
    else if (d.text_location.x) m.landing = d.text_location.value();
    else if (d.block_location.x) m.landing = d.block_location.value();

    std::size_t line_count = 0;
    for (const MLeaderLeader& l : d.leaders) line_count += l.lines.size();
    m.dogleg = 0.0;
    if (line_count > 0 && d.dogleg_enabled.value_or(true)) {
        std::optional<double> v;
        for (const MLeaderLeader& l : d.leaders)
            if (l.dogleg) {
                v = l.dogleg;
                break;
            }
        if (!v) v = d.dogleg;
        m.dogleg = std::max(0.0, v.value_or(0.0));
    }
    m.arrow_size = 0.18;
    if (d.arrow_size && *d.arrow_size > 0.0) m.arrow_size = *d.arrow_size;
    if (d.arrow_size_context && *d.arrow_size_context > 0.0) m.arrow_size = *d.arrow_size_context;
    m.spline = d.line_type && *d.line_type == 2;
    m.style = "Standard";

    const bool block = d.block_present ? *d.block_present : d.content_type == 1;
    const bool text = !block && (d.text_present ? *d.text_present : d.content_type == 2);
    if (block) {
        doc::Insert ins;
        ins.insert = d.block_location.x ? d.block_location.value() : m.landing;
        const OptVec3* s = d.block_scale.x ? &d.block_scale : d.block_scale_top.x ? &d.block_scale_top : nullptr;
        ins.scale = s ? s->value() : doc::Vec3{1.0, 1.0, 1.0};
        if (ins.scale.x == 0.0) ins.scale.x = 1.0;
        if (ins.scale.y == 0.0) ins.scale.y = 1.0;
        if (ins.scale.z == 0.0) ins.scale.z = 1.0;
        ins.rotation = d.block_rotation ? *d.block_rotation : d.block_rotation_top.value_or(0.0);
        m.block = std::move(ins);
    } else if (text) {
        doc::MText t;
        t.style = "Standard";
        t.contents = d.contents.value_or(std::string());
        t.insert = d.text_location.x ? d.text_location.value() : m.landing;
        t.height = (d.text_height && *d.text_height > 0.0) ? *d.text_height : 0.18;
        t.width = d.text_width ? std::max(0.0, *d.text_width) : 0.0;
        const double dx = d.text_direction.x.value_or(0.0);
        const double dy = d.text_direction.y.value_or(0.0);
        if (d.text_direction.x && (dx != 0.0 || dy != 0.0)) t.rotation = std::atan2(dy, dx);
        else t.rotation = d.text_rotation.value_or(0.0);
        t.line_spacing = (d.line_spacing && *d.line_spacing > 0.0) ? *d.line_spacing : 1.0;
        t.line_spacing_exact = d.line_spacing_style == 2;
        const std::int64_t column = std::clamp<std::int64_t>(d.text_attach.value_or(1), 1, 3);
        std::optional<std::int64_t> side;
        if (m.landing.x > t.insert.x) side = d.right_attach ? d.right_attach : d.left_attach;
        else side = d.left_attach ? d.left_attach : d.right_attach;
        std::int64_t row = 0;
        if (side && (*side == 2 || *side == 9)) row = 3;
        else if (side && (*side == 3 || *side == 4 || *side == 5)) row = 6;
        t.attach = static_cast<std::uint8_t>(row + column);
        m.text = std::move(t);
    }
    return m;
}

std::optional<std::string> lookup_handle_name(const std::optional<std::string>& first,
                                              const std::optional<std::string>& second, const HandleNames& map) {
    for (const std::optional<std::string>* key : {&first, &second}) {
        if (!*key) continue;
        const auto it = map.find(**key);
        if (it != map.end()) return it->second;
    }
    return std::nullopt;
}

MLeaderRefs resolve_mleader(Groups groups, doc::MLeader& m, const HandleNames& text_style_names,
                            const HandleNames& block_names) {
    MLeaderData d = parse_mleader(groups);
    if (m.text) {
        const std::optional<std::string> name =
            lookup_handle_name(d.text_style_handle_context, d.text_style_handle, text_style_names);
        if (name && !name->empty()) m.text->style = *name;
    }
    if (m.block) {
        const std::optional<std::string> name =
            lookup_handle_name(d.block_handle_context, d.block_handle, block_names);
        if (name && !name->empty()) m.block->block = *name;
        else m.block.reset();
    }
    return MLeaderRefs{std::move(d.attributes), std::move(d.style_handle)};
}

void resolve_mleader_notes(doc::Document& document, const std::vector<MLeaderNote>& notes,
                           const HandleNames& dictionary_names) {
    // Where each note's multileader lives when no space holds it.
    std::unordered_map<std::uint64_t, std::string> in_block;
    {
        std::unordered_map<std::uint64_t, bool> wanted;
        for (const MLeaderNote& n : notes)
            if (document.entity(n.handle) == nullptr) wanted.emplace(n.handle.value, true);
        if (!wanted.empty()) {
            for (const auto& [name, block] : document.blocks)
                for (const doc::Entity& e : block->entities.iter())
                    if (wanted.contains(e.handle.value) && !in_block.contains(e.handle.value))
                        in_block.emplace(e.handle.value, name);
        }
    }
    for (const MLeaderNote& note : notes) {
        const auto where = in_block.find(note.handle.value);
        bool from_block = false;
        doc::Shared<doc::Block> block;
        const doc::Entity* entity = nullptr;
        if (where != in_block.end()) {
            block = document.find_block(where->second);
            if (block) {
                if (const doc::Shared<doc::Entity>* rec = block->entities.get(note.handle)) {
                    entity = rec->get();
                    from_block = true;
                }
            }
        }
        if (entity == nullptr) {
            block = nullptr;
            entity = document.entity(note.handle);
        }
        if (entity == nullptr) continue;
        const doc::MLeader* ml = kind_if<doc::MLeader>(entity->kind);
        if (ml == nullptr) continue;
        doc::MLeader changed = *ml;
        if (note.style) {
            const auto it = dictionary_names.find(*note.style);
            if (it != dictionary_names.end() && !it->second.empty()) changed.style = it->second;
        }
        if (changed.block && !note.attributes.empty()) {
            std::vector<doc::Attrib> attribs;
            if (const doc::Shared<doc::Block> def = document.find_block(changed.block->block)) {
                const geom::Affine2 t = doc::block_transform(*changed.block, def->base.xy());
                for (const auto& [handle_text_value, value] : note.attributes) {
                    const std::optional<std::uint64_t> h = doc::Handle::parse_hex(handle_text_value);
                    if (!h) continue;
                    const doc::Shared<doc::Entity>* rec = def->entities.get(doc::Handle{*h});
                    if (rec == nullptr) continue;
                    const doc::AttDef* ad = kind_if<doc::AttDef>((*rec)->kind);
                    if (ad == nullptr) continue;
                    doc::Attrib a;
                    doc::EntityKind moved = doc::Text(ad->text);
                    kind_if<doc::Text>(moved)->value = value;
                    doc::transform(moved, t);
                    a.text = *kind_if<doc::Text>(moved);
                    a.tag = ad->tag;
                    a.invisible = ad->invisible;
                    attribs.push_back(std::move(a));
                }
            }
            changed.block->attribs = std::move(attribs);
        }
        const auto apply = [&](doc::Entity& e) { e.kind = changed; };
        if (from_block) {
            doc::Block& writable = doc::make_mut(document.blocks[where->second]);
            writable.entities.update(note.handle, apply);
        } else {
            (void)document.update_entity(note.handle, apply);
        }
    }
}

}  // namespace plandrix::io::dxf_read
