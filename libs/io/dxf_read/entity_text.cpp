// Text, attribute definition, multiline text and column settings.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fonts/mtext.hpp"
#include "io/dxf_read/entity_ocs.hpp"
#include "io/dxf_read/entity_read.hpp"

namespace plandrix::io::dxf_read {

namespace {

constexpr double kPi = std::numbers::pi;

// Splits at the first 101 group: (before, after).
std::pair<Groups, Groups> split_embedded(Groups g) {
    const std::optional<std::size_t> at = find_code(g, 101);
    if (!at) return {g, Groups{}};
    return {g.subspan(0, *at), g.subspan(*at + 1)};
}

bool finite_number_group(const dxf::Group& g) {
    if (g.value.is_real()) return std::isfinite(std::get<1>(g.value.variant()));
    if (g.value.is_int()) return true;
    if (const std::string* t = g.value.text_if()) {
        double d = 0.0;
        return dxf::parse_real_text(dxf::trim(*t), d) && std::isfinite(d);
    }
    return false;
}

}  // namespace

doc::Text read_text_fields(Groups g) {
    doc::Text t;
    const std::int64_t h72 = group_int_opt(g, 72).value_or(0);
    const int halign = (h72 >= 0 && h72 <= 5) ? static_cast<int>(h72) : 0;
    std::optional<std::int64_t> v = group_int_opt(g, 73);
    if (!v) v = group_int_opt(g, 74);
    const int valign = (v && *v >= 0 && *v <= 3) ? static_cast<int>(*v) : 0;
    const bool has11 = first_group(g, 11) != nullptr;
    t.halign = static_cast<doc::TextHAlign>(halign);
    t.valign = static_cast<doc::TextVAlign>(valign);
    if (has11 && (halign != 0 || valign != 0)) t.align_pt = group_point(g, 11);
    t.insert = group_point(g, 10);
    const double height = group_real_or(g, 40, 0.2);
    t.height = height <= 1e-9 ? 1e-9 : height;
    t.value = decode_carets(group_text_or(g, 1, ""), false);
    t.rotation = group_real_or(g, 50, 0.0) * kDegToRad;
    t.width_factor = group_real_or(g, 41, 1.0);
    t.oblique = group_real_or(g, 51, 0.0) * kDegToRad;
    t.style = group_text_or(g, 7, "Standard");

    const dxf::Group* z = first_group(g, 230);
    if (z == nullptr || !finite_number_group(*z)) return t;
    const doc::Vec3 n{group_real_or(g, 210, 0.0), group_real_or(g, 220, 0.0), real_of(*z)};
    if (!(n.z < 0.0)) return t;
    const doc::Vec3 ins = ocs_to_wcs(n, group_point(g, 10));
    const std::optional<doc::Vec3> al = has11 ? std::optional(ocs_to_wcs(n, group_point(g, 11))) : std::nullopt;
    t.rotation = normalize_angle(-t.rotation);
    const bool v13 = valign >= 1 && valign <= 3;
    switch (halign) {
        case 0:
            t.halign = doc::TextHAlign::Right;
            t.insert = ins;
            t.align_pt = (al && v13) ? *al : ins;
            break;
        case 1:
        case 4:
            t.insert = ins;
            t.align_pt = al;
            break;
        case 2:
            t.halign = doc::TextHAlign::Left;
            t.insert = al.value_or(ins);
            if (v13) t.align_pt = t.insert;
            else t.align_pt.reset();
            break;
        default:  // aligned and fit: the two points change places
            t.insert = al.value_or(ins);
            t.align_pt = ins;
            break;
    }
    return t;
}

doc::MText read_mtext_fields(Groups all, const doc::Common& common) {
    doc::MText m;
    const Groups g = split_embedded(all).first;
    const std::optional<std::pair<doc::MTextColumns, double>> columns = read_mtext_columns(all);
    std::string contents;
    for (const dxf::Group& grp : g)
        if (grp.code == 3) contents += text_of(grp);
    if (const dxf::Group* one = first_group(g, 1)) contents += text_of(*one);
    m.contents = decode_carets(contents, true);

    const Groups head = g.subspan(0, find_code(g, 75).value_or(g.size()));
    const dxf::Group* d11 = first_group(head, 11);
    const dxf::Group* d21 = first_group(head, 21);
    const double dx = d11 ? real_of(*d11) : 0.0;
    const double dy = d21 ? real_of(*d21) : 0.0;
    if (d11 && d21 && (dx != 0.0 || dy != 0.0)) {
        m.rotation = normalize_angle(std::atan2(dy, dx));
    } else {
        m.rotation = group_real_or(head, 50, 0.0) * kDegToRad;
    }
    std::int64_t attach = group_int_opt(g, 71).value_or(1);
    attach = std::clamp<std::int64_t>(attach, 1, 9);
    if (common.extrusion.z < 0.0) {
        m.rotation = normalize_angle(m.rotation + kPi);
        const std::int64_t col = (attach - 1) % 3;
        if (col == 0) attach += 2;
        else if (col == 2) attach -= 2;
    }
    m.attach = static_cast<std::uint8_t>(attach);
    m.insert = group_point(g, 10);
    const double height = group_real_or(g, 40, 0.2);
    m.height = height <= 1e-9 ? 1e-9 : height;
    if (columns && columns->second > 0.0) {
        m.width = columns->second;
    } else {
        const double w = group_real_or(g, 41, 0.0);
        m.width = w < 0.0 ? 0.0 : w;
    }
    if (columns) m.columns = columns->first;
    m.style = group_text_or(g, 7, "Standard");
    m.line_spacing = group_real_or(g, 44, 1.0);
    m.line_spacing_exact = group_int_opt(g, 73).value_or(0) == 2;
    return m;
}

void read_attrib_core(Groups all, const doc::Common& common, doc::Attrib& a) {
    const auto [def, embedded] = split_embedded(all);
    if (!embedded.empty()) {
        doc::MultilineAttrib ml;
        ml.mtext = read_mtext_fields(embedded, common);
        ml.read_as = fonts::mtext_plain_text(ml.mtext.contents);
        a.multiline = std::move(ml);
    }
    a.text = read_text_fields(def);
    if (a.multiline) a.text.value = a.multiline->read_as;
    a.tag = group_text_or(def, 2, "");
    const std::int64_t flags = group_int_opt(def, 70).value_or(0);
    a.invisible = (flags & 1) != 0;
    a.constant = (flags & 2) != 0;
    a.modes = read_attrib_modes(def);
}

doc::Attrib read_attdef(Groups all, const doc::Common& common) {
    doc::Attrib a;
    read_attrib_core(all, common, a);
    a.prompt = decode_carets(group_text_or(split_embedded(all).first, 3, ""), false);
    return a;
}

doc::AttribModes read_attrib_modes(Groups g) {
    doc::AttribModes m;
    const std::int64_t flags = group_int_opt(g, 70).value_or(0);
    m.verify = (flags & 4) != 0;
    m.preset = (flags & 8) != 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (g[i].code != 100) continue;
        const std::string t = trimmed_text(g[i]);
        if (t.size() >= 13 && t.starts_with("AcDbAttribute")) {
            from = i;
            break;
        }
    }
    const std::optional<std::size_t> tag = find_code(g, 2, from);
    if (tag) {
        for (std::size_t i = *tag + 1; i < g.size(); ++i)
            if (g[i].code == 280 && int_of(g[i]) != 0) {
                m.lock_position = true;
                break;
            }
    }
    return m;
}

doc::AttribProps read_attrib_props(Groups g, std::string_view insert_layer) {
    doc::AttribProps p;
    const doc::Common c = read_common(g);
    if (const dxf::Group* l = first_group(g, 8)) {
        const std::string name = text_of(*l);
        if (!name.empty() && !iequals(name, insert_layer)) p.layer = name;
    }
    if (first_group(g, 62) || first_group(g, 420)) p.color = c.color;
    if (const dxf::Group* lt = first_group(g, 6)) {
        std::string name = text_of(*lt);
        if (!name.empty()) p.linetype = std::move(name);
    }
    if (first_group(g, 370)) p.lineweight = c.lineweight;
    return p;
}

std::optional<std::pair<doc::MTextColumns, double>> read_mtext_columns(Groups g) {
    const auto nonneg = [](double v) { return v < 0.0 ? 0.0 : v; };
    // The main record without application groups.
    const std::optional<std::size_t> embedded_at = find_code(g, 101);
    const Groups main = g.subspan(0, embedded_at.value_or(g.size()));
    std::vector<dxf::Group> kept;
    {
        bool in_app = false;
        for (const dxf::Group& grp : main) {
            if (grp.code == 102) {
                in_app = grp.value.raw_text().starts_with('{');
                continue;
            }
            if (!in_app) kept.push_back(grp);
        }
    }
    const Groups m(kept);
    doc::MTextColumns cols;
    if (const std::optional<std::size_t> at75 = find_code(m, 75)) {
        const std::int64_t kind = int_of(m[*at75]);
        if (kind != 1 && kind != 2) return std::nullopt;
        cols.kind = kind == 1 ? doc::ColumnKind::Static : doc::ColumnKind::Dynamic;
        const Groups tail = m.subspan(*at75);
        const std::optional<std::int64_t> n76 = group_int_opt(tail, 76);
        std::vector<double> heights;
        for (const dxf::Group& grp : tail)
            if (grp.code == 50) heights.push_back(real_of(grp));
        if (n76 && !heights.empty() && static_cast<std::int64_t>(heights.size()) - 1 == *n76)
            heights.erase(heights.begin());
        if (heights.size() > 1000) heights.resize(1000);
        for (double& h : heights) h = nonneg(h);
        const std::int64_t count = n76.value_or(static_cast<std::int64_t>(heights.size()));
        cols.count = static_cast<std::uint16_t>(std::clamp<std::int64_t>(count, 1, 1000));
        cols.auto_height = group_int_opt(tail, 79).value_or(0) != 0;
        if (cols.kind == doc::ColumnKind::Static || cols.auto_height) {
            if (!heights.empty() && heights.front() > 0.0) cols.height = heights.front();
            else cols.height = nonneg(group_real_or(m, 46, 0.0));
        } else {
            cols.height = heights.empty() ? 0.0 : *std::max_element(heights.begin(), heights.end());
            cols.heights = std::move(heights);
        }
        cols.gutter = nonneg(group_real_or(tail, 49, 0.0));
        cols.flow_reversed = group_int_opt(tail, 78).value_or(0) != 0;
        return std::pair(std::move(cols), nonneg(group_real_or(tail, 48, 0.0)));
    }
    if (!embedded_at) return std::nullopt;
    const Groups e = g.subspan(*embedded_at + 1);
    const std::int64_t kind = group_int_opt(e, 71).value_or(0);
    if (kind != 1 && kind != 2) return std::nullopt;
    cols.kind = kind == 1 ? doc::ColumnKind::Static : doc::ColumnKind::Dynamic;
    std::vector<double> heights;
    for (const dxf::Group& grp : e)
        if (grp.code == 46 && heights.size() < 1000) heights.push_back(nonneg(real_of(grp)));
    cols.auto_height = group_int_opt(e, 73).value_or(0) != 0;
    const bool manual = cols.kind == doc::ColumnKind::Dynamic && !cols.auto_height;
    const double before46 = group_real_or(main, 46, 0.0);
    const std::optional<double> e41 = group_real_opt(e, 41);
    if (before46 > 0.0) cols.height = before46;
    else if (e41 && *e41 > 0.0) cols.height = *e41;
    else if (!heights.empty() && heights.front() > 0.0) cols.height = heights.front();
    if (manual) {
        cols.height = heights.empty() ? 0.0 : *std::max_element(heights.begin(), heights.end());
        cols.heights = std::move(heights);
    }
    std::int64_t count = 1;
    if (const std::optional<std::int64_t> n72 = group_int_opt(e, 72)) {
        if (*n72 > 0) {
            count = *n72;
        } else {
            const double w = group_real_or(e, 44, 0.0);
            const double gap = group_real_or(e, 45, 0.0);
            const double t = group_real_or(e, 42, 0.0);
            if (w + gap > 0.0 && t > 0.0) {
                const double r = std::round((gap + t) / (w + gap));
                count = std::isfinite(r) ? static_cast<std::int64_t>(std::clamp(r, -1e9, 1e9)) : 1;
            }
        }
    }
    cols.count = static_cast<std::uint16_t>(std::clamp<std::int64_t>(count, 1, 1000));
    cols.gutter = nonneg(group_real_or(e, 45, 0.0));
    cols.flow_reversed = group_int_opt(e, 74).value_or(0) != 0;
    return std::pair(std::move(cols), nonneg(group_real_or(e, 44, 0.0)));
}

}  // namespace plandrix::io::dxf_read
