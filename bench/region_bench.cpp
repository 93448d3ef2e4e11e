// Cost of the hatch boundary search in the geometry kernel: the planar graph
// of crossing lines, the face around a point with its islands, and the
// snapping of open ends that runs before it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "geom/angle.hpp"
#include "geom/region.hpp"

namespace {

using plandrix::geom::kTwoPi;
using plandrix::geom::Vec2;
namespace region = plandrix::geom::region;

// Half the lines horizontal, half vertical, one unit apart.
std::vector<std::vector<Vec2>> grid_lines(std::size_t n) {
    std::vector<std::vector<Vec2>> out;
    const double side = static_cast<double>(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i) {
        const double at = static_cast<double>(i);
        out.push_back({{-1.0, at}, {side, at}});
        out.push_back({{at, -1.0}, {at, side}});
    }
    return out;
}

// Lines tangent to a circle of radius 10 at evenly spread angles, each 40
// long, so that every line crosses a good share of the others and the area
// around the centre is a polygon of n sides.
std::vector<std::vector<Vec2>> tangent_lines(std::size_t n) {
    std::vector<std::vector<Vec2>> out;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
        const Vec2 touch{10.0 * std::cos(a), 10.0 * std::sin(a)};
        const Vec2 along{-std::sin(a), std::cos(a)};
        out.push_back({touch - along * 20.0, touch + along * 20.0});
    }
    return out;
}

void BM_HatchBoundaryGrid(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto lines = grid_lines(n);
    const double mid = static_cast<double>(n / 4) + 0.5;
    for (auto _ : state) benchmark::DoNotOptimize(region::hatch_boundary(lines, {mid, mid}, 1e-9, 0.0));
}
BENCHMARK(BM_HatchBoundaryGrid)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_HatchBoundaryTangents(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto lines = tangent_lines(n);
    for (auto _ : state) benchmark::DoNotOptimize(region::hatch_boundary(lines, {0.0, 0.0}, 1e-9, 0.0));
}
BENCHMARK(BM_HatchBoundaryTangents)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SnapOpenEnds(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto lines = grid_lines(n);
    for (auto _ : state) benchmark::DoNotOptimize(region::snap_open_ends(lines, 0.01, 1e-9));
}
BENCHMARK(BM_SnapOpenEnds)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
