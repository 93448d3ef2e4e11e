#pragma once

// Circles on the isometric planes. A circle lying in one of the three
// isometric planes shows as an ellipse whose major axis runs along the
// plane's major direction; its size is measured along the plane's two
// isometric axes. ELLIPSE hands its prompts, inputs and cursor previews to
// `IsoCircle` after its Isocircle keyword, and the JSON form of "ellipse"
// hands `{isocircle: …}` to `isocircle`.

#include <expected>
#include <optional>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/drafting_settings.hpp"
#include "engine/input.hpp"
#include "engine/prompt.hpp"
#include "geom/ellipse.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::settings::iso {

// |major| over the isometric radius: √(3/2).
inline constexpr double kIsoMajorFactor = 1.224744871391589;
// Minor over major axis: 1/√3.
inline constexpr double kIsoRatio = 0.5773502691896258;

// The whole ellipse that shows a circle of isometric radius `radius` about
// `center` in the plane; none unless the radius is finite and above 1e-12
// and the centre (and the axis built from them) finite.
std::optional<geom::Ellipse> isocircle_ellipse(doc::Vec2 center, double radius, IsoPlane plane);

// The isometric radius of `point` about `center` in the plane: the length of
// its coordinates along the plane's two isometric axes; none when they
// cannot be solved for or the radius is not finite and above 1e-12.
std::optional<double> isometric_radius(doc::Vec2 center, doc::Vec2 point, IsoPlane plane);

// "Left", "Top" or "Right".
const char* iso_plane_label(IsoPlane plane);

// The state of the isocircle input: the centre once given, and whether the
// size being asked for is a diameter.
struct IsoCircle {
    std::optional<doc::Vec2> center;
    bool diameter = false;

    // One input: no ellipse yet (ask again), the finished ellipse, or the
    // message "Requires a distance.". Reads the session's current isoplane.
    std::expected<std::optional<geom::Ellipse>, CommandError> step(const Session& session, const Input& input);
    // The ellipse the cursor point would give; none without a centre.
    std::optional<geom::Ellipse> preview(const Session& session, doc::Vec2 cursor) const;
};

// "Specify center of isocircle", then "Specify radius of isocircle" [Diameter]
// or "Specify diameter of isocircle", both about the centre.
Prompt isocircle_prompt(const IsoCircle& state);

// The isometric form of the "ellipse" run: `params.isocircle` holds
// {center, radius | diameter, plane?}; draws the ellipse and answers
// {handle, plane}.
std::expected<nlohmann::json, CommandError> isocircle(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::settings::iso
