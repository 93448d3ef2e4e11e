#include "engine/cmd/modify/explode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "doc/annotation.hpp"
#include "doc/block_ref.hpp"
#include "doc/curves.hpp"
#include "doc/mline_geometry.hpp"
#include "doc/text.hpp"
#include "doc/transform.hpp"
#include "fonts/mtext.hpp"
#include "geom/affine.hpp"
#include "geom/ellipse.hpp"
#include "render/dim/builder.hpp"
#include "render/tolerance.hpp"
#include "engine/cmd/modify/answer.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::explode {

namespace {

// A plane segment as a drawing object: lines as lines, arcs counter-clockwise.
doc::EntityKind segment_kind(const geom::Segment& seg) {
    if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape))
        return doc::Line{{line->start.x, line->start.y, 0}, {line->end.x, line->end.y, 0}};
    const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
    return doc::Arc{{arc.centre.x, arc.centre.y, 0}, arc.radius, arc.start_angle, arc.end_angle};
}

std::vector<doc::Entity> pieces_of(const doc::Common& common, const std::vector<geom::Segment>& segs) {
    std::vector<doc::Entity> out;
    for (const geom::Segment& seg : segs) out.push_back(doc::Entity{{}, common, segment_kind(seg)});
    return out;
}

bool is_array(const doc::Insert& insert) { return insert.cols >= 2 || insert.rows >= 2; }

doc::Vec3 flat(doc::Vec2 p) { return {p.x, p.y, 0}; }

// One line per pair of consecutive points.
void add_lines(const doc::Common& common, const std::vector<doc::Vec2>& points, std::vector<doc::Entity>& out) {
    for (std::size_t i = 1; i < points.size(); ++i)
        out.push_back(doc::Entity{{}, common, doc::Line{flat(points[i - 1]), flat(points[i])}});
}

doc::EntityKind solid_of(doc::Vec2 a, doc::Vec2 b, doc::Vec2 c) {
    return doc::Solid{{flat(a), flat(b), flat(c), flat(c)}};
}

std::vector<doc::Entity> dimension_pieces(const doc::Document& document, const doc::Entity& entity,
                                          const doc::Dimension& dim) {
    const render::DimensionGeometry g = render::dimension_geometry(document, dim);
    std::vector<doc::Entity> out;
    for (const auto& line : g.polylines) add_lines(entity.common, line, out);
    for (const auto& fill : g.fills) {
        if (fill.size() >= 3) out.push_back(doc::Entity{{}, entity.common, solid_of(fill[0], fill[1], fill[2])});
    }
    if (!g.text.empty()) {
        doc::MText text;
        text.insert = flat(g.text_position);
        text.height = g.text_height;
        text.rotation = g.text_rotation;
        text.attach = 5;  // the text position is the middle of the text
        text.style = render::effective_dim_style(document, dim).text_style;
        text.contents = g.text;
        out.push_back(doc::Entity{{}, entity.common, text});
    }
    return out;
}

void add_shape(const doc::Common& common, const doc::ShapePrimitive& shape, std::vector<doc::Entity>& out) {
    using S = doc::ShapePrimitive;
    if (const auto* pl = std::get_if<S::Polyline>(&shape.value)) {
        add_lines(common, pl->points, out);
    } else if (const auto* c = std::get_if<S::Circle>(&shape.value)) {
        out.push_back(doc::Entity{{}, common, doc::Circle{flat(c->center), c->radius}});
    } else if (const auto* a = std::get_if<S::Arc>(&shape.value)) {
        out.push_back(doc::Entity{{}, common, doc::Arc{flat(a->center), a->radius, a->start, a->end}});
    } else if (const auto* t = std::get_if<S::SolidTriangle>(&shape.value)) {
        out.push_back(doc::Entity{{}, common, solid_of(t->a, t->b, t->c)});
    }
}

std::vector<doc::Entity> tolerance_pieces(const doc::Document& document, const doc::Entity& entity,
                                          const doc::Tolerance& tolerance) {
    const doc::FcfGeometry g = render::tolerance_geometry(document, tolerance);
    // The texts are set in the text style of the frame's dimension style.
    std::string text_style = "Standard";
    for (const doc::DimStyle& style : document.dim_styles) {
        if (doc::text::iequals(style.name, tolerance.style)) {
            text_style = style.text_style;
            break;
        }
    }
    std::vector<doc::Entity> out;
    for (const auto& shape : g.lines) add_shape(entity.common, shape, out);
    for (const auto& shape : g.symbols) add_shape(entity.common, shape, out);
    for (const doc::FcfText& t : g.texts) {
        doc::Text text;
        text.insert = flat(t.position);
        text.height = t.height;
        text.rotation = t.rotation;
        text.value = t.text;
        text.style = text_style;
        out.push_back(doc::Entity{{}, entity.common, std::move(text)});
    }
    return out;
}

std::vector<doc::Entity> mline_pieces(const doc::Entity& entity, const doc::MLine& mline) {
    const doc::MLineGeometry g = doc::mline_geometry(mline);
    std::vector<doc::Entity> out;
    for (const doc::MLineSpan& span : g.spans)
        out.push_back(doc::Entity{{}, entity.common, doc::Line{flat(span.from), flat(span.to)}});
    for (const geom::Segment& seg : g.segments) out.push_back(doc::Entity{{}, entity.common, segment_kind(seg)});
    return out;
}

// One 3D face per face of the mesh; a face naming a missing vertex is left
// out.
std::vector<doc::Entity> polyface_pieces(const doc::Entity& entity, const doc::PolyfaceMesh& mesh) {
    std::vector<doc::Entity> out;
    for (const auto& face : mesh.faces) {
        doc::Face3d f;
        bool ok = true;
        const std::size_t corners = face[3] == 0 ? 3 : 4;
        for (std::size_t i = 0; i < corners; ++i) {
            const auto index = static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(face[i])));
            if (index == 0 || index > mesh.vertices.size()) {
                ok = false;
                break;
            }
            f.corners[i] = mesh.vertices[index - 1];
            if (face[i] < 0) f.hidden_edges |= static_cast<std::uint8_t>(1u << i);
        }
        if (!ok) continue;
        if (corners == 3) f.corners[3] = f.corners[2];
        out.push_back(doc::Entity{{}, entity.common, f});
    }
    return out;
}

}  // namespace

std::optional<std::vector<doc::EntityKind>> transform_curve_exact(const doc::EntityKind& kind,
                                                                  const geom::Affine2& transform) {
    const auto ellipse_kind = [&](const geom::Ellipse& e) -> doc::EntityKind {
        const geom::Ellipse t = geom::transform_ellipse(e, transform);
        return doc::Ellipse{flat(t.center), flat(t.major), t.ratio, t.start, t.end};
    };
    if (const auto* c = doc::get_if<doc::Circle>(&kind))
        return std::vector<doc::EntityKind>{ellipse_kind(geom::Ellipse{c->center.xy(), {std::abs(c->radius), 0}, 1.0, 0.0, 2 * std::numbers::pi})};
    if (const auto* a = doc::get_if<doc::Arc>(&kind))
        return std::vector<doc::EntityKind>{ellipse_kind(geom::Ellipse{a->center.xy(), {std::abs(a->radius), 0}, 1.0, a->start, a->end})};
    if (const auto* e = doc::get_if<doc::Ellipse>(&kind))
        return std::vector<doc::EntityKind>{ellipse_kind(geom::Ellipse{e->center.xy(), e->major.xy(), e->ratio, e->start, e->end})};
    const auto* pl = doc::get_if<doc::LwPolyline>(&kind);
    if (pl == nullptr) return std::nullopt;
    const auto segs = geom::polyline_segments(geom::Polyline{pl->vertices, pl->closed});
    if (std::none_of(segs.begin(), segs.end(), [](const geom::Segment& g) {
            return std::holds_alternative<geom::Segment::Arc>(g.shape);
        }))
        return std::nullopt;
    std::vector<doc::EntityKind> out;
    for (const geom::Segment& seg : segs) {
        if (const auto* line = std::get_if<geom::Segment::Line>(&seg.shape)) {
            out.push_back(doc::Line{flat(transform.apply(line->start)), flat(transform.apply(line->end))});
        } else {
            const auto& arc = std::get<geom::Segment::Arc>(seg.shape);
            out.push_back(ellipse_kind(geom::Ellipse{arc.centre, {arc.radius, 0}, 1.0, arc.start_angle, arc.end_angle}));
        }
    }
    return out;
}

std::vector<doc::Entity> explode_block_entities(const doc::Common& reference, const doc::Store& block,
                                                const geom::Affine2& transform, bool not_similar) {
    std::vector<doc::Entity> out;
    for (const doc::Entity& e : block.iter()) {
        std::vector<doc::Entity> made;
        if (auto exact = not_similar ? transform_curve_exact(e.kind, transform) : std::nullopt) {
            for (doc::EntityKind& k : *exact) made.push_back(doc::Entity{e.handle, e.common, std::move(k)});
        } else {
            doc::Entity copy = e;
            doc::transform(copy.kind, transform);
            made.push_back(std::move(copy));
        }
        for (doc::Entity& piece : made) {
            if (piece.common.layer.view() == "0") piece.common.layer = reference.layer;
            if (piece.common.color.is_by_block()) piece.common.color = reference.color;
            out.push_back(std::move(piece));
        }
    }
    return out;
}

void resolve_byblock_properties(doc::Common& c, const doc::Common& reference) {
    if (c.layer.view() == "0") c.layer = reference.layer;
    if (c.color.is_by_block()) c.color = reference.color;
    if (doc::text::iequals(c.linetype.view(), "ByBlock")) c.linetype = reference.linetype;
    if (std::holds_alternative<doc::Lineweight::ByBlock>(c.lineweight.value)) c.lineweight = reference.lineweight;
    if (std::holds_alternative<doc::Transparency::ByBlock>(c.transparency.value))
        c.transparency = reference.transparency;
}

std::vector<doc::Entity> block_preview_entities(const doc::Store& block, const geom::Affine2& transform,
                                                const doc::Common& reference, std::size_t limit) {
    std::vector<doc::Entity> out;
    for (const doc::Entity& e : block.iter()) {
        if (out.size() >= limit) break;
        if (!e.common.visible || doc::holds_alternative<doc::AttDef>(e.kind) ||
            doc::holds_alternative<doc::Wipeout>(e.kind))
            continue;
        doc::Entity shown{doc::Handle{}, e.common, e.kind};
        doc::transform(shown.kind, transform);
        resolve_byblock_properties(shown.common, reference);
        out.push_back(std::move(shown));
    }
    return out;
}

void attribute_preview_texts(const std::vector<doc::Attrib>& attribs, const doc::Store& block,
                             const doc::Common& reference, const doc::Common& fallback,
                             std::vector<doc::Entity>& out) {
    for (const doc::Attrib& attrib : attribs) {
        if (attrib.invisible) continue;
        const doc::Common* base = &fallback;
        for (const doc::Entity& e : block.iter()) {
            const auto* def = doc::get_if<doc::AttDef>(&e.kind);
            if (def != nullptr && doc::text::iequals(def->tag, attrib.tag)) {
                base = &e.common;
                break;
            }
        }
        doc::Common common = doc::effective_common(attrib.props, *base);
        resolve_byblock_properties(common, reference);
        out.push_back(doc::Entity{doc::Handle{}, std::move(common), attrib.text});
    }
}

doc::Entity instantiate_block_entity(const doc::Common& reference, const doc::Entity& entity,
                                    const geom::Affine2& transform) {
    doc::Entity copy = entity;
    doc::transform(copy.kind, transform);
    doc::Common& c = copy.common;
    if (c.layer.view() == "0") c.layer = reference.layer;
    if (c.color.is_by_block()) c.color = reference.color;
    if (doc::text::iequals(c.linetype.view(), "ByBlock")) c.linetype = reference.linetype;
    if (std::holds_alternative<doc::Lineweight::ByBlock>(c.lineweight.value)) c.lineweight = reference.lineweight;
    return copy;
}

std::optional<std::vector<doc::Entity>> expand_array_reference(const doc::Document& document,
                                                               const doc::Entity& entity) {
    const auto* insert = doc::get_if<doc::Insert>(&entity.kind);
    if (insert == nullptr) return std::nullopt;
    const doc::Shared<doc::Block> array = document.find_block(insert->block);
    if (array == nullptr || !array->array) return std::nullopt;
    const doc::Shared<doc::Block> source = document.find_block(array->array->source);
    const geom::Affine2 transform = doc::block_transform(*insert, array->base.xy());
    std::vector<doc::Entity> out;
    for (const doc::Entity& e : array->entities.iter()) {
        doc::Entity item = instantiate_block_entity(entity.common, e, transform);
        const auto* ref = doc::get_if<doc::Insert>(&item.kind);
        if (ref == nullptr || source == nullptr || !doc::text::iequals(ref->block, array->array->source)) {
            // Replaced items stay block references.
            out.push_back(std::move(item));
            continue;
        }
        const geom::Affine2 placed = doc::block_transform(*ref, source->base.xy());
        for (const doc::Entity& s : source->entities.iter())
            out.push_back(instantiate_block_entity(item.common, s, placed));
    }
    return out;
}

std::vector<doc::Entity> mtext_explode_lines(const doc::Entity& entity) {
    std::vector<doc::Entity> out;
    const auto* mtext = doc::get_if<doc::MText>(&entity.kind);
    if (mtext == nullptr) return out;
    const std::string plain = fonts::mtext_plain_text(mtext->contents);
    const doc::Vec2 down{std::cos(mtext->rotation - std::numbers::pi / 2), std::sin(mtext->rotation - std::numbers::pi / 2)};
    std::size_t i = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = plain.find('\n', from);
        doc::Text text;
        text.value = plain.substr(from, at == std::string::npos ? std::string::npos : at - from);
        const double distance = (1.0 + static_cast<double>(i) * 5.0 / 3.0) * mtext->height;
        text.insert = {mtext->insert.x + down.x * distance, mtext->insert.y + down.y * distance, mtext->insert.z};
        text.height = mtext->height;
        text.rotation = mtext->rotation;
        text.style = mtext->style;
        out.push_back(doc::Entity{{}, entity.common, std::move(text)});
        if (at == std::string::npos) break;
        from = at + 1;
        ++i;
    }
    return out;
}

namespace {

// An annotative text, multiline text, dimension, multileader or hatch
// explodes as it shows at the current annotation scale (unscaled when it
// does not show there), no longer annotative.
doc::Entity as_shown(const doc::Document& document, const doc::Entity& entity) {
    const auto& k = entity.kind;
    const bool annotation = doc::holds_alternative<doc::Text>(k) || doc::holds_alternative<doc::MText>(k) ||
                            doc::holds_alternative<doc::Dimension>(k) || doc::holds_alternative<doc::MLeader>(k) ||
                            doc::holds_alternative<doc::Hatch>(k);
    if (!annotation || entity.common.anno_scales.empty()) return entity;
    const doc::AnnoScale current = doc::cannoscale(document);
    const std::vector<doc::AnnoScale>& scales = entity.common.anno_scales;
    const bool shown = std::any_of(scales.begin(), scales.end(), [&](const doc::AnnoScale& s) {
        return doc::text::iequals(s.name, current.name);
    });
    doc::Entity copy = shown ? doc::annotation_scaled(entity, current.factor()) : entity;
    copy.common.anno_scales.clear();
    return copy;
}

}  // namespace

std::optional<std::vector<doc::Entity>> expand_entity_geometry(const doc::Document& document,
                                                               const doc::Entity& original) {
    const doc::Entity entity = as_shown(document, original);
    if (doc::holds_alternative<doc::MText>(entity.kind)) return mtext_explode_lines(entity);
    if (const auto* helix = doc::get_if<doc::Helix>(&entity.kind))
        return std::vector<doc::Entity>{doc::Entity{{}, entity.common, doc::to_spline(*helix)}};
    if (const auto* dim = doc::get_if<doc::Dimension>(&entity.kind)) return dimension_pieces(document, entity, *dim);
    if (const auto* tol = doc::get_if<doc::Tolerance>(&entity.kind)) return tolerance_pieces(document, entity, *tol);
    if (const auto* mline = doc::get_if<doc::MLine>(&entity.kind)) return mline_pieces(entity, *mline);
    if (const auto* mesh = doc::get_if<doc::PolyfaceMesh>(&entity.kind)) {
        if (mesh->faces.empty()) return std::nullopt;
        return polyface_pieces(entity, *mesh);
    }
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&entity.kind))
        return pieces_of(entity.common, geom::polyline_segments(geom::Polyline{pl->vertices, pl->closed}));
    if (const auto* p3 = doc::get_if<doc::Polyline3d>(&entity.kind)) {
        std::vector<doc::Entity> out;
        for (std::size_t i = 1; i < p3->points.size(); ++i)
            out.push_back(doc::Entity{{}, entity.common, doc::Line{p3->points[i - 1], p3->points[i]}});
        if (p3->closed && p3->points.size() >= 2)
            out.push_back(doc::Entity{{}, entity.common, doc::Line{p3->points.back(), p3->points.front()}});
        return out;
    }
    if (const auto* region = doc::get_if<doc::Region>(&entity.kind))
        return pieces_of(entity.common, doc::segments(*region));
    if (const auto* insert = doc::get_if<doc::Insert>(&entity.kind)) {
        if (auto items = expand_array_reference(document, entity)) return items;
        if (is_array(*insert)) return std::nullopt;
        const doc::Shared<doc::Block> block = document.find_block(insert->block);
        if (block == nullptr) return std::nullopt;
        const geom::Affine2 transform = doc::block_transform(*insert, block->base.xy());
        const bool similar = geom::is_similarity(transform.a, transform.b, transform.c, transform.d).similar;
        return explode_block_entities(entity.common, block->entities, transform, !similar);
    }
    return std::nullopt;
}

std::expected<std::vector<doc::Handle>, CommandError> explode_insert(Session& session,
                                                                     const std::vector<doc::Handle>& handles) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    for (const doc::Handle h : handles) {
        if (entity_locked(session, h)) continue;
        const doc::Entity* e = find_anywhere(*entry->model, h);
        const auto* insert = e == nullptr ? nullptr : doc::get_if<doc::Insert>(&e->kind);
        if (insert != nullptr && is_array(*insert)) session.message("The object is minserted.");
    }
    std::vector<doc::Handle> made;
    for (const doc::Handle h : handles) {
        if (entity_locked(session, h)) continue;
        const doc::Entity* found = find_anywhere(*entry->model, h);
        if (found == nullptr) continue;
        const doc::Entity source = *found;
        auto pieces = expand_entity_geometry(*entry->model, source);
        if (!pieces) continue;
        // The pieces stay in the space or block that held the object.
        const std::optional<Holder> holder = holder_of(*entry->model, h);
        if (!holder) continue;
        doc::Document& document = doc::make_mut(entry->model);
        remove_from_holder(document, *holder, h);
        const bool from_block = doc::holds_alternative<doc::Insert>(source.kind);
        for (doc::Entity& piece : *pieces) {
            if (!from_block) piece.common.xdata.clear();
            auto added = add_to_holder(document, *holder, std::move(piece.common), std::move(piece.kind));
            if (!added) return std::unexpected(added.error());
            made.push_back(*added);
        }
    }
    session.set_selection({});
    return made;
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto made = explode_insert(session, *handles);
    if (!made) return std::unexpected(made.error());
    return handles_answer(*made);
}

}  // namespace plandrix::engine::cmd::modify::explode
