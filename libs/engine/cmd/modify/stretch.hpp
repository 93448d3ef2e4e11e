#pragma once

// STRETCH: the parts of objects inside crossing windows or polygons move by
// a displacement while the parts outside stay; objects picked one by one,
// fenced, or chosen with "all", "last" or "previous" move whole. The JSON run
// and the typed command share the per-object rule `stretch_entity`.

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/space.hpp"
#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/selection_subprompt.hpp"

namespace plandrix::engine::cmd::modify::stretch {

// The area whose points move: a rectangle (min holds the smaller x and y) or
// a polygon, implicitly closed.
struct StretchRegion {
    struct Rectangle {
        doc::Vec2 min;
        doc::Vec2 max;
    };
    struct Polygon {
        std::vector<doc::Vec2> points;
    };
    std::variant<Rectangle, Polygon> shape;

    static StretchRegion rectangle(doc::Vec2 a, doc::Vec2 b);
    // The border counts as inside; a polygon of fewer than three points
    // holds nothing.
    bool contains(doc::Vec2 p) const;
};

// Moves each tested point of the geometry that lies in one of the regions by
// (dx, dy), z untouched: line ends, an arc's centre, polyline vertices, a
// dimension's defining points (its graphics block is cleared), multiline
// vertices, solid and trace corners; any other kind moves whole when its
// first key point lies in the regions.
void stretch_entity(doc::EntityKind& kind, const std::vector<StretchRegion>& regions, double dx, double dy);

// Appends to `handles` the shown multilines of the space, not yet listed,
// with a vertex in the region.
void add_multilines_in_region(const doc::Document& document, const doc::Space& space, const StretchRegion& region,
                              std::vector<doc::Handle>& handles);

// The points of `key`: none when absent or not a list of points; an error
// when the list holds fewer than `min` or more than 10000 points or a
// coordinate that is not finite.
std::expected<std::optional<std::vector<doc::Vec2>>, CommandError> point_list_param(const nlohmann::json& params,
                                                                                    std::string_view key,
                                                                                    std::size_t min);

// {window: [[x,y],[x,y]] | polygon: [...] | fence: [...], delta: [dx,dy] |
// from, to} → {"stretched": n}.
std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);

class StretchCommand final : public InteractiveCommand {
public:
    enum class Step { Selecting, BasePoint, Displacement, SecondPoint };

    std::string_view name() const override { return "STRETCH"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    StepResult start(Session& session) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    const std::vector<doc::Handle>& selected() const { return selected_; }
    const std::vector<doc::Handle>& moved_whole() const { return moved_whole_; }
    const std::vector<StretchRegion>& regions() const { return regions_; }

private:
    StepResult step_selecting(Session& session, const Input& input);
    StepResult step_submode(Session& session, const Input& input, bool& handled);
    StepResult select_text(Session& session, const std::string& typed);
    void complete_submode(Session& session, const SelectionSubprompt& sub);
    void add_found(Session& session, const std::vector<doc::Handle>& found, bool whole);
    StepResult apply(Session& session, double dx, double dy);

    Step step_ = Step::Selecting;
    std::optional<doc::Vec2> first_corner_;
    std::optional<doc::Vec2> base_;
    std::vector<doc::Handle> selected_;
    std::vector<doc::Handle> moved_whole_;
    std::vector<StretchRegion> regions_;
    std::optional<SelectionSubprompt> pending_;
    bool remove_ = false;
};

}  // namespace plandrix::engine::cmd::modify::stretch
