// Points on their way to the command pass through the pending point
// modifiers: from, mid-between, filters, angle overrides, one-shot object
// snaps, temporary tracking points and tracking mode.

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/session.hpp"
#include "engine/snap.hpp"
#include "engine/snap_modes.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine {

namespace {

// The mode's name in the not-found line: one mode bit below 16384, else
// "None".
std::string snap_name(std::uint32_t modes) {
    if (std::popcount(modes) == 1 && modes < 16384) return osnap_mode_label(modes);
    return "None";
}

}  // namespace

std::expected<void, CommandError> Session::input_point(doc::Vec2 point) {
    if (!point.is_finite()) {
        message("Invalid point.");
        return {};
    }
    while (true) {
        if (point_modifiers.empty()) return feed_command(Input::Point{point});
        PointModifier modifier = std::move(point_modifiers.back());
        point_modifiers.pop_back();

        if (auto* from = std::get_if<PointModifier::From>(&modifier.value)) {
            if (!from->point) {
                from->point = point;
                point_modifiers.push_back(std::move(modifier));
                lastpoint = point;
                return {};
            }
            continue;
        }
        if (auto* mid = std::get_if<PointModifier::MidBetween>(&modifier.value)) {
            if (!mid->first) {
                mid->first = point;
                point_modifiers.push_back(std::move(modifier));
                lastpoint = point;
                return {};
            }
            point = doc::Vec2{(point.x + mid->first->x) * 0.5, (point.y + mid->first->y) * 0.5};
            continue;
        }
        if (auto* filter = std::get_if<PointModifier::Filter>(&modifier.value)) {
            if (!filter->first) {
                filter->first = point;
                point_modifiers.push_back(std::move(modifier));
                return {};
            }
            if (filter->take_x) point.x = filter->first->x;
            if (filter->take_y) point.y = filter->first->y;
            continue;
        }
        if (const auto* angle = std::get_if<PointModifier::AngleOverride>(&modifier.value)) {
            const double t = (point.x - angle->base.x) * angle->direction.x + (point.y - angle->base.y) * angle->direction.y;
            point = doc::Vec2{angle->base.x + angle->direction.x * t, angle->base.y + angle->direction.y * t};
            continue;
        }
        if (std::holds_alternative<PointModifier::TempTrack>(modifier.value)) {
            tracking.acquire(point);
            lastpoint = point;
            return {};
        }
        if (auto* track = std::get_if<PointModifier::Tracking>(&modifier.value)) {
            if (track->last) {
                const doc::Vec2 s = *track->last;
                point = std::abs(point.x - s.x) >= std::abs(point.y - s.y) ? doc::Vec2{point.x, s.y}
                                                                             : doc::Vec2{s.x, point.y};
            }
            track->last = point;
            point_modifiers.push_back(std::move(modifier));
            lastpoint = point;
            return {};
        }
        const auto& snap = std::get<PointModifier::SnapOverride>(modifier.value);
        if (snap.modes == 0) continue;

        const std::optional<Prompt> p = prompt();
        const DocumentEntry* entry = current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        const double view_height = effective_view(*entry).height;
        const double aperture = std::max(settings.aperture, 1.0) * view_height / std::max(viewport_height, 1.0);
        std::uint32_t word = snap.modes;
        if (settings.osnaphatch) word |= 65536;
        const SnapResult found = osnap_point(*entry->model, target_space(), point, aperture, word,
                                             p ? p->base : std::nullopt, p && p->deferred_snaps);
        if (!found.found()) {
            history("No " + snap_name(snap.modes) + " found for specified point.");
            return {};
        }
        if (!point_modifiers.empty()) {
            point = found.point;
            continue;
        }
        const std::optional<TrackingAlignment> kept = tracking_alignment;
        tracking_alignment.reset();
        auto result = handle_input(Input::SnappedPoint{found});
        tracking_alignment = kept;
        return result;
    }
}

}  // namespace plandrix::engine
