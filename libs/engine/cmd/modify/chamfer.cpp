#include "engine/cmd/modify/chamfer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "doc/document.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/fillet_pline.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"
#include "geom/intersect.hpp"

namespace plandrix::engine::cmd::modify::fillet {

namespace {

constexpr const char* kLinesOnly =
    "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
    "splines.";

doc::Vec2 unit(doc::Vec2 v) {
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : doc::Vec2{0, 0};
}

const doc::Line* line_of(const doc::Entity* e) { return e == nullptr ? nullptr : doc::get_if<doc::Line>(&e->kind); }

std::expected<void, CommandError> write_kind(doc::Document& document, doc::Handle h, const doc::EntityKind& kind) {
    if (auto done = document.entity_for_edit(h, [&](doc::Entity& e) { e.kind = kind; }); !done)
        return std::unexpected(CommandError::plain(std::string(done.error().message())));
    return {};
}

// Two lines: fillet or chamfer by closed formulas. Each line runs from its
// kept end to its new end afterwards.
std::expected<std::optional<doc::Handle>, CommandError> line_pair_corner(Session& session, doc::Handle h1,
                                                                         doc::Vec2 p1, doc::Handle h2, doc::Vec2 p2,
                                                                         const doc::Line& l1, const doc::Line& l2,
                                                                         double radius, const CornerMode& mode,
                                                                         const doc::Common& common) {
    const auto hit = geom::line_line_intersection(l1.a.xy(), l1.b.xy(), l2.a.xy(), l2.b.xy());
    if (!hit) return std::unexpected(CommandError::plain("Lines are parallel."));
    const doc::Vec2 corner = hit->point;
    const auto kept_end = [&](const doc::Line& l, doc::Vec2 pick) {
        const doc::Vec2 w = pick - corner;
        return (l.a.xy() - corner).dot(w) >= (l.b.xy() - corner).dot(w) ? l.a.xy() : l.b.xy();
    };
    const doc::Vec2 k1 = kept_end(l1, p1);
    const doc::Vec2 k2 = kept_end(l2, p2);
    const doc::Vec2 u1 = unit(k1 - corner);
    const doc::Vec2 u2 = unit(k2 - corner);
    doc::Vec2 c1 = corner;
    doc::Vec2 c2 = corner;
    std::optional<doc::EntityKind> made;
    if (!mode.is_fillet()) {
        auto d = chamfer_distances(mode, u1, u2);
        if (!d) return std::unexpected(d.error());
        c1 = corner + u1 * d->first;
        c2 = corner + u2 * d->second;
        if ((c1 - c2).length() > 1e-12) made = doc::Line{{c1.x, c1.y, 0}, {c2.x, c2.y, 0}};
    } else if (radius > 1e-12) {
        const double half = std::acos(std::clamp(u1.dot(u2), -1.0, 1.0)) / 2.0;
        if (std::abs(std::sin(half)) < 1e-12) return std::unexpected(CommandError::plain("Lines are parallel."));
        const double t = radius / std::tan(half);
        c1 = corner + u1 * t;
        c2 = corner + u2 * t;
        const doc::Vec2 centre = corner + unit(u1 + u2) * (radius / std::sin(half));
        const double a1 = norm_angle(std::atan2(c1.y - centre.y, c1.x - centre.x));
        const double a2 = norm_angle(std::atan2(c2.y - centre.y, c2.x - centre.x));
        const double delta = norm_angle(a2 - a1);
        const bool forward = delta > 1e-9 && delta <= std::numbers::pi;
        made = doc::Arc{{centre.x, centre.y, 0}, std::abs(radius), forward ? a1 : a2, forward ? a2 : a1};
    }
    DocumentEntry* entry = session.current_document();
    doc::Document& document = doc::make_mut(entry->model);
    if (auto w = write_kind(document, h1, doc::Line{{k1.x, k1.y, 0}, {c1.x, c1.y, 0}}); !w)
        return std::unexpected(w.error());
    if (auto w = write_kind(document, h2, doc::Line{{k2.x, k2.y, 0}, {c2.x, c2.y, 0}}); !w)
        return std::unexpected(w.error());
    if (!made) return std::optional<doc::Handle>{};
    // The new object joins the first line where it is held.
    return add_beside(session, document, h1, common, std::move(*made));
}

std::optional<double> text_number(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> header_real(const Session& session, std::string_view name) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::nullopt;
    const doc::HeaderValue* v = entry->model->header.get(name);
    if (v == nullptr) return std::nullopt;
    std::optional<double> out;
    if (const auto* i = std::get_if<doc::HeaderValue::Int>(&v->value)) {
        out = static_cast<double>(i->value);
    } else if (const auto* r = std::get_if<doc::HeaderValue::Real>(&v->value)) {
        out = r->value;
    } else if (const auto* t = std::get_if<doc::HeaderValue::Text>(&v->value)) {
        out = text_number(t->value);
    }
    if (out && !std::isfinite(*out)) return std::nullopt;
    return out;
}

double header_number(const Session& session, std::string_view name) { return header_real(session, name).value_or(0.0); }

std::expected<std::pair<double, double>, CommandError> chamfer_distances(const CornerMode& mode, doc::Vec2 u1,
                                                                         doc::Vec2 u2) {
    if (mode.kind != CornerMode::Kind::LengthAngle) return std::pair{mode.first, mode.second};
    const auto misfit = [] { return std::unexpected(CommandError::plain("The chamfer angle does not fit this corner.")); };
    const double length = mode.first;
    const double angle = mode.second;
    const double theta = std::acos(std::clamp(u1.dot(u2), -1.0, 1.0));
    const double s = angle + theta;
    if (s >= 3.141592652589793 || std::abs(std::sin(s)) < 1e-12) return misfit();
    const double d2 = length * std::sin(angle) / std::sin(s);
    if (!std::isfinite(d2) || d2 < 0.0) return misfit();
    return std::pair{length, d2};
}

doc::Vec2 chamfer_direction(doc::Vec2 corner, doc::Vec2 start, doc::Vec2 end, doc::Vec2 pick) {
    const doc::Vec2 w = pick - corner;
    const doc::Vec2 far = (start - corner).dot(w) >= (end - corner).dot(w) ? start : end;
    return unit(far - corner);
}

std::expected<std::optional<doc::Handle>, CommandError> fillet_chamfer_objects(Session& session, doc::Handle h1,
                                                                               doc::Vec2 p1, doc::Handle h2,
                                                                               doc::Vec2 p2, double radius,
                                                                               const CornerMode& mode, bool trim) {
    auto poly = polyline_segment_corner(session, h1, p1, h2, p2, radius, mode, trim);
    if (!poly) return std::unexpected(poly.error());
    if (poly->handled) return poly->handle;
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Entity* e1 = find_anywhere(*entry->model, h1);
    const doc::Entity* e2 = find_anywhere(*entry->model, h2);
    const std::optional<doc::Entity> before1 = e1 == nullptr ? std::nullopt : std::optional{*e1};
    const std::optional<doc::Entity> before2 = e2 == nullptr ? std::nullopt : std::optional{*e2};
    if (!mode.is_fillet()) {
        const doc::Line* l1 = line_of(e1);
        const doc::Line* l2 = line_of(e2);
        if (l1 == nullptr || l2 == nullptr) return std::unexpected(CommandError::plain(kLinesOnly));
        const auto hit = geom::line_line_intersection(l1->a.xy(), l1->b.xy(), l2->a.xy(), l2->b.xy());
        if (!hit) return std::unexpected(CommandError::plain("Lines are parallel."));
        const doc::Vec2 u1 = chamfer_direction(hit->point, l1->a.xy(), l1->b.xy(), p1);
        const doc::Vec2 u2 = chamfer_direction(hit->point, l2->a.xy(), l2->b.xy(), p2);
        if (auto d = chamfer_distances(mode, u1, u2); !d) return std::unexpected(d.error());
    }
    if (entity_locked(session, h1) || entity_locked(session, h2))
        return std::unexpected(CommandError::plain("The object is on a locked layer."));
    if (!before1 || !before2) return std::unexpected(CommandError::plain("no such object"));
    std::expected<std::optional<doc::Handle>, CommandError> made;
    const doc::Line* l1 = line_of(&*before1);
    const doc::Line* l2 = line_of(&*before2);
    if (l1 != nullptr && l2 != nullptr) {
        made = line_pair_corner(session, h1, p1, h2, p2, *l1, *l2, radius, mode, before1->common);
    } else if (mode.is_fillet()) {
        made = fillet_objects(session, h1, p1, h2, p2, radius);
    } else {
        return std::unexpected(CommandError::plain(kLinesOnly));
    }
    if (!made || trim) return made;
    // Without trimming only the new object stays: both objects go back.
    doc::Document& document = doc::make_mut(session.current_document()->model);
    for (const auto* before : {&before1, &before2}) {
        if (auto w = write_kind(document, (*before)->handle, (*before)->kind); !w) return std::unexpected(w.error());
    }
    return made;
}

std::expected<std::size_t, CommandError> chamfer_polyline(Session& session, doc::Handle handle,
                                                          const CornerMode& mode) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Entity* found = find_anywhere(*entry->model, handle);
    if (found == nullptr) return std::unexpected(CommandError::plain("no such object"));
    if (entity_locked(session, handle)) return std::unexpected(CommandError::plain("The object is on a locked layer."));
    const auto* pl = doc::get_if<doc::LwPolyline>(&found->kind);
    if (pl == nullptr) return std::unexpected(CommandError::plain("Select a 2D polyline."));
    const std::size_t n = pl->vertices.size();
    if (n < 3) return 0;
    const auto& v = pl->vertices;
    std::vector<double> d1(n, 0.0);
    std::vector<double> d2(n, 0.0);
    std::vector<doc::Vec2> up(n);
    std::vector<doc::Vec2> un(n);
    const std::size_t first = pl->closed ? 0 : 1;
    const std::size_t last = pl->closed ? n : n - 1;
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t prev = (i + n - 1) % n;
        const std::size_t next = (i + 1) % n;
        if (std::abs(v[prev].bulge) > 1e-12 || std::abs(v[i].bulge) > 1e-12) continue;
        up[i] = unit(v[prev].p - v[i].p);
        un[i] = unit(v[next].p - v[i].p);
        const auto zero = [](doc::Vec2 w) { return w.x == 0.0 && w.y == 0.0; };
        if (zero(up[i]) || zero(un[i]) || up[i].dot(un[i]) < -0.999999999) continue;
        // A corner the bevel does not fit stays sharp.
        if (const auto d = chamfer_distances(mode, up[i], un[i])) std::tie(d1[i], d2[i]) = *d;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        if (d2[k] + d1[next] > (v[next].p - v[k].p).length() + 1e-9) {
            d1[k] = d2[k] = 0.0;
            d1[next] = d2[next] = 0.0;
        }
    }
    doc::LwPolyline out = *pl;
    out.vertices.clear();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (d1[i] > 1e-12 || d2[i] > 1e-12) {
            out.vertices.push_back({v[i].p + up[i] * d1[i], 0.0, v[i].start_width, v[i].end_width});
            out.vertices.push_back({v[i].p + un[i] * d2[i], 0.0, v[i].start_width, v[i].end_width});
            ++count;
        } else {
            out.vertices.push_back(v[i]);
        }
    }
    if (auto w = write_kind(doc::make_mut(entry->model), handle, out); !w) return std::unexpected(w.error());
    return count;
}

std::expected<nlohmann::json, CommandError> run_chamfer(Session& session, const nlohmann::json& params) {
    const auto invalid = [](std::string message) {
        return std::unexpected(CommandError::invalid_params("chamfer", std::move(message)));
    };
    const auto number = [&](std::string_view key) -> const nlohmann::json* {
        const nlohmann::json* v = param_value(params, key);
        return v != nullptr && v->is_number() ? v : nullptr;
    };
    const auto finite = [](const nlohmann::json* v) { return v == nullptr ? std::nullopt : finite_number(*v); };
    const nlohmann::json* length = number("length");
    const nlohmann::json* angle = number("angle");
    CornerMode mode;
    if ((length == nullptr) != (angle == nullptr))
        return invalid("`length` (>= 0) and `angle` (degrees, 0 to 180) go together");
    if (length != nullptr) {
        const auto l = finite(length);
        const auto a = finite(angle);
        if (!l || *l < 0.0 || !a || *a < 0.0 || *a >= 180.0)
            return invalid("`length` (>= 0) and `angle` (degrees, 0 to 180) go together");
        mode = CornerMode::length_angle(*l, *a * std::numbers::pi / 180.0);
    } else {
        auto d1 = finite(number("d1"));
        if (!d1) {
            if (session.current_document() == nullptr) return std::unexpected(CommandError::no_document());
            d1 = header_number(session, "CHAMFERA");
        }
        const double d2 = finite(number("d2")).value_or(*d1);
        if (*d1 < 0.0 || d2 < 0.0) return invalid("`d1` and `d2` must be >= 0");
        mode = CornerMode::distances(*d1, d2);
    }
    if (!params.is_object() || params.empty()) return invalid("`h1` is required");
    if (const nlohmann::json* poly = param_value(params, "polyline"); poly != nullptr && *poly == true) {
        auto handle = handle_value(params, "handle");
        if (!handle) handle = handle_value(params, "h1");
        if (!handle) return invalid("`handle` (polyline) is required");
        auto count = chamfer_polyline(session, *handle, mode);
        if (!count) return std::unexpected(count.error());
        return nlohmann::json{{"chamfered", *count}};
    }
    const auto h1 = handle_value(params, "h1");
    if (!h1) return invalid("`h1` is required");
    const auto h2 = handle_value(params, "h2");
    if (!h2) return invalid("`h2` is required");
    const doc::Vec2 p1 = point_param(params, "p1").value_or(doc::Vec2{0, 0});
    const doc::Vec2 p2 = point_param(params, "p2").value_or(doc::Vec2{0, 0});
    auto made = fillet_chamfer_objects(session, *h1, p1, *h2, p2, 0.0, mode, trim_param(params));
    if (!made) return std::unexpected(made.error());
    if (!*made) return nlohmann::json{{"line", nullptr}};
    return nlohmann::json{{"line", (*made)->to_hex()}};
}

}  // namespace plandrix::engine::cmd::modify::fillet
