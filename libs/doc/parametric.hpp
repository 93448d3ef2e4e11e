#pragma once

// The parametric records a drawing keeps for its constraints: the constraints
// themselves, the user parameters and the constraint settings. The
// constraint model and its commands give constraints their content.

#include <cstdint>
#include <string>
#include <vector>

namespace plandrix::doc {

struct Constraint {
    // The constraint kind ("Coincident", "Parallel", …).
    std::string kind;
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
    std::vector<std::string> bar_exceptions;
    bool dims_visible = true;
    std::vector<std::string> dim_exceptions;
    std::uint8_t bar_transparency = 50;

    friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

struct Parametric {
    std::vector<Parameter> parameters;
    ParametricSettings settings;
    friend bool operator==(const Parametric&, const Parametric&) = default;
};

}  // namespace plandrix::doc
