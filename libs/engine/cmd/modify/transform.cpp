#include "engine/cmd/modify/transform.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "doc/document.hpp"
#include "engine/cmd/modify/answer.hpp"
#include "engine/cmd/modify/oops.hpp"
#include "doc/transform.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::transform {

namespace {

bool is_uniform(const geom::Affine2& m) {
    return m.a > 0.0 && std::abs(m.b) < 1e-12 * std::abs(m.a) && std::abs(m.c) < 1e-12 * std::abs(m.a) &&
           std::abs(m.a - m.d) <= 1e-12 * std::abs(m.a);
}

geom::Affine2 translation(doc::Vec2 d) { return {1.0, 0.0, 0.0, 1.0, d.x, d.y}; }

// "delta" when it holds a point, else "to" − "from".
std::expected<doc::Vec2, CommandError> delta_param(std::string_view command, const nlohmann::json& params) {
    if (const nlohmann::json* delta = param_value(params, "delta")) {
        if (const auto d = parse_point_value(*delta)) return *d;
    }
    auto from = required_point_param(command, params, "from");
    if (!from) return std::unexpected(from.error());
    auto to = required_point_param(command, params, "to");
    if (!to) return std::unexpected(to.error());
    return *to - *from;
}

}  // namespace

std::expected<std::vector<doc::Handle>, CommandError> scale_entities(Session& session,
                                                                     const std::vector<doc::Handle>& handles,
                                                                     doc::Vec3 base, double factor, bool copy) {
    const geom::Affine2 m{factor, 0.0, 0.0, factor, base.x - factor * base.x, base.y - factor * base.y};
    auto done = transform_entities(session, handles, m, copy);
    if (!done) return done;
    doc::Document& document = doc::make_mut(session.current_document()->model);
    for (const doc::Handle h : *done) {
        (void)document.entity_for_edit(h, [&](doc::Entity& e) { e.common.thickness *= factor; });
    }
    return done;
}

double elevation(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return 0.0;
    const doc::HeaderValue* v = entry->model->header.get("ELEVATION");
    if (v == nullptr) return 0.0;
    return finite_number(v->to_json()).value_or(0.0);
}

std::expected<std::size_t, CommandError> erase_unlocked(Session& session, const std::vector<doc::Handle>& handles) {
    if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
    std::vector<doc::Handle> unlocked;
    for (const doc::Handle h : handles) {
        if (!entity_locked(session, h)) unlocked.push_back(h);
    }
    auto erased = erase_entities(session, unlocked);
    if (!erased) return erased;
    session.set_selection({});
    return erased;
}

CommandError ole_transform_error() {
    return CommandError::plain(
        "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
        "non-uniform scale, alignment) are not supported.");
}

std::expected<std::vector<doc::Handle>, CommandError> transform_entities(Session& session,
                                                                         const std::vector<doc::Handle>& handles,
                                                                         const geom::Affine2& m, bool copy) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    if (!is_uniform(m)) {
        for (const doc::Handle h : handles) {
            const doc::Entity* e = entry->model->entity(h);
            if (e == nullptr || (!copy && entity_locked(session, h))) continue;
            const auto* unknown = doc::get_if<doc::Unknown>(&e->kind);
            if (unknown != nullptr && unknown->is_ole2frame()) return std::unexpected(ole_transform_error());
        }
    }
    std::vector<doc::Handle> out;
    for (const doc::Handle h : handles) {
        const std::optional<doc::Space> space = entry->model->space_of(h);
        if (!space) continue;
        if (copy) {
            doc::Entity clone = *entry->model->entity(h);
            doc::transform(clone.kind, m);
            doc::Document& document = doc::make_mut(entry->model);
            auto added = document.add_entity(*space, std::move(clone.common), std::move(clone.kind));
            if (!added) return std::unexpected(CommandError::from_error(added.error()));
            out.push_back(*added);
            continue;
        }
        if (entity_locked(session, h)) continue;
        doc::Document& document = doc::make_mut(entry->model);
        if (auto done = document.entity_for_edit(h, [&](doc::Entity& e) { doc::transform(e.kind, m); }); !done)
            return std::unexpected(CommandError::from_error(done.error()));
        out.push_back(h);
    }
    return out;
}

std::expected<doc::Handle, CommandError> close_arc(Session& session, const std::vector<doc::Handle>& handles) {
    std::vector<doc::Handle> distinct;
    for (const doc::Handle h : handles) {
        if (std::ranges::find(distinct, h) == distinct.end()) distinct.push_back(h);
    }
    const CommandError refused = CommandError::plain("Close works on a single arc or elliptical arc.");
    if (distinct.size() != 1) return std::unexpected(refused);
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Handle h = distinct.front();
    const doc::Entity* e = find_anywhere(*entry->model, h);
    if (e == nullptr) return std::unexpected(refused);
    std::optional<doc::EntityKind> whole;
    if (const auto* arc = doc::get_if<doc::Arc>(&e->kind)) {
        whole = doc::Circle{arc->center, arc->radius};
    } else if (const auto* ell = doc::get_if<doc::Ellipse>(&e->kind)) {
        const double span = ell->end - ell->start;
        double r = std::isfinite(span) ? std::fmod(span, 6.283185307179586) : -1.0;
        if (r < 0.0 && std::isfinite(span)) r += 6.283185307179586;
        if (std::isfinite(span) && r > 1e-9 && std::abs(r - 6.283185307179586) >= 1e-9) {
            doc::Ellipse full = *ell;
            full.center.z = 0.0;
            full.major.z = 0.0;
            full.start = 0.0;
            full.end = 6.283185307179586;
            whole = std::move(full);
        }
    }
    if (!whole) return std::unexpected(refused);
    if (entity_locked(session, h)) return std::unexpected(CommandError::plain("An object is on a locked layer."));
    doc::Document& document = doc::make_mut(entry->model);
    if (auto done = document.entity_for_edit(h, [&](doc::Entity& en) { en.kind = std::move(*whole); }); !done)
        return std::unexpected(CommandError::from_error(done.error()));
    session.set_selection({});
    return h;
}

std::expected<nlohmann::json, CommandError> run_erase(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto erased = erase_unlocked(session, *handles);
    if (!erased) return std::unexpected(erased.error());
    return nlohmann::json{{"erased", *erased}};
}

std::expected<nlohmann::json, CommandError> run_move(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto delta = delta_param("move", params);
    if (!delta) return std::unexpected(delta.error());
    auto moved = transform_entities(session, *handles, translation(*delta), false);
    if (!moved) return std::unexpected(moved.error());
    return nlohmann::json{{"moved", moved->size()}};
}

std::expected<nlohmann::json, CommandError> run_copy(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto delta = delta_param("copy", params);
    if (!delta) return std::unexpected(delta.error());
    std::uint64_t count = 1;
    if (const nlohmann::json* c = param_value(params, "count")) {
        if (!c->is_number_integer() || c->get<std::int64_t>() < 1 || c->get<std::int64_t>() > 10000)
            return std::unexpected(
                CommandError::invalid_params("copy", "`count` must be an integer from 1 to 10000"));
        count = c->get<std::uint64_t>();
    }
    std::vector<doc::Handle> all;
    for (std::uint64_t i = 1; i <= count; ++i) {
        // Each repetition is placed from the sources, so errors never add up.
        auto made = transform_entities(session, *handles, translation(*delta * static_cast<double>(i)), true);
        if (!made) return std::unexpected(made.error());
        all.insert(all.end(), made->begin(), made->end());
    }
    return handles_answer(all);
}

std::expected<nlohmann::json, CommandError> run_rotate(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto base = required_point_param("rotate", params, "base");
    if (!base) return std::unexpected(base.error());
    auto angle = required_f64_param("rotate", params, "angle");
    if (!angle) return std::unexpected(angle.error());
    const bool copy = bool_param(params, "copy", false);
    auto done = transform_entities(session, *handles, geom::rotation_about(*base, *angle * 0.017453292519943295), copy);
    if (!done) return std::unexpected(done.error());
    return handles_answer(*done);
}

std::expected<nlohmann::json, CommandError> run_scale(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto base = required_point_param("scale", params, "base");
    if (!base) return std::unexpected(base.error());
    auto factor = required_f64_param("scale", params, "factor");
    if (!factor) return std::unexpected(factor.error());
    if (!(*factor > 0.0)) return std::unexpected(CommandError::invalid_params("scale", "factor must be positive"));
    double z = elevation(session);
    if (const nlohmann::json* b = param_value(params, "base"); b != nullptr && b->is_array() && b->size() > 2) {
        if (!(*b)[2].is_number()) return std::unexpected(CommandError::invalid_params("scale", "`base` Z must be a number"));
        z = (*b)[2].get<double>();
    }
    auto done = scale_entities(session, *handles, {base->x, base->y, z}, *factor, bool_param(params, "copy", false));
    if (!done) return std::unexpected(done.error());
    return handles_answer(*done);
}

std::expected<nlohmann::json, CommandError> run_mirror(Session& session, const nlohmann::json& params) {
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    auto p1 = required_point_param("mirror", params, "p1");
    if (!p1) return std::unexpected(p1.error());
    auto p2 = required_point_param("mirror", params, "p2");
    if (!p2) return std::unexpected(p2.error());
    if ((*p2 - *p1).length() <= 1e-9)
        return std::unexpected(CommandError::invalid_params("mirror", "mirror line points coincide"));
    const bool erase = bool_param(params, "erase", false);
    auto done = transform_entities(session, *handles, geom::mirror_about_line(*p1, *p2), !erase);
    if (!done) return std::unexpected(done.error());
    return handles_answer(*done);
}

}  // namespace plandrix::engine::cmd::modify::transform
