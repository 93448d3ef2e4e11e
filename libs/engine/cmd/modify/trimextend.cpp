#include "engine/cmd/modify/trimextend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "doc/document.hpp"
#include "doc/text.hpp"
#include "engine/cmd/modify/answer.hpp"
#include "engine/cmd/modify/extend.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/outline.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::trimextend {

namespace {

const doc::Document* current_model(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    return entry == nullptr ? nullptr : entry->model.get();
}

// (W + H) / 2000 of the box of the finite points, never below 1e-9 / 2000.
double selection_tol(const std::vector<doc::Vec2>& points) {
    geom::Extents box;
    for (const doc::Vec2 p : points) box.add(p);
    return area_tolerance(box);
}

// The crossing of a→b with c→d, taken on a→b; parallel pairs never cross.
std::optional<doc::Vec2> crossing(doc::Vec2 a, doc::Vec2 b, doc::Vec2 c, doc::Vec2 d) {
    const doc::Vec2 r = b - a;
    const doc::Vec2 s = d - c;
    const double den = r.cross(s);
    if (std::abs(den) < 1e-14 * std::max(r.length() * s.length(), 1e-300)) return std::nullopt;
    const double t = (c - a).cross(s) / den;
    const double u = (c - a).cross(r) / den;
    if (t < -1e-9 || t > 1.000000001 || u < -1e-9 || u > 1.000000001) return std::nullopt;
    return a + r * t;
}

std::string lower_trimmed(std::string_view text) {
    std::string out(doc::text::trim(text));
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

std::expected<std::vector<doc::Handle>, CommandError> apply_at_pick(Session& session, doc::Handle handle,
                                                                    doc::Vec2 pick, bool extend, const EdgeSet& edges,
                                                                    bool quick, const modify::EdgeSnapshot* snapshot) {
    if (extend) {
        if (auto grown = modify::extend_object(session, handle, pick, edges); !grown)
            return std::unexpected(grown.error());
        return std::vector<doc::Handle>{handle};
    }
    auto trimmed = modify::trim_object(session, handle, pick, edges, snapshot);
    if (trimmed || !quick) return trimmed;
    if (trimmed.error().message().find("intersect") == std::string::npos) return trimmed;
    // Quick mode: an object with nothing to cut against goes altogether.
    return modify::replace_with_pieces(session, handle, {});
}

std::expected<std::size_t, CommandError> apply_picks(Session& session, const std::vector<PickList>& lists, bool extend,
                                                     const EdgeSet& edges, bool quick, double tol) {
    std::size_t count = 0;
    std::optional<CommandError> failure;
    // Trims only shrink objects, so the space is searched once for the run.
    const std::optional<modify::EdgeSnapshot> snapshot =
        extend ? std::nullopt : modify::snapshot_edges(session, edges);
    for (const PickList& list : lists) {
        std::vector<doc::Handle> pieces{list.handle};
        for (const doc::Vec2 pick : list.picks) {
            const doc::Document* model = current_model(session);
            if (model == nullptr) return std::unexpected(CommandError::no_document());
            std::optional<std::size_t> chosen;
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const doc::Entity* e = find_anywhere(*model, pieces[i]);
                if (e == nullptr) continue;
                const double d = pick_distance(*model, *e, pick.x, pick.y, tol);
                if (!(d <= 3.0 * tol)) continue;
                if (!chosen || d < best) {
                    chosen = i;
                    best = d;
                }
            }
            if (!chosen) continue;
            const doc::Handle target = pieces[*chosen];
            auto applied = apply_at_pick(session, target, pick, extend, edges, quick, snapshot ? &*snapshot : nullptr);
            if (applied) {
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(*chosen));
                pieces.insert(pieces.end(), applied->begin(), applied->end());
                ++count;
            } else {
                failure = applied.error();
            }
            if (extend) break;  // an object grows at most once
        }
    }
    if (count > 0) return count;
    if (!failure) return std::unexpected(CommandError::plain("No objects found."));
    return std::unexpected(*failure);
}

std::expected<std::size_t, CommandError> fence_picks(Session& session, const std::vector<doc::Vec2>& fence,
                                                     bool extend, const EdgeSet& edges, bool quick) {
    const doc::Document* model = current_model(session);
    if (model == nullptr) return std::unexpected(CommandError::no_document());
    const double tol = selection_tol(fence);
    std::vector<PickList> lists;
    for (const doc::Handle h : objects_crossing_fence(*model, session.target_space(), fence)) {
        const doc::Entity* e = find_anywhere(*model, h);
        if (e == nullptr) continue;
        const Outline outline = entity_outline(*model, *e, tol);
        PickList list{h, {}};
        for (std::size_t k = 0; k + 1 < fence.size(); ++k) {
            const doc::Vec2 a = fence[k];
            const doc::Vec2 b = fence[k + 1];
            std::vector<doc::Vec2> found;
            for (const OutlinePath& path : outline) {
                for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                    const auto p = crossing(a, b, path[i], path[i + 1]);
                    if (!p) continue;
                    const bool near_earlier = std::ranges::any_of(
                        list.picks, [&](doc::Vec2 q) { return (q - *p).length() <= tol; });
                    if (!near_earlier) found.push_back(*p);
                }
            }
            std::ranges::stable_sort(found, {}, [&](doc::Vec2 p) { return (p - a).length(); });
            std::optional<doc::Vec2> last;
            for (const doc::Vec2 p : found) {
                if (last && (p - *last).length() <= tol) continue;
                list.picks.push_back(p);
                last = p;
            }
        }
        lists.push_back(std::move(list));
    }
    return apply_picks(session, lists, extend, edges, quick, tol);
}

std::expected<std::size_t, CommandError> crossing_picks(Session& session, doc::Vec2 first, doc::Vec2 second,
                                                        bool extend, const EdgeSet& edges, bool quick) {
    const doc::Document* model = current_model(session);
    if (model == nullptr) return std::unexpected(CommandError::no_document());
    const auto pick_coord = [](double a, double b) { return std::isnan(a) ? b : a; };
    const doc::Vec2 c1{pick_coord(first.x, second.x), pick_coord(first.y, second.y)};
    const doc::Vec2 c2{pick_coord(second.x, first.x), pick_coord(second.y, first.y)};
    geom::Extents rect;
    rect.min = {std::min(c1.x, c2.x), std::min(c1.y, c2.y)};
    rect.max = {std::max(c1.x, c2.x), std::max(c1.y, c2.y)};
    const double tol = selection_tol({first, second});
    const doc::Vec2 lo = rect.min;
    const doc::Vec2 hi = rect.max;
    const doc::Vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const auto inside = [&](doc::Vec2 p) {
        return p.x >= lo.x - tol && p.x <= hi.x + tol && p.y >= lo.y - tol && p.y <= hi.y + tol;
    };
    std::vector<PickList> lists;
    for (const doc::Handle h : entities_in_rect(*model, session.target_space(), rect, true)) {
        const doc::Entity* e = find_anywhere(*model, h);
        if (e == nullptr) continue;
        std::optional<doc::Vec2> best;
        double best_d = std::numeric_limits<double>::infinity();
        const auto consider = [&](doc::Vec2 p) {
            if (!inside(p)) return;
            const double d = (p - first).length();
            if (!best || d < best_d) {
                best = p;
                best_d = d;
            }
        };
        for (const OutlinePath& path : entity_outline(*model, *e, tol)) {
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                const doc::Vec2 q = path[i];
                const doc::Vec2 r = path[i + 1];
                consider(q);
                consider(r);
                const doc::Vec2 d = r - q;
                const double l2 = d.dot(d);
                const double t = l2 <= 1e-18 ? 0.0 : std::clamp((first - q).dot(d) / l2, 0.0, 1.0);
                consider(q + d * t);
                for (int side = 0; side < 4; ++side) {
                    // The crossing is taken on the rectangle's edge.
                    if (const auto p = crossing(corners[side], corners[(side + 1) % 4], q, r)) consider(*p);
                }
            }
        }
        if (best) lists.push_back({h, {*best}});
    }
    return apply_picks(session, lists, extend, edges, quick, tol);
}

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params, bool extend) {
    const std::string name = extend ? "extend" : "trim";
    const auto invalid = [&](std::string message) {
        return std::unexpected(CommandError::invalid_params(name, std::move(message)));
    };
    std::optional<std::vector<doc::Handle>> edge_list;
    bool edge_mode = false;
    bool quick = false;
    if (params.is_object()) {
        if (const nlohmann::json* edges = param_value(params, "edges"); edges != nullptr && edges->is_array()) {
            edge_list.emplace();
            for (const nlohmann::json& item : *edges) {
                const auto value = item.is_string() ? doc::Handle::parse_hex(item.get_ref<const std::string&>())
                                                    : std::nullopt;
                // An unreadable edge would silently change what gets cut (and
                // in quick mode erase the object), so it is refused.
                if (!value) return invalid("`edges` must hold hexadecimal handle texts");
                edge_list->push_back(doc::Handle{*value});
            }
        }
        if (const nlohmann::json* mode = param_value(params, "edgeMode"); mode != nullptr && !mode->is_null()) {
            if (mode->is_boolean()) {
                edge_mode = mode->get<bool>();
            } else {
                std::string text = mode->is_string() ? lower_trimmed(mode->get_ref<const std::string&>()) : "?";
                std::erase_if(text, [](char ch) { return ch == ' ' || ch == '-' || ch == '_'; });
                if (text == "none" || text == "noextend") {
                    edge_mode = false;
                } else if (text == "extend") {
                    edge_mode = true;
                } else {
                    return invalid("`edgeMode` must be \"extend\" or \"none\"");
                }
            }
        }
        if (const nlohmann::json* mode = param_value(params, "mode"); mode != nullptr && !mode->is_null()) {
            const std::string text = mode->is_string() ? lower_trimmed(mode->get_ref<const std::string&>()) : "?";
            if (text == "quick") {
                quick = true;
            } else if (text != "standard") {
                return invalid("`mode` must be \"quick\" or \"standard\"");
            }
        }
    }
    EdgeSet edges;
    if (edge_list) edges.handles = std::span<const doc::Handle>(*edge_list);
    edges.extend = edge_mode;
    const char* counted = extend ? "extended" : "trimmed";
    if (const nlohmann::json* fence = param_value(params, "fence"); fence != nullptr && !fence->is_null()) {
        const auto points = points_param_by_key(params, "fence");
        if (!points || points->size() < 2 || points->size() > 10000)
            return invalid("`fence` needs two or more points [[x,y], ...]");
        auto n = fence_picks(session, *points, extend, edges, quick);
        if (!n) return std::unexpected(n.error());
        return nlohmann::json{{counted, *n}};
    }
    if (const nlohmann::json* box = param_value(params, "crossing"); box != nullptr && !box->is_null()) {
        const auto points = points_param_by_key(params, "crossing");
        if (!points || points->size() != 2) return invalid("`crossing` needs two corners [[x,y], [x,y]]");
        auto n = crossing_picks(session, (*points)[0], (*points)[1], extend, edges, quick);
        if (!n) return std::unexpected(n.error());
        return nlohmann::json{{counted, *n}};
    }
    auto handles = handles_param(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return invalid("`handle` is required");
    const nlohmann::json* pick_value = param_value(params, "pick");
    const auto pick = pick_value != nullptr ? parse_point_value(*pick_value) : std::nullopt;
    if (!pick) return invalid("`pick` ([x, y]) is required");
    auto result = apply_at_pick(session, handles->front(), *pick, extend, edges, quick);
    if (!result) return std::unexpected(result.error());
    if (extend) return nlohmann::json(nullptr);
    return modify::handles_answer(*result);
}

std::expected<nlohmann::json, CommandError> run_trim(Session& session, const nlohmann::json& params) {
    return run(session, params, false);
}

std::expected<nlohmann::json, CommandError> run_extend(Session& session, const nlohmann::json& params) {
    return run(session, params, true);
}

}  // namespace plandrix::engine::cmd::trimextend
