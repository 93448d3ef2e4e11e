#pragma once

// Polar and object-snap tracking: the points the user acquires by resting the
// cursor on them (or enters as temporary track points), the alignment paths
// that run from them and from the prompt's base point, and the alignment
// under the cursor.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc/document.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"
#include "engine/grid_snap.hpp"
#include "engine/input.hpp"
#include "engine/snap_geometry.hpp"

namespace plandrix::engine {

// The shape of an alignment path.
struct PathGeometry {
    struct Ray {
        doc::Vec2 origin;
        doc::Vec2 direction;
        friend bool operator==(const Ray&, const Ray&) = default;
    };
    struct Line {
        doc::Vec2 point;
        doc::Vec2 direction;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Circle {
        doc::Vec2 centre;
        double radius = 0.0;
        friend bool operator==(const Circle&, const Circle&) = default;
    };
    // The part of the circle outside the counter-clockwise arc from start to
    // end: the arc's continuation beyond both ends.
    struct ArcPath {
        doc::Vec2 centre;
        double radius = 0.0;
        double start = 0.0;
        double end = 0.0;
        friend bool operator==(const ArcPath&, const ArcPath&) = default;
    };
    // A whole ellipse, or the part outside an elliptical arc given by
    // parameter angles.
    struct Ellipse {
        Curve::Ellipse shape;
        bool whole = false;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    std::variant<Ray, Line, Circle, ArcPath, Ellipse> value = Ray{};
    friend bool operator==(const PathGeometry&, const PathGeometry&) = default;

    // No non-finite number, no zero direction, a radius above 1e-9, ellipse
    // axes longer than 1e-9 with a ratio in (1e-9, 1e9].
    bool valid() const;
};

// A point that can be acquired for tracking.
struct TrackPoint {
    // An object-snap point without geometry.
    struct Snap {
        doc::Vec2 point;
        std::string label;
        friend bool operator==(const Snap&, const Snap&) = default;
    };
    // A curve's end with the geometry of its extension.
    struct End {
        doc::Vec2 point;
        PathGeometry extension;
        std::string label;
        friend bool operator==(const End&, const End&) = default;
    };
    // A point on a line-like object and its unit direction.
    struct Parallel {
        doc::Vec2 point;
        doc::Vec2 direction;
        friend bool operator==(const Parallel&, const Parallel&) = default;
    };
    // A point on an object with its full line or circle.
    struct Apparent {
        doc::Vec2 point;
        // A `Line` or a `Circle`.
        PathGeometry shape;
        friend bool operator==(const Apparent&, const Apparent&) = default;
    };
    // A point the user entered.
    struct Temporary {
        doc::Vec2 point;
        friend bool operator==(const Temporary&, const Temporary&) = default;
    };
    std::variant<Snap, End, Parallel, Apparent, Temporary> value = Temporary{};
    friend bool operator==(const TrackPoint&, const TrackPoint&) = default;

    doc::Vec2 point() const;
    // The same acquired point: see the rules per kind.
    bool same_as(const TrackPoint& other) const;
};

enum class PathRole : std::uint8_t { Polar = 0, Tracking = 1, Extension = 2, Parallel = 3, Apparent = 4 };

struct AlignmentPath {
    PathGeometry geometry;
    std::string label;
    // The acquired point or the base point the path comes from.
    doc::Vec2 point;
    PathRole role = PathRole::Polar;
    friend bool operator==(const AlignmentPath&, const AlignmentPath&) = default;
};

// An alignment under the cursor: one path, or two crossing paths, or a path
// crossing an object.
struct TrackMatch {
    std::vector<AlignmentPath> paths;
    doc::Vec2 point;
    // None on a single path, which carries its own label.
    std::optional<std::string> label;
    friend bool operator==(const TrackMatch&, const TrackMatch&) = default;
};

inline constexpr std::size_t kMaxAcquired = 7;
inline constexpr double kHoverSeconds = 0.4;

// The session's tracking state.
struct Tracking {
    std::optional<TrackPoint> hover;
    double hover_since = 0.0;
    std::optional<TrackPoint> last_toggled;
    // Oldest first, at most `kMaxAcquired`.
    std::vector<TrackPoint> acquired;
    std::optional<TrackMatch> current;

    // Adds a temporary track point unless one like it is held.
    void acquire(doc::Vec2 point);
    // Releases the held point that is the same as this one, else adds it.
    void toggle(const TrackPoint& point);
    // Advances hover acquisition; true while a candidate is hovered and not
    // yet acquired.
    bool update(const std::optional<TrackPoint>& candidate, double now, bool shift_mode, bool shift_down);
    // Forgets everything, as when no command waits for a point.
    void clear();
    // Drops the temporary track points.
    void drop_temporary();
};

// The point the object snap and the gathered curves offer for acquisition.
std::optional<TrackPoint> tracking_candidate(doc::Vec2 cursor, const std::optional<SnapResult>& snap, double aperture,
                                             OsnapMode modes, bool otrack, bool has_base,
                                             const std::vector<Curve>& curves);

// `tracking_candidate` over curves gathered here.
std::optional<TrackPoint> tracking_candidate_near(const doc::Document& document, const doc::Space& space,
                                                  doc::Vec2 cursor, double aperture,
                                                  const std::optional<SnapResult>& snap, const TrackingAngles& angles,
                                                  bool has_base);

std::vector<AlignmentPath> tracking_paths(const Tracking& tracking, const TrackingAngles& angles,
                                          std::optional<doc::Vec2> base);

// The alignment under the cursor, also kept as the tracking's current match.
std::optional<TrackMatch> track(Tracking& tracking, const doc::Document& document, const doc::Space& space,
                                doc::Vec2 cursor, double aperture, double capture, const TrackingAngles& angles,
                                std::optional<doc::Vec2> base);

// The match moved along its single ray or line to a whole multiple of the
// distance from the path's origin; none when it does not apply.
std::optional<TrackMatch> polar_snap(const TrackMatch& match, double distance);

// (origin, unit direction) of a match on a single ray or line.
std::optional<std::pair<doc::Vec2, doc::Vec2>> tracking_direction(const TrackMatch& match);

std::optional<doc::Vec2> path_projection(const PathGeometry& path, doc::Vec2 point);
bool point_on_path(const PathGeometry& path, doc::Vec2 point);

// The points at which a piece starts and ends in its direction of travel.
doc::Vec2 piece_start_point(const CurvePiece& piece);
doc::Vec2 piece_end_point(const CurvePiece& piece);

}  // namespace plandrix::engine
