#include "engine/cmd/modify/pedit_vertex.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/document.hpp"
#include "engine/cmd/modify/trim.hpp"
#include "engine/entity_lookup.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify::pedit {

namespace {

CommandError invalid(std::string message) { return CommandError::invalid_params("pedit", std::move(message)); }

// An open piece of the polyline; its last vertex starts no segment.
doc::LwPolyline fragment(const doc::LwPolyline& source, std::vector<geom::PolyVertex> vertices) {
    doc::LwPolyline out = source;
    out.closed = false;
    out.vertices = std::move(vertices);
    if (!out.vertices.empty()) out.vertices.back() = {out.vertices.back().p, 0.0, 0.0, 0.0};
    return out;
}

}  // namespace

std::expected<std::vector<doc::Handle>, CommandError> pedit_vertex_edit(Session& session, doc::Handle handle,
                                                                        const doc::LwPolyline& polyline,
                                                                        std::size_t index, std::size_t index2) {
    if (session.current_document() != nullptr && entity_locked(session, handle))
        return std::unexpected(CommandError::plain("The object is on a locked layer."));
    const auto& v = polyline.vertices;
    const std::size_t n = v.size();
    if (index >= n || index2 >= n) return std::unexpected(invalid("vertex index out of range"));
    const std::size_t lo = std::min(index, index2);
    const std::size_t hi = std::max(index, index2);
    std::vector<std::vector<geom::PolyVertex>> pieces;
    if (polyline.closed) {
        std::vector<geom::PolyVertex> around(v.begin() + static_cast<std::ptrdiff_t>(hi), v.end());
        around.insert(around.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(lo + 1));
        pieces.push_back(std::move(around));
    } else {
        if (index == index2 && (index == 0 || index == n - 1))
            return std::unexpected(CommandError::plain("Cannot break a polyline at its end vertex."));
        std::vector<geom::PolyVertex> head(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(lo + 1));
        std::vector<geom::PolyVertex> tail(v.begin() + static_cast<std::ptrdiff_t>(hi), v.end());
        if (head.size() >= 2) pieces.push_back(std::move(head));
        if (tail.size() >= 2) pieces.push_back(std::move(tail));
    }
    if (pieces.empty()) return std::unexpected(CommandError::plain("Breaking there would remove the whole polyline."));
    auto source = entity_clone(session, handle);
    if (!source) return std::unexpected(source.error());
    DocumentEntry* entry = session.current_document();
    const std::optional<Holder> holder = holder_of(*entry->model, handle);
    if (!holder) return std::unexpected(CommandError::plain("No such object."));
    doc::Document& document = doc::make_mut(entry->model);
    const doc::LwPolyline first = fragment(polyline, std::move(pieces.front()));
    if (auto done = document.entity_for_edit(handle, [&](doc::Entity& e) { e.kind = first; }); !done)
        return std::unexpected(CommandError::from_error(done.error()));
    std::vector<doc::Handle> out{handle};
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        auto added = add_to_holder(document, *holder, source->common, fragment(polyline, std::move(pieces[i])));
        if (!added) return std::unexpected(added.error());
        out.push_back(*added);
    }
    return out;
}

std::expected<void, CommandError> pedit_vertex_straighten(std::vector<geom::PolyVertex>& vertices,
                                                          std::size_t index, std::size_t index2) {
    if (index >= vertices.size() || index2 >= vertices.size())
        return std::unexpected(invalid("vertex index out of range"));
    const std::size_t lo = std::min(index, index2);
    const std::size_t hi = std::max(index, index2);
    if (lo + 1 < hi)
        vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(lo + 1),
                       vertices.begin() + static_cast<std::ptrdiff_t>(hi));
    vertices[lo].bulge = 0.0;
    return {};
}

std::expected<std::vector<std::optional<doc::Vec2>>, CommandError> pedit_tangents(const nlohmann::json& params,
                                                                                  std::size_t count) {
    std::vector<std::optional<doc::Vec2>> out(count);
    if (!params.is_object() || !params.contains("tangents")) return out;
    const nlohmann::json& list = params["tangents"];
    if (list.is_null()) return out;
    if (!list.is_array()) return std::unexpected(invalid("`tangents` must be an array of {index, angle | direction}"));
    for (const nlohmann::json& item : list) {
        const nlohmann::json* index = item.is_object() && item.contains("index") ? &item["index"] : nullptr;
        const bool whole = index != nullptr && (index->is_number_unsigned() ||
                                                (index->is_number_integer() && index->get<std::int64_t>() >= 0));
        if (!whole) return std::unexpected(invalid("each tangent needs an `index`"));
        std::optional<doc::Vec2> dir;
        if (item.contains("direction")) dir = parse_point_value(item["direction"]);
        if (!dir && item.contains("angle") && item["angle"].is_number()) {
            const double a = item["angle"].get<double>() * std::numbers::pi / 180.0;
            dir = doc::Vec2{std::cos(a), std::sin(a)};
        }
        if (!dir || !std::isfinite(dir->x) || !std::isfinite(dir->y))
            return std::unexpected(invalid("each tangent needs an `angle` (degrees) or a `direction`"));
        const double len = dir->length();
        if (len <= 1e-12) return std::unexpected(invalid("a tangent direction can't be zero"));
        const auto i = index->get<std::uint64_t>();
        if (i >= count) return std::unexpected(invalid("tangent vertex index out of range"));
        out[i] = *dir * (1.0 / len);
    }
    return out;
}

}  // namespace plandrix::engine::cmd::modify::pedit
