#include "engine/selection_subprompt.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "doc/text.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"

namespace plandrix::engine {

std::optional<SelectionSubprompt> SelectionSubprompt::from_keyword(std::string_view text) {
    const std::string t = doc::text::ascii_lower(doc::text::trim(text));
    struct Row {
        std::string_view a;
        std::string_view b;
        SelectionMode mode;
    };
    static constexpr Row kRows[] = {
        {"w", "window", SelectionMode::Window},     {"c", "crossing", SelectionMode::Crossing},
        {"f", "fence", SelectionMode::Fence},       {"wp", "wpolygon", SelectionMode::WPolygon},
        {"cp", "cpolygon", SelectionMode::CPolygon}, {"box", "box", SelectionMode::Box},
        {"g", "group", SelectionMode::Group},
    };
    for (const Row& r : kRows) {
        if (t == r.a || t == r.b) return SelectionSubprompt{r.mode, {}};
    }
    return std::nullopt;
}

bool SelectionSubprompt::add_point(doc::Vec2 point) {
    if (std::isfinite(point.x) && std::isfinite(point.y) && points.size() < kMaxPoints) points.push_back(point);
    const bool rectangle =
        mode == SelectionMode::Window || mode == SelectionMode::Crossing || mode == SelectionMode::Box;
    return rectangle && points.size() >= 2;
}

std::optional<std::vector<doc::Handle>> SelectionSubprompt::select(const doc::Document& document,
                                                                   const doc::Space& space) const {
    if (points.size() < 2 || mode >= SelectionMode::Group) return std::nullopt;
    switch (mode) {
        case SelectionMode::Fence: return objects_crossing_fence(document, space, points);
        case SelectionMode::WPolygon:
        case SelectionMode::CPolygon:
            if (points.size() == 2) return std::nullopt;
            return entities_in_polygon(document, space, points, mode == SelectionMode::CPolygon);
        default: break;
    }
    const doc::Vec2 a = points[0];
    const doc::Vec2 b{std::isnan(points[1].x) ? a.x : points[1].x, std::isnan(points[1].y) ? a.y : points[1].y};
    const geom::Extents rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    const bool crossing = mode == SelectionMode::Crossing || (mode == SelectionMode::Box && a.x > b.x);
    return entities_in_rect(document, space, rect, crossing);
}

Prompt selection_subprompt(const SelectionSubprompt& sub) {
    const bool started = !sub.points.empty();
    PromptAccept point;
    point.point = true;
    Prompt p;
    switch (sub.mode) {
        case SelectionMode::Window:
        case SelectionMode::Crossing:
        case SelectionMode::Box:
            p = Prompt(started ? "Specify opposite corner" : "Specify first corner", point);
            p.rectangle = started;
            break;
        case SelectionMode::Fence:
            p = Prompt(started ? "Specify next fence point" : "Specify first fence point", point);
            if (started) p.keywords = {"Undo"};
            break;
        case SelectionMode::WPolygon:
        case SelectionMode::CPolygon:
            p = Prompt(started ? "Specify endpoint of line" : "Specify first polygon point", point);
            if (started) p.keywords = {"Undo"};
            break;
        case SelectionMode::Group: {
            PromptAccept text;
            text.text = true;
            return Prompt("Enter group name", text);
        }
    }
    if (started) p.base = sub.points.back();
    return p;
}

}  // namespace plandrix::engine
