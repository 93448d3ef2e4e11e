#include "doc/parametric.hpp"

#include <array>

namespace plandrix::doc {

namespace {

constexpr std::array<std::string_view, 16> kKindNames{
    "coincident", "collinear", "concentric", "fix",    "parallel", "perpendicular", "horizontal", "vertical",
    "tangent",    "smooth",    "symmetric",  "equal",  "angular",  "radius",        "diameter",   "distance"};
constexpr std::array<std::string_view, 3> kOrientationNames{"aligned", "horizontal", "vertical"};
constexpr std::array<std::string_view, 7> kSubNames{"whole", "start", "end", "mid", "center", "vertex", "segment"};

template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}

}  // namespace

std::string_view ConstraintKind::name() const { return kKindNames[static_cast<std::size_t>(type) % kKindNames.size()]; }

std::optional<ConstraintKind> ConstraintKind::from_name(std::string_view name) {
    const auto i = index_of(kKindNames, name);
    if (!i || static_cast<ConstraintType>(*i) == ConstraintType::Distance) return std::nullopt;
    return ConstraintKind{static_cast<ConstraintType>(*i), DistanceOrientation::Aligned};
}

std::string_view distance_orientation_name(DistanceOrientation o) {
    return kOrientationNames[static_cast<std::size_t>(o) % kOrientationNames.size()];
}

std::optional<DistanceOrientation> distance_orientation_from_name(std::string_view name) {
    const auto i = index_of(kOrientationNames, name);
    if (!i) return std::nullopt;
    return static_cast<DistanceOrientation>(*i);
}

std::string_view Sub::name() const { return kSubNames[static_cast<std::size_t>(kind) % kSubNames.size()]; }

std::optional<Sub::Kind> Sub::from_name(std::string_view name) {
    const auto i = index_of(kSubNames, name);
    if (!i) return std::nullopt;
    return static_cast<Sub::Kind>(*i);
}

}  // namespace plandrix::doc
