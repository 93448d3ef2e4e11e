// Speed of the placement aids over large spaces.
//
// Spatial index, at 1,000 and 1,000,000 random lines and arcs:
//   - build: measuring every entity and bulk-loading the tree (the cache is
//     defeated by giving each round a new DIMSCALE, which every snapshot's
//     context includes);
//   - query: a rectangle of about 1/100 of the drawing's width at a random
//     place; the counter `found` is the mean number of positions answered;
//   - one edit: moving one entity and asking for the index again, which
//     re-measures one group and patches a copy of the tree; the counter
//     `patched` is 1 when every round patched rather than rebuilt. At 1,000
//     entities the space is a single group, so each edit rebuilds (0).
//
// Object snap at a random cursor over the same spaces (BM_OsnapAtCursor).
//
// Spaces are built once per size by `random_document` and shared by the
// cases.

#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "engine/snap.hpp"
#include "engine/spatial.hpp"

namespace {

using plandrix::doc::Document;
using plandrix::doc::HeaderValue;
using plandrix::doc::Space;
using plandrix::engine::SpatialIndex;

// The side of the square the entities of a space of n entities lie in: about
// ten units per entity along each axis of a square grid.
double side_for(std::int64_t n) { return 10.0 * std::sqrt(static_cast<double>(n)); }

// Random short lines and arcs, half of each, in the square of `side_for(n)`.
const Document& random_document(std::int64_t n) {
    static std::map<std::int64_t, Document> docs;
    auto it = docs.find(n);
    if (it != docs.end()) return it->second;
    Document d;
    std::mt19937_64 rng(42);
    const double side = side_for(n);
    std::uniform_real_distribution<double> pos(0.0, side);
    std::uniform_real_distribution<double> small(-5.0, 5.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = pos(rng);
        const double y = pos(rng);
        if (i % 2 == 0)
            (void)d.add_entity(Space::model(), {}, plandrix::doc::Line{{x, y, 0}, {x + small(rng), y + small(rng), 0}});
        else
            (void)d.add_entity(Space::model(), {},
                               plandrix::doc::Arc{{x, y, 0}, 1.0 + std::abs(small(rng)), angle(rng), angle(rng)});
    }
    return docs.emplace(n, std::move(d)).first->second;
}

void index_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
}

void BM_SpatialIndexBuild(benchmark::State& state) {
    Document d = random_document(state.range(0));
    double dimscale = 1.0;
    for (auto _ : state) {
        dimscale += 1.0;
        d.header.set("DIMSCALE", HeaderValue{HeaderValue::Real{dimscale}});
        benchmark::DoNotOptimize(SpatialIndex::update(d, d.model));
    }
}
BENCHMARK(BM_SpatialIndexBuild)->Apply(index_sizes);

void BM_SpatialIndexQuery(benchmark::State& state) {
    const Document& d = random_document(state.range(0));
    const auto index = SpatialIndex::update(d, d.model);
    const double side = side_for(state.range(0));
    const double w = side / 100.0;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0.0, side - w);
    std::uint64_t found = 0;
    for (auto _ : state) {
        const double x = pos(rng);
        const double y = pos(rng);
        const auto got = index->query_rect({{x, y}, {x + w, y + w}}, true);
        found += got ? got->size() : 0;
        benchmark::DoNotOptimize(got);
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpatialIndexQuery)->Apply(index_sizes);

void BM_SpatialIndexOneEdit(benchmark::State& state) {
    Document d = random_document(state.range(0));
    SpatialIndex::update(d, d.model);
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<std::int64_t> pick(0, state.range(0) - 1);
    bool all_patched = true;
    for (auto _ : state) {
        const plandrix::doc::Handle h{Document::kFirstHandle + static_cast<std::uint64_t>(pick(rng))};
        (void)d.update_entity(h, [](plandrix::doc::Entity& e) { e.common.ltscale += 1.0; });
        const auto index = SpatialIndex::update(d, d.model);
        all_patched = all_patched && index->build() == SpatialIndex::Build::Patched;
        benchmark::DoNotOptimize(index);
    }
    state.counters["patched"] = all_patched ? 1.0 : 0.0;
}
BENCHMARK(BM_SpatialIndexOneEdit)->Apply(index_sizes);

// Object snap at a cursor: one `osnap` with the running modes endpoint,
// midpoint, centre, intersection and nearest at a random place, aperture 5
// (about half the spacing of the entities), through the space's index. The
// counter `found` is the share of queries that caught a point.
void BM_OsnapAtCursor(benchmark::State& state) {
    const Document& d = random_document(state.range(0));
    const auto index = SpatialIndex::update(d, d.model);
    const double side = side_for(state.range(0));
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> pos(0.0, side);
    std::uint64_t found = 0;
    for (auto _ : state) {
        const plandrix::doc::Vec2 cursor{pos(rng), pos(rng)};
        const auto got = plandrix::engine::osnap(d, Space::model(), index, cursor, 5.0, 1 | 2 | 4 | 32 | 512,
                                                 std::nullopt, false);
        found += got.first.found() ? 1 : 0;
        benchmark::DoNotOptimize(got);
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OsnapAtCursor)->Apply(index_sizes);

}  // namespace

BENCHMARK_MAIN();
