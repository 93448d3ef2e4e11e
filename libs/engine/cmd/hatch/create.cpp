#include "engine/cmd/hatch/create.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "doc/hatch_patterns.hpp"
#include "doc/text.hpp"
#include "engine/cmd/hatch/boundary.hpp"
#include "engine/cmd/hatch/loops.hpp"
#include "engine/cmd/hatch/origin.hpp"
#include "engine/cmd/hatch/patfile.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

constexpr double kSamePoint = 1e-6;
constexpr double kSameBulge = 1e-6;

bool same_vertex(const doc::PolyVertex& a, const doc::PolyVertex& b, double b_bulge) {
    return (a.p - b.p).length() <= kSamePoint && std::abs(a.bulge - b_bulge) < kSameBulge;
}

// Vertex j of `a` against vertex (j + k) mod n of `b`.
bool same_forward(const std::vector<doc::PolyVertex>& a, const std::vector<doc::PolyVertex>& b, std::size_t k) {
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < n; ++j) {
        const doc::PolyVertex& w = b[(j + k) % n];
        if (!same_vertex(a[j], w, w.bulge)) return false;
    }
    return true;
}

// Vertex j of `a` against vertex (n + k − j) mod n of `b`, whose span back
// to its predecessor is the same arc run the other way.
bool same_backward(const std::vector<doc::PolyVertex>& a, const std::vector<doc::PolyVertex>& b, std::size_t k) {
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t m = (n + k - j) % n;
        if (!same_vertex(a[j], b[m], -b[(m + n - 1) % n].bulge)) return false;
    }
    return true;
}

bool same_set(const LoopSet& a, const LoopSet& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_loop(a[i], b[i])) return false;
    return true;
}

// The space new entities went into: model space inside an active floating
// viewport, else the current space.
std::expected<void, CommandError> send_to_back(Session& session, doc::Handle h) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Space space = session.target_space();
    doc::Document& document = doc::make_mut(entry->model);
    if (doc::Store* store = document.store(space)) store->send_to_back(h);
    return {};
}

std::expected<void, CommandError> check_words(std::string_view command, const nlohmann::json& params, bool gradient) {
    if (!params.is_object()) return {};
    if (const std::optional<std::string_view> style = str_param(params, "style"); style && !parse_island_style(*style))
        return std::unexpected(
            CommandError::invalid_params(std::string(command), "`style` is \"normal\", \"outer\" or \"ignore\""));
    if (const std::optional<std::string_view> mode = str_param(params, "originMode");
        mode && !parse_hatch_origin_mode(*mode))
        return std::unexpected(CommandError::invalid_params(std::string(command), "unknown `originMode`"));
    if (gradient) {
        if (const std::optional<std::string_view> name = str_param(params, "name"); name && !parse_gradient_name(*name))
            return std::unexpected(CommandError::invalid_params(
                std::string(command),
                fmt::format("unknown gradient `name`; use one of {}", fmt::join(kGradientNames, ", "))));
    }
    return {};
}

// The internal points: none when `points` is absent or null. A value that is
// not a list of points is refused rather than read as "no points", which
// would hatch whatever happens to be selected.
std::expected<std::vector<doc::Vec2>, CommandError> internal_points(std::string_view command,
                                                                    const nlohmann::json& params) {
    const nlohmann::json* value = param_value(params, "points");
    if (value == nullptr || value->is_null()) return std::vector<doc::Vec2>{};
    std::optional<std::vector<doc::Vec2>> points = points_param_by_key(params, "points");
    if (!points)
        return std::unexpected(CommandError::invalid_params(std::string(command), "`points` [[x,y],...] must hold points"));
    return std::move(*points);
}

bool present(const nlohmann::json& params, std::string_view key) {
    const nlohmann::json* v = param_value(params, key);
    return v != nullptr && !v->is_null();
}

bool known_pattern(const std::string& name) {
    return doc::builtin_hatch_pattern(name).has_value() || hatch_pattern_by_name(name).has_value();
}

}  // namespace

bool same_loop(const doc::HatchLoop& a, const doc::HatchLoop& b) {
    const std::vector<doc::PolyVertex>& va = a.vertices;
    const std::vector<doc::PolyVertex>& vb = b.vertices;
    if (va.size() != vb.size()) return false;
    const std::size_t n = va.size();
    if (n == 0) return true;
    // Only the shifts that put a's first point on one of b's can match.
    for (std::size_t k = 0; k < n; ++k) {
        if ((va[0].p - vb[k].p).length() > kSamePoint) continue;
        if (same_forward(va, vb, k) || same_backward(va, vb, k)) return true;
    }
    return false;
}

std::vector<doc::HatchLoop> merge_duplicate_loops(std::span<const doc::HatchLoop> loops) {
    std::vector<doc::HatchLoop> kept;
    for (const doc::HatchLoop& loop : loops) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const doc::HatchLoop& k) { return same_loop(k, loop); });
        if (same == kept.end()) {
            kept.push_back(loop);
            continue;
        }
        for (const doc::Handle h : loop.sources)
            if (std::find(same->sources.begin(), same->sources.end(), h) == same->sources.end())
                same->sources.push_back(h);
        same->outer = same->outer || loop.outer;
    }
    return kept;
}

doc::Hatch build_hatch_kind(const HatchSettings& settings, std::span<const doc::HatchLoop> loops) {
    doc::Hatch h;
    h.pattern = settings.gradient ? std::string("SOLID") : settings.pattern;
    // Pattern names are found ignoring case, so "solid" is the solid fill too.
    h.solid = settings.gradient.has_value() || doc::text::iequals(h.pattern, "SOLID");
    h.loops.assign(loops.begin(), loops.end());
    if (!settings.associative)
        for (doc::HatchLoop& loop : h.loops) loop.sources.clear();
    h.scale = settings.scale;
    h.angle = settings.angle;
    h.associative = settings.associative;
    h.style = settings.island_style;
    h.elevation = 0.0;
    if (const std::optional<GradientSettings>& g = settings.gradient)
        h.gradient = doc::Gradient{g->name, g->color1, g->color2, g->angle, g->centered};
    h.origin = hatch_origin_point(settings.origin_mode, loop_point_chains(loops), settings.origin);
    h.background = std::nullopt;
    h.pattern_lines = hatch_pattern_lines(h.pattern);
    return h;
}

std::expected<std::vector<doc::Handle>, CommandError> create_hatches(Session& session, const HatchSettings& settings,
                                                                     std::span<const LoopSet> sets) {
    std::vector<LoopSet> kept;
    if (settings.separate) {
        for (const LoopSet& set : sets) {
            LoopSet merged = merge_duplicate_loops(set);
            if (merged.empty()) continue;
            if (std::any_of(kept.begin(), kept.end(), [&](const LoopSet& k) { return same_set(k, merged); })) continue;
            kept.push_back(std::move(merged));
        }
    } else {
        LoopSet all;
        for (const LoopSet& set : sets) all.insert(all.end(), set.begin(), set.end());
        LoopSet merged = merge_duplicate_loops(all);
        if (!merged.empty()) kept.push_back(std::move(merged));
    }

    std::vector<doc::Handle> handles;
    for (const LoopSet& set : kept) {
        std::expected<doc::Handle, CommandError> added = session.add_entity(build_hatch_kind(settings, set));
        if (!added) return std::unexpected(std::move(added.error()));
        if (auto moved = send_to_back(session, *added); !moved) return std::unexpected(std::move(moved.error()));
        handles.push_back(*added);
    }
    return handles;
}

std::expected<nlohmann::json, CommandError> hatch_json(Session& session, const nlohmann::json& params,
                                                       bool gradient) {
    const std::string command = gradient ? "gradient" : "hatch";
    if (auto scale = positive_f64_param(command, params, "scale", false); !scale)
        return std::unexpected(std::move(scale.error()));
    if (auto words = check_words(command, params, gradient); !words) return std::unexpected(std::move(words.error()));

    const HatchSettings settings = hatch_settings(session, params, gradient);
    std::expected<std::vector<doc::Vec2>, CommandError> points = internal_points(command, params);
    if (!points) return std::unexpected(std::move(points.error()));
    const bool use_objects = points->empty() || present(params, "handles") || present(params, "handle");

    std::vector<LoopSet> sets;
    for (const doc::Vec2& p : *points) {
        std::expected<std::vector<doc::HatchLoop>, CommandError> loops = find_hatch_boundary(session, p.x, p.y);
        if (!loops) return std::unexpected(std::move(loops.error()));
        sets.push_back(std::move(*loops));
    }
    if (use_objects) {
        std::expected<std::vector<doc::Handle>, CommandError> handles = handles_param(session, params);
        if (!handles) return std::unexpected(std::move(handles.error()));
        // Nothing named and nothing selected leaves the choice to the
        // message below.
        if (!handles->empty()) {
            auto loops = hatch_boundaries_from_objects(session, *handles);
            if (!loops) return std::unexpected(std::move(loops.error()));
            if (settings.separate) {
                for (doc::HatchLoop& loop : *loops) sets.push_back(LoopSet{std::move(loop)});
            } else {
                sets.push_back(std::move(*loops));
            }
        }
    }
    const bool any_loop = std::any_of(sets.begin(), sets.end(), [](const LoopSet& s) { return !s.empty(); });
    if (!any_loop)
        return std::unexpected(CommandError::invalid_params(command, "give internal `points` or boundary `handles`"));

    std::expected<std::vector<doc::Handle>, CommandError> made = create_hatches(session, settings, sets);
    if (!made) return std::unexpected(std::move(made.error()));
    if (made->empty())
        return std::unexpected(CommandError::invalid_params(command, "give internal `points` or boundary `handles`"));
    nlohmann::json handles = nlohmann::json::array();
    for (const doc::Handle h : *made) handles.push_back(h.to_hex());
    return nlohmann::json{{"handle", made->front().to_hex()}, {"handles", std::move(handles)}};
}

std::expected<nlohmann::json, CommandError> hatch_run(Session& session, const nlohmann::json& params) {
    if (auto loaded = load_hatch_patterns_param(params); !loaded) return std::unexpected(std::move(loaded.error()));
    if (const std::optional<std::string_view> pattern = str_param(params, "pattern")) {
        const std::string name = doc::text::ascii_upper(*pattern);
        if (!known_pattern(name))
            return std::unexpected(CommandError::invalid_params(
                "hatch",
                fmt::format("unknown pattern {}: not built in; load it with patternFile or patternText (a .pat file)",
                            name)));
    }
    return hatch_json(session, params, false);
}

std::expected<nlohmann::json, CommandError> gradient_run(Session& session, const nlohmann::json& params) {
    return hatch_json(session, params, true);
}

}  // namespace plandrix::engine::cmd::hatch
