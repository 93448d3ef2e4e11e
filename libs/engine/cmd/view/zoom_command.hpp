#pragma once

// ZOOM at the command line: a window, an option or a scale factor, each
// answer turned into one run of the JSON zoom so that typed and JSON zooming
// compute the same views; realtime zoom (the canvas scales the view while
// the user drags) and dynamic zoom (a view box placed and sized over an
// overview of the drawing).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"
#include "engine/interactive.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine::cmd::view {

// A typed scale factor: "2" (relative to the view of the limits), "2x"
// (relative to the current view) or "2xp" (paper units per model unit in
// the active viewport), as {factor, xp, limits}; none unless the number is
// above 0.
std::optional<nlohmann::json> scale_factor_text(std::string_view text);

class ZoomCommand : public InteractiveCommand {
public:
    enum class Kind : std::uint8_t { Plain, Realtime, Dynamic };
    enum class State : std::uint8_t {
        Initial,
        CentrePoint,
        Magnification,
        ScaleFactor,
        Realtime,
        DynamicPlace,
        DynamicSize,
    };

    // `window`: the next point is a first corner (ZOOM Window).
    explicit ZoomCommand(Kind kind, bool window = false) : kind_(kind), window_(window) {}

    std::string_view name() const override { return "ZOOM"; }
    StepResult start(Session& session) override;
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;
    std::vector<doc::EntityKind> preview(const Session& session, doc::Vec2 cursor) const override;

    State state() const { return state_; }

private:
    // Shows an overview of the drawing and the view in effect, and waits for
    // the view box to be placed.
    StepResult start_dynamic(Session& session);
    StepResult initial(Session& session, const Input& input);
    StepResult dynamic(Session& session, const Input& input);
    // The view box's width when sized to a point.
    double sized_width(doc::Vec2 point) const;

    Kind kind_;
    bool window_;
    std::optional<doc::Vec2> first_corner_;
    State state_ = State::Initial;
    // The Center option's point; the view box's centre in the dynamic states.
    doc::Vec2 centre_;
    // Dynamic zoom: the views from before it, the drawing's box, the view
    // box's height and the aspect it is drawn with.
    View saved_current_;
    View saved_effective_;
    geom::Extents extents_;
    double box_height_ = 0.0;
    double aspect_ = 1.0;
};

}  // namespace plandrix::engine::cmd::view
