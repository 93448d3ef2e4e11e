#include "engine/cursor_snap.hpp"

#include <cmath>

#include "engine/grid_snap.hpp"
#include "engine/session.hpp"
#include "engine/snap.hpp"
#include "engine/spatial.hpp"
#include "engine/units.hpp"
#include "geom/angle.hpp"

namespace plandrix::engine {

namespace {

CursorSnap unsnapped(doc::Vec2 point) {
    CursorSnap out;
    out.point = point;
    return out;
}

}  // namespace

CursorSnap Session::cursor_snap(doc::Vec2 cursor, const CursorSnapOptions& options) {
    const SnapSettings settings = snap_settings();
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return unsnapped(cursor);
    const doc::Document& document = *entry->model;
    const double base_angle = units::AngleSettings::from_document(document.header).angbase;
    const doc::Space space = target_space();
    if (!cursor.is_finite()) return unsnapped(cursor);

    const std::optional<doc::Vec2> base = options.has_base ? std::optional(options.base) : std::nullopt;
    std::optional<double> relative;
    if (base && last_segment) {
        const auto [start, end] = *last_segment;
        if ((end - *base).length() <= (end.length() + 1.0) * 1e-9) {
            relative = geom::direction_angle(end.x - start.x, end.y - start.y);
        }
    }
    const TrackingAngles angles = tracking_angles(settings, base_angle, relative);

    const OsnapMode modes = settings.osmode | (settings.osnaphatch ? kOsnapHatch : 0u);
    auto [snap, curves] = osnap(document, space, SpatialIndex::for_space(document, space), cursor, options.aperture,
                                modes, base, options.deferred_allowed);
    const std::optional<SnapResult> found = snap.found() ? std::optional(snap) : std::nullopt;

    std::optional<TrackPoint> candidate;
    const double aperture = options.aperture;
    if (!curves || curves->empty() || (modes & kOsnapHatch) != 0) {
        candidate = tracking_candidate_near(document, space, cursor, aperture, found, angles, options.has_base);
    } else if ((angles.otrack ||
                ((modes & (kOsnapApparent | kOsnapExtension | kOsnapParallel)) != 0 &&
                 (modes & kOsnapSuspended) == 0)) &&
               aperture > 0.0 && std::isfinite(aperture)) {
        candidate = tracking_candidate(cursor, found, aperture, modes, angles.otrack, options.has_base, *curves);
    }
    const bool pending = tracking.update(candidate, options.now, angles.shift_acquire, options.shift);

    if (found) {
        polar_match.reset();
        CursorSnap out;
        out.snap = snap;
        out.point = snap.point;
        out.pending = pending;
        return out;
    }

    auto [p, after] = isometric_snap(document, settings, cursor);
    if (after.snapmode && !after.polar_snap) p = rectangular_grid_snap(document, after, p);
    std::optional<TrackMatch> match = track(tracking, document, space, p, aperture, options.capture, angles, base);
    CursorSnap out;
    out.pending = pending;
    if (!match) {
        if (base && settings.orthomode && !options.no_ortho) {
            const SnapSettings own = SnapSettings::from_drafting(this->settings, this->settings.snapunit,
                                                                 this->settings.gridunit);
            p = ortho_point(own, *base, p);
        }
        out.point = p;
        return out;
    }
    if (settings.snapmode && settings.polar_snap) {
        const double s = settings.polardist > 0.0 ? settings.polardist : settings.snapunit.x;
        if (auto snapped = polar_snap(*match, s)) {
            match = std::move(snapped);
            polar_match = match;
        }
    }
    out.point = match->point;
    out.match = std::move(match);
    return out;
}

}  // namespace plandrix::engine
