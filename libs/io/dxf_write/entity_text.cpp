// TEXT, MTEXT, ATTDEF, INSERT and ATTRIB records, and the caret escapes of
// text values.

#include <algorithm>
#include <cmath>

#include "io/dxf_read/entity_groups.hpp"
#include "io/dxf_write/entity_kinds.hpp"
#include "io/dxf_write/entity_text_fonts.hpp"
#include "io/dxf_write/entity_writer.hpp"

namespace plandrix::io::dxf_write {

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '^') out += "^ ";
        else if (c == '\t') out += "^I";
        else out += c;
    }
    return out;
}

// The reader's caret decoding with line feeds left as "^J".
std::string unescape_text(std::string_view text) { return dxf_read::decode_carets(text, false); }

namespace {

// The Unicode scalar value starting at byte i (advancing i past it); a stray
// byte counts as one character of its own value.
char32_t next_char(std::string_view s, std::size_t& i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : (b & (0x7F >> len));
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return c;
}

bool is_dropped_control(char32_t c) { return c <= 31 || (c >= 127 && c <= 159); }

}  // namespace

std::string escape_mtext(std::string_view text) {
    bool plain = true;
    for (std::size_t i = 0; i < text.size() && plain;) {
        const char32_t c = next_char(text, i);
        if (is_dropped_control(c) || c == U'^') plain = false;
    }
    if (plain) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = next_char(text, i);
        if (c == U'\t') out += "^I";
        else if (c == U'\n') out += "^J";
        else if (c == U'^') out += "^ ";
        else if (!is_dropped_control(c)) out.append(text.substr(start, i - start));
    }
    return out;
}

void write_text_chunks(GroupWriter& w, std::string_view text, std::int32_t more_code) {
    std::string_view rest = text;
    // Chunks of at most 250 characters: all but the last under `more_code`,
    // the last as 1 (an empty text gives one empty 1 group).
    while (true) {
        std::size_t i = 0;
        for (int n = 0; n < 250 && i < rest.size(); ++n) next_char(rest, i);
        if (i >= rest.size()) {
            w.text(1, std::string(rest));
            return;
        }
        w.text(more_code, std::string(rest.substr(0, i)));
        rest.remove_prefix(i);
    }
}

void write_mtext_contents(GroupWriter& w, std::string_view contents) { write_text_chunks(w, escape_mtext(contents), 3); }

doc::Vec3 first_alignment_point(std::span<const doc::TextStyle> styles, const doc::Text& text) {
    const int h_align = static_cast<int>(text.halign);
    const int v_align = static_cast<int>(text.valign);
    if (h_align == 3 || h_align == 5 || (h_align == 0 && v_align == 0) || !text.align_pt)
        return text.insert;

    doc::TextStyle style = doc::TextStyle::standard();
    for (const auto& s : styles)
        if (GroupWriter::upper(s.name) == GroupWriter::upper(text.style)) {
            style = s;
            break;
        }

    const doc::Vec3& a = *text.align_pt;
    TextStartParams params;
    params.align_pt = doc::Vec2{a.x, a.y};
    params.insert = doc::Vec2{text.insert.x, text.insert.y};
    params.height = text.height;
    params.rotation = text.rotation;
    params.width_factor = text.width_factor;
    params.oblique = text.oblique;
    params.backwards = style.backwards;
    params.upside_down = style.upside_down;
    params.valign = v_align;
    params.halign = h_align;
    doc::Vec2 uv = text_start_point(style, text.value, params);
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) uv = doc::Vec2{text.insert.x, text.insert.y};
    const doc::Vec3 candidate{uv.x, uv.y, text.insert.z};

    if (a.x == text.insert.x && a.y == text.insert.y) return candidate;

    const double h = std::fabs(text.height);
    const double dx = text.insert.x - uv.x;
    const double dy = text.insert.y - uv.y;
    const double r = text.rotation;
    const double along = dx * std::cos(r) + dy * std::sin(r);
    const double across = dy * std::cos(r) - dx * std::sin(r);
    bool stored_wins;
    if (text.value.find('\n') == std::string::npos) {
        const double width = text_width(text.value, h, std::fabs(text.width_factor));
        stored_wins = std::fabs(along) <= 0.5 * h + 0.1 * width && std::fabs(across) <= 0.2 * h;
    } else {
        const double extra = 0.2 * std::hypot(a.x - uv.x, a.y - uv.y);
        stored_wins = std::hypot(along, across) <= 0.5 * h + extra;
    }
    // A NaN anywhere fails the comparisons and selects the candidate.
    return stored_wins ? text.insert : candidate;
}

void write_text_groups(GroupWriter& w, const doc::Document& document, const doc::Text& text,
                       const doc::Attrib* attribute, int mode,
                       const std::optional<std::string>& prompt) {
    doc::Vec3 first = first_alignment_point(document.text_styles, text);
    if (mode != kPlainText && prompt && attribute != nullptr && text.value.empty() &&
        (first.x != text.insert.x || first.y != text.insert.y || first.z != text.insert.z)) {
        doc::Text by_tag = text;
        by_tag.value = attribute->tag;
        first = first_alignment_point(document.text_styles, by_tag);
    }
    w.point3(10, first);
    w.real(40, text.height);
    w.text(1, escape_text(text.value));
    if (text.rotation != 0.0) w.real(50, to_degrees(text.rotation));
    if (std::fabs(text.width_factor - 1.0) > 1e-12) w.real(41, text.width_factor);
    if (text.oblique != 0.0) w.real(51, to_degrees(text.oblique));
    w.text(7, text.style);
    if (text.halign != doc::TextHAlign::Left) w.integer(72, static_cast<std::int64_t>(text.halign));
    if (text.align_pt) w.point3(11, *text.align_pt);

    if (mode == kPlainText || attribute == nullptr) {
        w.text(100, "AcDbText");
        if (text.valign != doc::TextVAlign::Baseline) w.integer(73, static_cast<std::int64_t>(text.valign));
        return;
    }
    w.text(100, prompt ? "AcDbAttributeDefinition" : "AcDbAttribute");
    if (mode >= 3) w.integer(280, 0);
    if (prompt) w.text(3, escape_text(*prompt));
    w.text(2, attribute->tag);
    w.integer(70, (attribute->invisible ? 1 : 0) + (attribute->constant ? 2 : 0) +
                      (attribute->modes.verify ? 4 : 0) + (attribute->modes.preset ? 8 : 0));
    if (text.valign != doc::TextVAlign::Baseline) w.integer(74, static_cast<std::int64_t>(text.valign));
    if (mode >= 2) w.integer(280, attribute->modes.lock_position ? 1 : 0);
}

void write_kind(const RecordTarget& t, const doc::Text& k) {
    t.head("TEXT", "AcDbText");
    t.thickness();
    write_text_groups(t.w, t.document, k, nullptr, kPlainText, std::nullopt);
}

namespace {

struct ColumnFacts {
    bool manual = false;
    std::int64_t count = 1;
    std::vector<double> heights;
    double defined_height = 0.0;
};

ColumnFacts column_facts(const doc::MTextColumns& c) {
    ColumnFacts f;
    f.manual = c.kind == doc::ColumnKind::Dynamic && !c.auto_height;
    if (f.manual) {
        f.count = std::max<std::int64_t>(1, static_cast<std::int64_t>(c.heights.size()));
        f.heights = c.heights;
        for (double h : c.heights)
            if (h > f.defined_height) f.defined_height = h;
    } else {
        f.count = std::max<std::int64_t>(1, c.count);
        f.heights.assign(static_cast<std::size_t>(f.count), c.height);
        f.defined_height = c.height;
    }
    return f;
}

// Static is written 1 and dynamic 2.
std::int64_t column_kind_code(doc::ColumnKind k) { return k == doc::ColumnKind::Static ? 1 : 2; }

dxf::Group real_group(std::int32_t code, double v) { return dxf::Group(code, dxf::Value::real(sanitised(v))); }
dxf::Group int_group(std::int32_t code, std::int64_t v) { return dxf::Group(code, dxf::Value::integer(v)); }

}  // namespace

std::vector<dxf::Group> mtext_column_groups(const doc::MText& m, bool embedded) {
    std::vector<dxf::Group> g;
    if (!m.columns) return g;
    const doc::MTextColumns& c = *m.columns;
    const ColumnFacts f = column_facts(c);
    if (!embedded) {
        g.push_back(int_group(75, column_kind_code(c.kind)));
        g.push_back(int_group(76, f.count));
        g.push_back(int_group(78, c.flow_reversed ? 1 : 0));
        g.push_back(int_group(79, c.auto_height ? 1 : 0));
        g.push_back(real_group(48, m.width));
        g.push_back(real_group(49, c.gutter));
        if (!f.heights.empty()) {
            g.push_back(int_group(50, static_cast<std::int64_t>(f.heights.size())));
            for (double h : f.heights) g.push_back(real_group(50, h));
        }
        return g;
    }
    g.push_back(real_group(46, f.defined_height));
    g.emplace_back(101, dxf::Value::text("Embedded Object"));
    g.push_back(int_group(70, 1));
    g.push_back(real_group(10, std::cos(m.rotation)));
    g.push_back(real_group(20, std::sin(m.rotation)));
    g.push_back(real_group(30, 0.0));
    g.push_back(real_group(11, m.insert.x));
    g.push_back(real_group(21, m.insert.y));
    g.push_back(real_group(31, m.insert.z));
    g.push_back(real_group(40, m.width));
    g.push_back(real_group(41, f.defined_height));
    g.push_back(real_group(42, double(f.count) * m.width + double(f.count - 1) * c.gutter));
    g.push_back(real_group(43, f.defined_height));
    g.push_back(int_group(71, column_kind_code(c.kind)));
    g.push_back(int_group(72, f.count));
    g.push_back(real_group(44, m.width));
    g.push_back(real_group(45, c.gutter));
    g.push_back(int_group(73, c.auto_height ? 1 : 0));
    g.push_back(int_group(74, c.flow_reversed ? 1 : 0));
    if (f.manual)
        for (double h : c.heights) g.push_back(real_group(46, h));
    return g;
}

void write_kind(const RecordTarget& t, const doc::MText& k) {
    t.head("MTEXT", "AcDbMText");
    t.w.point3(10, k.insert);
    t.w.real(40, k.height);
    t.w.real(41, k.width);
    t.w.integer(71, k.attach);
    t.w.integer(72, 5);
    write_mtext_contents(t.w, k.contents);
    t.w.text(7, k.style);
    if (k.rotation != 0.0) t.w.real(50, to_degrees(k.rotation));
    t.w.integer(73, k.line_spacing_exact ? 2 : 1);
    t.w.real(44, k.line_spacing);
    const bool embedded = release_index(t.plan) >= 5 && !t.plan.single_entity && !t.plan.mtext_flag;
    for (auto& g : mtext_column_groups(k, embedded)) t.w.groups.push_back(std::move(g));
}

void write_multiline_attribute(GroupWriter& w, const doc::Attrib& a, bool definition) {
    if (!a.multiline) return;
    const doc::MText& m = a.multiline->mtext;
    w.integer(71, definition ? 4 : 2);
    w.integer(72, definition ? 0 : 1);
    w.point3(11, a.text.align_pt ? *a.text.align_pt : a.text.insert);
    w.text(101, "Embedded Object");
    w.point3(10, m.insert);
    w.real(40, m.height);
    w.real(41, m.width);
    w.real(46, 0.0);
    w.integer(71, m.attach);
    w.integer(72, 5);
    write_mtext_contents(w, m.contents);
    w.text(7, m.style);
    if (m.rotation != 0.0) w.point3(11, doc::Vec3{std::cos(m.rotation), std::sin(m.rotation), 0.0});
    w.integer(73, m.line_spacing_exact ? 2 : 1);
    w.real(44, m.line_spacing);
}

void write_kind(const RecordTarget& t, const doc::AttDef& k) {
    t.head("ATTDEF", "AcDbText");
    const int rel = release_index(t.plan);
    write_text_groups(t.w, t.document, k.text, &k, rel, k.prompt);
    if (rel >= 2) write_multiline_attribute(t.w, k, true);
}

std::pair<doc::Common, doc::Common> attribute_properties(const doc::Document& document,
                                                         const doc::Entity& reference,
                                                         const doc::Insert& insert,
                                                         const doc::Attrib& attribute) {
    doc::Common definition;
    if (auto block = document.find_block(insert.block)) {
        const std::string tag = GroupWriter::upper(attribute.tag);
        for (const doc::Entity& e : block->entities.iter()) {
            const auto* def = kind_of<doc::AttDef>(e.kind);
            if (def != nullptr && GroupWriter::upper(def->tag) == tag) {
                definition = e.common;
                break;
            }
        }
    }
    doc::Common effective = definition;
    const doc::AttribProps& p = attribute.props;
    if (p.layer) effective.layer = *p.layer;
    if (p.color) effective.color = *p.color;
    if (p.linetype) effective.linetype = *p.linetype;
    if (p.lineweight) effective.lineweight = *p.lineweight;
    if (effective.layer == "0") effective.layer = reference.common.layer;
    return {effective, definition};
}

void write_kind(const RecordTarget& t, const doc::Insert& k) {
    t.head("INSERT", "AcDbBlockReference");
    if (!k.attribs.empty()) t.w.integer(66, 1);
    t.w.text(2, k.block);
    t.w.point3(10, k.insert);
    t.w.real(41, k.scale.x);
    t.w.real(42, k.scale.y);
    t.w.real(43, k.scale.z);
    t.w.real(50, to_degrees(k.rotation));
    if (k.cols >= 2 || k.rows >= 2) {
        t.w.integer(70, k.cols);
        t.w.integer(71, k.rows);
        t.w.real(44, k.col_spacing);
        t.w.real(45, k.row_spacing);
    }
    if (k.attribs.empty()) return;
    const int rel = release_index(t.plan);
    const std::string parent = GroupWriter::handle_text(t.entity.handle.value);
    for (const doc::Attrib& a : k.attribs) {
        const std::string h = t.w.take_handle();
        t.w.text(0, "ATTRIB");
        t.w.text(5, h);
        t.w.text(330, parent);
        t.w.text(100, "AcDbEntity");
        const auto [effective, definition] = attribute_properties(t.document, t.entity, k, a);
        write_common_properties(t.w, effective, &definition);
        if (!definition.visible) t.w.integer(60, 1);
        t.w.text(100, "AcDbText");
        write_text_groups(t.w, t.document, a.text, &a, rel, std::nullopt);
        if (rel >= 2) write_multiline_attribute(t.w, a, false);
    }
    write_seqend(t.w, t.entity);
}

}  // namespace plandrix::io::dxf_write
