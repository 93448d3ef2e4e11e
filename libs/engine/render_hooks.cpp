#include "engine/render_hooks.hpp"

#include "render/build.hpp"
#include "render/sheet.hpp"

namespace plandrix::engine::render {

namespace r = plandrix::render;

std::optional<Sheet> sheet_setup(const doc::Document& document, std::string_view layout) {
    const std::optional<r::Sheet> sheet = r::sheet_setup(document, layout);
    if (!sheet) return std::nullopt;
    return Sheet{sheet->paper_size.x, sheet->paper_size.y};
}

std::vector<std::vector<doc::Vec2>> entity_drawn_paths(const doc::Document& document, const doc::Entity& entity,
                                                       double tolerance, DrawnPaths which) {
    // Everything but the curve tolerance and the two switches is zero, off
    // or absent.
    r::RenderSettings settings;
    settings.curve_tolerance = tolerance;
    settings.text = false;
    settings.lineweights = false;
    settings.transparency = false;
    settings.fills = which == DrawnPaths::FillsNoLinetypes;
    settings.linetypes = which == DrawnPaths::LinetypesNoFills;
    const r::DisplayList list = r::entity_display_list(document, entity, settings);
    std::vector<std::vector<doc::Vec2>> paths;
    paths.reserve(list.primitives.size());
    for (const r::Primitive& p : list.primitives) {
        const auto pts = list.points(p);
        paths.emplace_back(pts.begin(), pts.end());
    }
    return paths;
}

}  // namespace plandrix::engine::render
