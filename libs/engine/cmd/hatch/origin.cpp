#include "engine/cmd/hatch/origin.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "engine/session.hpp"
#include "engine/spatial.hpp"
#include "geom/region.hpp"

namespace plandrix::engine::cmd::hatch {

namespace {

namespace region = geom::region;

void add_points(geom::Extents& box, std::span<const doc::Vec2> points) {
    for (const doc::Vec2& p : points) box.add(p);  // `add` passes over points that are not finite
}

}  // namespace

std::optional<std::uint8_t> parse_hatch_origin_mode(std::string_view text) {
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (word == "usecurrent" || word == "current") return 0;
    if (word == "bottomleft") return 1;
    if (word == "bottomright") return 2;
    if (word == "topright") return 3;
    if (word == "topleft") return 4;
    if (word == "center" || word == "centre") return 5;
    return std::nullopt;
}

geom::Extents point_chains_box(std::span<const PointChain> chains, std::span<const doc::Vec2> leading,
                               std::span<const doc::Vec2> trailing) {
    geom::Extents box;
    add_points(box, leading);
    for (const PointChain& chain : chains) add_points(box, chain);
    add_points(box, trailing);
    return box;
}

doc::Vec2 hatch_origin_point(std::uint8_t mode, std::span<const PointChain> loops, doc::Vec2 current) {
    const geom::Extents box = point_chains_box(loops);
    if (mode == 0 || box.is_empty()) return current;
    switch (mode) {
        case 1: return box.min;
        case 2: return {box.max.x, box.min.y};
        case 3: return box.max;
        case 4: return {box.min.x, box.max.y};
        case 5: return extents_center(box);
        default: return current;
    }
}

std::vector<PointChain> loop_point_chains(std::span<const doc::HatchLoop> loops) {
    std::vector<PointChain> chains;
    chains.reserve(loops.size());
    for (const doc::HatchLoop& loop : loops) {
        PointChain& chain = chains.emplace_back();
        chain.reserve(loop.vertices.size());
        for (const doc::PolyVertex& v : loop.vertices) chain.push_back(v.p);
    }
    return chains;
}

std::vector<std::vector<std::size_t>> loop_containers(std::span<const PointChain> loops,
                                                      std::span<const std::optional<doc::Vec2>> samples,
                                                      std::size_t first, std::size_t last) {
    std::vector<std::vector<std::size_t>> out;
    const std::size_t slots = std::min(loops.size(), samples.size());
    last = std::min(last, loops.size());
    for (std::size_t i = first; i < last; ++i) {
        std::vector<std::size_t>& holders = out.emplace_back();
        if (i >= samples.size() || !samples[i]) continue;
        std::vector<std::pair<double, std::size_t>> found;
        for (std::size_t j = 0; j < slots; ++j) {
            if (j == i || loops[j].size() < 3) continue;
            if (region::point_in_polygon(loops[j], *samples[i]))
                found.emplace_back(std::abs(region::signed_area(loops[j])), j);
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [area, j] : found) holders.push_back(j);
    }
    return out;
}

std::vector<doc::Handle> selected_hatches(const Session& session) {
    std::vector<doc::Handle> out;
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return out;
    for (const doc::Handle h : entry->selection) {
        const doc::Entity* e = entry->model->entity(h);
        if (e != nullptr && doc::holds_alternative<doc::Hatch>(e->kind)) out.push_back(h);
    }
    return out;
}

nlohmann::json hatch_pattern_entry(const doc::HatchPatternDef& pattern) {
    return {{"name", pattern.name}, {"description", pattern.description}, {"families", pattern.lines.size()}};
}

}  // namespace plandrix::engine::cmd::hatch
