// Filling a large outline: the ring fill on a star of 200,000 edges (target:
// at most 0.3 s per call).

#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "render/fill.hpp"

namespace {

using plandrix::doc::Vec2;
namespace render = plandrix::render;

// A star of n vertices (n edges) about the origin, its points alternating
// between radius r and r / 2.
std::vector<Vec2> star(std::size_t n, double r) {
    std::vector<Vec2> pts;
    pts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double rr = i % 2 ? r * 0.5 : r;
        pts.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    return pts;
}

void BM_FillRingsStar200000Edges(benchmark::State& state) {
    const std::vector<std::vector<Vec2>> rings{star(200'000, 100.0)};
    std::size_t points = 0;
    for (auto _ : state) {
        const std::vector<Vec2> tris = render::fill_rings(rings);
        points = tris.size();
        benchmark::DoNotOptimize(tris.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_FillRingsStar200000Edges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
