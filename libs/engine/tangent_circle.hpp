#pragma once

// Circles tangent to picked lines and circles: the solvers, and the typed
// tangent circle command that CIRCLE's Ttr keyword (and the circle.ttr and
// circle.ttt variants) hand over to.
//
// Among the many geometric solutions the solvers keep the one that touches
// each object nearest the point where the user picked it. They answer only
// the circle; callers derive tangent points, trimmed ends or arc angles.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"
#include "geom/circle.hpp"

namespace plandrix::engine {

class Session;

// One object a circle must touch: an infinite line through two points (the
// segment's extent is ignored), or a whole circle (an arc counts as its
// circle).
struct TangentObject {
    struct Line {
        doc::Vec2 p;
        doc::Vec2 q;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Circle {
        doc::Vec2 c;
        double r = 0.0;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    std::variant<Line, Circle> shape;
    friend bool operator==(const TangentObject&, const TangentObject&) = default;

    // Where a circle about `center` of radius `radius` touches the object:
    // the foot of the perpendicular on a line; on a circle the one of the
    // two points along the centre line whose distance from `center` is
    // nearer to `radius`.
    doc::Vec2 tangent_point(doc::Vec2 center, double radius) const;
};

// One way a circle (V, r) can touch an object, as a residual that is zero
// when it does: for a line side s (+1 left of p→q, −1 right)
// n·V + k − s·r; for a circle |V − c| + constant + r_coeff·r.
struct TangencyCondition {
    enum class Kind : std::uint8_t { LineSide, Circle };
    Kind kind = Kind::LineSide;
    // Line: the left unit normal n (zero for a degenerate line). Circle: c.
    doc::Vec2 point;
    // Line: k = −n·p. Circle: the constant term.
    double constant = 0.0;
    // ∂residual/∂r: −s for a line side; −1 or +1 for a circle.
    double r_coeff = 0.0;

    double residual(doc::Vec2 v, double r) const;
    // (∂/∂x, ∂/∂y, ∂/∂r) at (v, r).
    std::array<double, 3> gradient(doc::Vec2 v) const;
};

// The tangency conditions of an object: a line's two sides (left, then
// right); a circle's outside, inside (the new circle within it) and
// containing (it within the new circle), in that order.
std::vector<TangencyCondition> tangency_variants(const TangentObject& object);

// The object an entity offers near the pick: a line's infinite line (none
// when its ends are 1e-9 or less apart); a circle's or arc's circle; the
// light polyline piece nearest the pick (its line, or its arc's circle); a
// ray's or construction line's line; none for any other kind.
std::optional<TangentObject> tangent_object_of(const doc::EntityKind& kind, doc::Vec2 pick);

// The circle of the given radius tangent to both objects whose tangent
// points lie nearest their picks; none when the radius is not finite and
// above 1e-9 or no such circle exists. Two parallel lines take a circle only
// when it spans exactly the gap between them.
std::optional<geom::Circle> fillet_arc(const TangentObject& a, doc::Vec2 pick_a, const TangentObject& b,
                                       doc::Vec2 pick_b, double radius);

// The circle tangent to three objects whose tangent points lie nearest the
// picks, found by Newton's method from seeds at the picks; none when no
// start converges to a usable circle.
std::optional<geom::Circle> circle_tangent_to_three(const std::array<std::pair<TangentObject, doc::Vec2>, 3>& objects);

// The object of the entity `handle` of the current drawing near the pick:
// "no active document" without a drawing; "Select a line, circle, arc or
// polyline segment." for a missing handle or a kind that offers no object.
std::expected<TangentObject, CommandError> tangent_reference(const Session& session, doc::Handle handle,
                                                             doc::Vec2 pick);

// The typed tangent circle: two picked objects and a radius (TTR), or three
// picked objects (TTT). Named "CIRCLE" in both modes.
class TangentCircleCommand final : public InteractiveCommand {
public:
    enum class Mode : std::uint8_t { Ttr, Ttt };

    // One picked object with the point where it was picked.
    struct Pick {
        TangentObject object;
        doc::Vec2 point;
    };

    explicit TangentCircleCommand(Mode mode) : mode_(mode) {}

    std::string_view name() const override { return "CIRCLE"; }
    Prompt prompt(const Session& session) const override;
    StepResult step(Session& session, const Input& input) override;

    Mode mode() const { return mode_; }
    const std::vector<Pick>& picks() const { return picks_; }

private:
    StepResult pick_step(Session& session, const Input& input);
    StepResult radius_step(Session& session, const Input& input);

    Mode mode_;
    std::vector<Pick> picks_;
};

}  // namespace plandrix::engine
