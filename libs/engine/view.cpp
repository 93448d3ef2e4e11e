#include "engine/view.hpp"

#include <numbers>

namespace plandrix::engine {

TwistedBox twisted_box(const geom::Extents& box, double twist) {
    const double w = box.max.x - box.min.x;
    const double h = box.max.y - box.min.y;
    const double c = std::fabs(std::cos(twist));
    const double s = std::fabs(std::sin(twist));
    // A box turned about its centre keeps that centre; only its extent along
    // the view's axes changes.
    return TwistedBox{geom::midpoint(box.min, box.max), w * c + h * s, w * s + h * c};
}

double reduce_view_twist(double twist) {
    constexpr double kTurn = 2.0 * std::numbers::pi;
    if (!std::isfinite(twist)) return 0.0;
    double r = std::fmod(twist, kTurn);
    if (r < 0.0) r += kTurn;
    if (r >= kTurn) return 0.0;
    return r;
}

}  // namespace plandrix::engine
