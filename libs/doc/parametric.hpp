#pragma once

// The parametric records a drawing keeps for its constraints: the constraints
// themselves, the user parameters and the constraint settings. The
// constraint model and its commands give constraints their content.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plandrix::doc {

// The kinds of constraint: twelve geometric ones, then the dimensional
// angular, radius, diameter and distance.
enum class ConstraintType : std::uint8_t {
    Coincident,
    Collinear,
    Concentric,
    Fix,
    Parallel,
    Perpendicular,
    Horizontal,
    Vertical,
    Tangent,
    Smooth,
    Symmetric,
    Equal,
    Angular,
    Radius,
    Diameter,
    Distance,
};

// How a distance constraint measures.
enum class DistanceOrientation : std::uint8_t { Aligned, Horizontal, Vertical };

struct ConstraintKind {
    ConstraintType type = ConstraintType::Coincident;
    // Only for a distance.
    DistanceOrientation orientation = DistanceOrientation::Aligned;
    friend bool operator==(const ConstraintKind&, const ConstraintKind&) = default;

    // "coincident" … "diameter"; "distance" for a distance.
    std::string_view name() const;
    // One of the fifteen kinds without data ("distance" is not one).
    static std::optional<ConstraintKind> from_name(std::string_view name);
};

// "aligned", "horizontal", "vertical".
std::string_view distance_orientation_name(DistanceOrientation o);
std::optional<DistanceOrientation> distance_orientation_from_name(std::string_view name);

// Which part of an object a constraint refers to.
struct Sub {
    enum class Kind : std::uint8_t { Whole, Start, End, Mid, Center, Vertex, Segment };
    Kind kind = Kind::Whole;
    // The vertex or segment number; only for those kinds.
    std::uint32_t index = 0;
    friend bool operator==(const Sub&, const Sub&) = default;

    bool has_index() const { return kind == Kind::Vertex || kind == Kind::Segment; }
    // "whole", "start", "end", "mid", "center", "vertex", "segment".
    std::string_view name() const;
    static std::optional<Kind> from_name(std::string_view name);
};

// A reference to geometry: an object by handle and a part of it.
struct GeomRef {
    std::uint64_t handle = 0;
    Sub sub;
    friend bool operator==(const GeomRef&, const GeomRef&) = default;
};

// One stored constraint.
struct Constraint {
    std::uint32_t id = 0;
    ConstraintKind kind;
    // The geometry it applies to, in the constraint's own order.
    std::vector<GeomRef> refs;
    // Dimensional constraints are listed under this name beside the user
    // parameters.
    std::string name;
    std::string expr;
    friend bool operator==(const Constraint&, const Constraint&) = default;
};

// A user parameter: a name bound to an expression.
struct Parameter {
    std::string name;
    std::string expr;
    std::string description;
    friend bool operator==(const Parameter&, const Parameter&) = default;
};

// How constraints are inferred and shown. The defaults are what every new
// drawing and every settings record read without some of its keys takes.
struct ParametricSettings {
    bool infer = false;
    double distance_tolerance = 0.05;
    double angle_tolerance = 1.0;
    std::vector<std::string> auto_types{"Coincident", "Collinear", "Parallel",
                                        "Perpendicular", "Horizontal", "Vertical",
                                        "Tangent", "Concentric", "Equal"};
    bool bars_visible = true;
    // Objects (handles) whose bars show against `bars_visible`.
    std::vector<std::uint64_t> bar_exceptions;
    bool dims_visible = true;
    // Objects (handles) whose dimensional constraints show against
    // `dims_visible`.
    std::vector<std::uint64_t> dim_exceptions;
    std::uint8_t bar_transparency = 50;

    friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

struct Parametric {
    std::vector<Parameter> parameters;
    ParametricSettings settings;
    friend bool operator==(const Parametric&, const Parametric&) = default;
};

}  // namespace plandrix::doc
