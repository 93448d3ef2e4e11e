#pragma once

// Zoom, pan, regeneration and direct view control with JSON parameters, and
// the rows of the view family.

#include <expected>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/command_error.hpp"
#include "engine/interactive.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"
#include "engine/view.hpp"
#include "geom/extents.hpp"

namespace plandrix::engine::cmd::view {

// The box of the space being viewed: model space while a floating viewport
// is active or no layout is current, else the current layout's paper space.
std::expected<geom::Extents, CommandError> view_extents(const Session& session);

// The box grown on every side by `share` of its larger side; an empty box
// stays empty.
geom::Extents grown_box(geom::Extents box, double share);

// Fits the view in effect to a box (nothing for an invalid box), keeping
// its twist, without margin.
std::expected<void, CommandError> zoom_window(Session& session, const geom::Extents& box);

// The view height a scale factor asks for: {factor, xp?, limits?} (`xp`:
// paper units per model unit in the active viewport; `limits`: relative to
// the view of the limits; else relative to `height`).
std::expected<double, CommandError> zoom_factor_height(Session& session, const nlohmann::json& params, double height);

// {mode, p1?, p2?, center?, height?, factor?, xp?, limits?, handles?}:
// null, {"message": "No previous view saved."} or an error.
std::expected<nlohmann::json, CommandError> zoom(Session& session, const nlohmann::json& params);

// The runs of the zoom rows: the parameters as given (zoom, zoom.window);
// a fresh {"mode": M} (previous, in, out, all, extents); an object's mode
// replaced (realtime, dynamic; other values passed on); only `handles`
// passed on, else the selection (zoom.object).
std::expected<nlohmann::json, CommandError> zoom_run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> zoom_mode_run(Session& session, std::string_view mode);
std::expected<nlohmann::json, CommandError> zoom_with_mode(Session& session, const nlohmann::json& params,
                                                           std::string_view mode);
std::expected<nlohmann::json, CommandError> zoom_object(Session& session, const nlohmann::json& params);

// {delta} | {from, to} | {center}: null.
std::expected<nlohmann::json, CommandError> pan(Session& session, const nlohmann::json& params);
enum class PanDirection { Left, Right, Up, Down };
// A quarter of the screen in the direction: null.
std::expected<nlohmann::json, CommandError> pan_quarter(Session& session, PanDirection direction);

// PAN at the command line: a base point, then a second point.
class PanCommand : public InteractiveCommand {
public:
    std::string_view name() const override { return "PAN"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    std::optional<doc::Vec2> base;
};

// {center, height, twist?: degrees}: null.
std::expected<nlohmann::json, CommandError> view_set(Session& session, const nlohmann::json& params);
// {center, height, twist (degrees), viewport: [canvas width, height]}.
std::expected<nlohmann::json, CommandError> view_get(Session& session, const nlohmann::json& params);
// {name: "Model" | layout name}: null.
std::expected<nlohmann::json, CommandError> layout_set(Session& session, const nlohmann::json& params);

// Ask the canvas to draw again: {"message": "Regenerating model."} after
// recalculating the drawing's tables, {"message": "Regenerating all
// viewports."}, and null.
std::expected<nlohmann::json, CommandError> regen(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> regenall(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> redraw(Session& session, const nlohmann::json& params);

// The rows of the view family.
CommandList commands();

}  // namespace plandrix::engine::cmd::view
