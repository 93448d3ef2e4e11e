// Throughput of the geometry kernel's hot paths. Each benchmark is its own
// function; add new ones beside the others.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "doc/document.hpp"
#include "geom/angle.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"
#include "geom/segment.hpp"

namespace {

using plandrix::geom::kTwoPi;
using plandrix::geom::Segment;
using plandrix::geom::Vec2;

// A reproducible mix of line and arc segments in a 100 × 100 square, half of
// each kind, as trim, extend and the intersection snap meet them.
std::vector<Segment> mixed_segments(std::size_t n) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> coord(0.0, 100.0);
    std::uniform_real_distribution<double> angle(0.0, kTwoPi);
    std::uniform_real_distribution<double> radius(1.0, 30.0);
    std::vector<Segment> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            out.push_back({Segment::Line{{coord(rng), coord(rng)}, {coord(rng), coord(rng)}}});
        } else {
            out.push_back({Segment::Arc{i % 4 == 1, {coord(rng), coord(rng)}, radius(rng), angle(rng), angle(rng)}});
        }
    }
    return out;
}

// Every pair of a set of segments, bounded and extended.
void BM_SegmentIntersections(benchmark::State& state) {
    const std::vector<Segment> segs = mixed_segments(static_cast<std::size_t>(state.range(0)));
    const bool extend = state.range(1) != 0;
    std::size_t pairs = 0;
    for (auto _ : state) {
        std::size_t hits = 0;
        for (std::size_t i = 0; i < segs.size(); ++i) {
            for (std::size_t j = i + 1; j < segs.size(); ++j) {
                hits += plandrix::geom::segment_intersections(segs[i], segs[j], extend).size();
            }
        }
        benchmark::DoNotOptimize(hits);
        pairs += segs.size() * (segs.size() - 1) / 2;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(pairs));
}
BENCHMARK(BM_SegmentIntersections)->Args({256, 0})->Args({256, 1});

// A clamped cubic with `n` control points along a wave, rational when asked.
plandrix::geom::Spline wavy_spline(std::size_t n, bool rational) {
    std::vector<Vec2> control;
    for (std::size_t i = 0; i < n; ++i) control.push_back({double(i), (i % 2 ? 5.0 : -5.0) + 0.01 * double(i)});
    plandrix::geom::Spline s = plandrix::geom::nurbs::uniform_knots(std::move(control), 3);
    if (rational)
        for (std::size_t i = 0; i < n; ++i) s.weights.push_back(1.0 + 0.5 * double(i % 3));
    return s;
}

// Uniform tessellation as rendering asks for it: points produced per second.
void BM_NurbsTessellate(benchmark::State& state) {
    const plandrix::geom::Spline s = wavy_spline(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    std::size_t points = 0;
    for (auto _ : state) {
        const std::vector<Vec2> pts = plandrix::geom::nurbs::tessellate(s, 0.01);
        benchmark::DoNotOptimize(pts.data());
        points += pts.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(points));
}
BENCHMARK(BM_NurbsTessellate)->Args({8, 0})->Args({8, 1})->Args({200, 0})->Args({200, 1});

// A model space of `n` entities in a 1000 × 1000 square: lines, arcs,
// circles, bulged polylines and texts in turn.
plandrix::doc::Document mixed_space(std::size_t n) {
    namespace doc = plandrix::doc;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(0.0, 1000.0);
    std::uniform_real_distribution<double> angle(0.0, kTwoPi);
    std::uniform_real_distribution<double> size(0.5, 20.0);
    doc::Document d;
    for (std::size_t i = 0; i < n; ++i) {
        const plandrix::geom::Vec3 p{coord(rng), coord(rng), 0.0};
        doc::EntityKind kind;
        switch (i % 5) {
            case 0: kind = doc::Line{p, {p.x + size(rng), p.y + size(rng), 0.0}}; break;
            case 1: kind = doc::Arc{p, size(rng), angle(rng), angle(rng)}; break;
            case 2: kind = doc::Circle{p, size(rng)}; break;
            case 3: {
                doc::LwPolyline pl;
                pl.vertices = {{p.xy(), 0.5}, {{p.x + size(rng), p.y}, 0.0}, {{p.x, p.y + size(rng)}, 0.0}};
                pl.closed = true;
                kind = std::move(pl);
                break;
            }
            default: {
                doc::Text t;
                t.insert = p;
                t.height = size(rng) / 10.0;
                t.rotation = angle(rng);
                t.value = "Room " + std::to_string(i);
                kind = std::move(t);
                break;
            }
        }
        (void)d.add_entity(doc::Space::model(), doc::Common{}, std::move(kind));
    }
    return d;
}

// Zoom to extents over a whole space; the cost per entity should not grow
// with the size of the space.
void BM_SpaceExtents(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const plandrix::doc::Document d = mixed_space(n);
    for (auto _ : state) {
        const plandrix::geom::Extents box = d.extents(plandrix::doc::Space::model());
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_SpaceExtents)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
