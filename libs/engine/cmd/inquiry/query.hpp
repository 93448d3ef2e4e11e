#pragma once

// The shared vocabulary of the JSON queries over a drawing: the names of the
// entity kinds and the type test, the similarity test, the query parameters
// and filters, the window test, paging and the entity summary.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {

class Session;

namespace inquiry {

// The DXF type name of the entity's kind; an unmodelled entity answers the
// name it was read with.
std::string dxf_name(const doc::Entity& entity);

// Whether the display name or the DXF name of the entity's kind, folded to
// lower case (ASCII), equals `requested` (already folded).
bool matches_type(const doc::Entity& entity, std::string_view requested);

// Whether `candidate` is shown and of the DXF type of one of `references`
// whose properties selected by the bits of `mode` (SELECTSIMILARMODE) equal
// the candidate's.
bool is_similar_entity(const doc::Document& doc, std::span<const doc::Entity* const> references, std::uint32_t mode,
                       const doc::Entity& candidate);

// An axis-aligned window; the bounds belong to it.
struct WindowRect {
    double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
    static WindowRect from_corners(doc::Vec2 a, doc::Vec2 b);
    bool inverted() const { return !(min_x <= max_x && min_y <= max_y); }
};

// How finely curves are flattened for the crossing test of a window.
double window_tolerance(const WindowRect& r);

// The window test of window (inside) and crossing selection.
bool entity_in_window(const doc::Document& doc, const doc::Entity& entity, const doc::Extents* extents,
                      const WindowRect& r, bool crossing, double tolerance);

// The parameters of the entity queries, read once at the top of a run.
struct QueryParams {
    std::optional<std::string> type;   // folded
    std::optional<std::string> layer;  // folded
    std::optional<WindowRect> window;
    bool crossing = true;
    bool selected = false;
    std::uint64_t limit = 500;
    std::uint64_t offset = 0;
};

// Reads `type`, `layer`, `window`, `crossing`, `selected`, `limit` and
// `offset`, in that order; the first wrong one is the error.
std::expected<QueryParams, CommandError> read_query_params(std::string_view command, const nlohmann::json& params,
                                                           std::uint64_t default_limit);

// "`{key}` must be a whole number, 0 or more" unless absent or null.
std::expected<std::uint64_t, CommandError> whole_number_param(std::string_view command, const nlohmann::json& params,
                                                              std::string_view key, std::uint64_t default_value);

// The store the queries read: model space, or the paper space of the first
// layout named exactly as the current space; null when none is.
const doc::Store* current_query_space(const Session& session);

// What the per-entity filters look at, prepared once per query.
struct QueryContext {
    const doc::Document& doc;
    const QueryParams& params;
    const std::unordered_set<std::uint64_t>* selection = nullptr;  // when `selected`
    double tolerance = 0.0;
};

// Selection, type, layer, window, in that order.
bool matches_entity_query(const QueryContext& q, const doc::Entity& entity);
// Type, layer, window.
bool matches_shape_query(const QueryContext& q, const doc::Entity& entity);

// {color, geometry, handle, layer, transparency, type}
nlohmann::json entity_summary(const doc::Entity& entity);

// The run of the `entities` query.
std::expected<nlohmann::json, CommandError> run_entities(Session& session, const nlohmann::json& params);

// The rows of the inquiry queries built here.
CommandList commands();

}  // namespace inquiry
}  // namespace plandrix::engine
