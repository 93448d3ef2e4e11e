#pragma once

// The selection sub-modes a user types at an object-selection prompt: a
// window, a crossing window, a box, a fence, a window or crossing polygon, or
// a group name. The session holds at most one pending sub-prompt; it collects
// points with prompts of its own and, when complete, selects the objects and
// hands their handles to the command as if they had been picked.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"
#include "engine/prompt.hpp"

namespace plandrix::engine {

enum class SelectionMode : std::uint8_t {
    Window = 0,
    Crossing = 1,
    Fence = 2,
    WPolygon = 3,
    CPolygon = 4,
    // A window when dragged left to right, a crossing right to left.
    Box = 5,
    // Asks for a group name instead of points.
    Group = 6,
};

struct SelectionSubprompt {
    static constexpr std::size_t kMaxPoints = 10000;

    SelectionMode mode = SelectionMode::Window;
    // Finite points only, at most `kMaxPoints`.
    std::vector<doc::Vec2> points;

    // The sub-prompt a typed mode name starts ("w", "window", "c", "crossing",
    // "f", "fence", "wp", "wpolygon", "cp", "cpolygon", "box", "g", "group";
    // trimmed, any case); none for any other text.
    static std::optional<SelectionSubprompt> from_keyword(std::string_view text);
    // Appends a finite point while fewer than `kMaxPoints` are held; true when
    // a window, crossing or box now has its two corners.
    bool add_point(doc::Vec2 point);
    // The handles the sub-prompt selects in the space; none with fewer than
    // two points, for a polygon of two points and in group mode.
    std::optional<std::vector<doc::Handle>> select(const doc::Document& document, const doc::Space& space) const;

    friend bool operator==(const SelectionSubprompt&, const SelectionSubprompt&) = default;
};

// The prompt shown for a pending sub-prompt in place of the command's own.
Prompt selection_subprompt(const SelectionSubprompt& sub);

}  // namespace plandrix::engine
