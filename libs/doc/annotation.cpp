#include "doc/annotation.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "doc/document.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }

// A scale whose units and ratio can all be used as they stand.
bool usable(const AnnoScale& s) {
    return positive_finite(s.paper_units) && positive_finite(s.drawing_units) &&
           positive_finite(s.drawing_units / s.paper_units);
}

std::optional<std::int64_t> header_int(const Document& doc, std::string_view name) {
    const HeaderValue* v = doc.header.get(name);
    return v ? v->as_i64() : std::nullopt;
}

bool is_scalable_kind(const EntityKind& kind) {
    return holds_alternative<Text>(kind) || holds_alternative<MText>(kind) ||
           holds_alternative<Insert>(kind) || holds_alternative<Dimension>(kind) ||
           holds_alternative<MLeader>(kind) || holds_alternative<Hatch>(kind);
}

void scale_mtext(MText& t, double f) {
    t.height *= f;
    t.width *= f;
    if (t.columns) {
        t.columns->gutter *= f;
        t.columns->height *= f;
        for (double& h : t.columns->heights) h *= f;
    }
}

Vec3 scaled_about(Vec3 p, Vec3 origin, double f) {
    return Vec3{origin.x + (p.x - origin.x) * f, origin.y + (p.y - origin.y) * f, p.z};
}

void scale_insert(Insert& ins, double f) {
    ins.scale = Vec3{ins.scale.x * f, ins.scale.y * f, ins.scale.z * f};
    ins.col_spacing *= f;
    ins.row_spacing *= f;
    for (Attrib& a : ins.attribs) {
        a.text.insert = scaled_about(a.text.insert, ins.insert, f);
        if (a.text.align_pt) a.text.align_pt = scaled_about(*a.text.align_pt, ins.insert, f);
        a.text.height *= f;
        if (a.multiline) {
            a.multiline->mtext.insert = scaled_about(a.multiline->mtext.insert, ins.insert, f);
            a.multiline->mtext.height *= f;
        }
    }
}

}  // namespace

std::optional<AnnoScale> annotation_scale(const Document& doc, std::string_view name) {
    const std::string_view wanted = text::trim(name);
    for (const AnnoScale& s : doc.scale_list)
        if (text::iequals(s.name, wanted)) return s;
    return std::nullopt;
}

AnnoScale cannoscale(const Document& doc) {
    std::string name = "1:1";
    if (const HeaderValue* v = doc.header.get("CANNOSCALE"))
        if (const auto* t = std::get_if<HeaderValue::Text>(&v->value)) name = t->value;
    // Only the first match counts: a later scale of the same name is not
    // tried when the first has units that cannot be used.
    if (const std::optional<AnnoScale> found = annotation_scale(doc, name); found && usable(*found)) return *found;
    return AnnoScale{"1:1", 1.0, 1.0};
}

bool is_annotative(const Document& doc, const EntityKind& kind) {
    if (const auto* t = get_if<Text>(&kind)) {
        const TextStyle* s = doc.text_style(t->style);
        return s != nullptr && s->annotative;
    }
    if (const auto* t = get_if<MText>(&kind)) {
        const TextStyle* s = doc.text_style(t->style);
        return s != nullptr && s->annotative;
    }
    if (const auto* r = get_if<Insert>(&kind)) {
        const Shared<Block> b = doc.find_block(r->block);
        return b != nullptr && b->annotative;
    }
    if (const auto* d = get_if<Dimension>(&kind)) {
        const DimStyle* s = doc.dim_style(d->style);
        return s != nullptr && s->annotative;
    }
    if (const auto* m = get_if<MLeader>(&kind)) {
        for (const MLeaderStyle& s : doc.mleader_styles)
            if (text::iequals(s.name, m->style)) return s.annotative;
        return false;
    }
    if (holds_alternative<Hatch>(kind)) {
        const std::optional<std::int64_t> n = header_int(doc, "HPANNOTATIVE");
        return n && *n != 0;
    }
    return false;
}

AnnotationVisibility Document::annotation_visibility(const Entity& entity) const {
    if (entity.common.anno_scales.empty() || !is_scalable_kind(entity.kind)) return {AnnoDecision::AsStored, 1.0};
    if (const std::optional<Space> space = space_of(entity.handle); space && !space->is_model())
        return {AnnoDecision::Shown, 1.0};

    const double c = cannoscale(*this).factor();
    const std::optional<std::int64_t> all_visible = header_int(*this, "ANNOALLVISIBLE");
    const bool hide = all_visible && *all_visible == 0;
    for (const AnnoScale& s : entity.common.anno_scales) {
        const double b = s.factor();
        const double top = std::max({b, std::isnan(c) ? b : c, 1e-12});
        if (std::abs(b - c) <= top * 1e-9) return {AnnoDecision::Shown, c};
    }
    if (hide) return {AnnoDecision::Hidden, c};
    return {AnnoDecision::Shown, entity.common.anno_scales.front().factor()};
}

Entity annotation_scaled(const Entity& entity, double factor) {
    Entity out = entity;
    const double f = factor;
    if (auto* t = get_if<Text>(&out.kind)) {
        t->height *= f;
    } else if (auto* m = get_if<MText>(&out.kind)) {
        scale_mtext(*m, f);
    } else if (auto* ins = get_if<Insert>(&out.kind)) {
        scale_insert(*ins, f);
    } else if (auto* d = get_if<Dimension>(&out.kind)) {
        d->overrides["scale"] = f;
    } else if (auto* ml = get_if<MLeader>(&out.kind)) {
        ml->dogleg *= f;
        ml->arrow_size *= f;
        if (ml->text) scale_mtext(*ml->text, f);
        if (ml->block) scale_insert(*ml->block, f);
    } else if (auto* h = get_if<Hatch>(&out.kind)) {
        if (!h->solid) h->scale *= f;
    }
    return out;
}

}  // namespace plandrix::doc
