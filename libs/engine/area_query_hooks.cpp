#include "engine/area_query_hooks.hpp"

#include <limits>

namespace plandrix::engine {

double entity_distance(const doc::Document& /*document*/, const doc::Entity& /*entity*/, double /*x*/, double /*y*/,
                       double /*tolerance*/) {
    return std::numeric_limits<double>::infinity();
}

std::vector<doc::Handle> entities_in_rect(const doc::Document& /*document*/, const doc::Space& /*space*/,
                                          const geom::Extents& /*rect*/, bool /*crossing*/) {
    return {};
}

std::vector<doc::Handle> entities_in_polygon(const doc::Document& /*document*/, const doc::Space& /*space*/,
                                             const std::vector<doc::Vec2>& /*points*/, bool /*crossing*/) {
    return {};
}

}  // namespace plandrix::engine
