// Speed of selecting objects and of undo and redo:
// - a pick in a model space of 100,000 lines (target: 1 ms or less);
// - a window and a crossing over a quarter of it (target: 100 ms or less);
// - a fence of 100 points across it (target: 50 ms or less);
// - undo and redo of one change in drawings of 1,000 and of 1,000,000
//   entities, whose cost must stay flat in the size of the drawing.
//
// The spatial index is built once before the timing (the first query of a
// store builds it and every later query reuses it), as in an editing session.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "engine/picking.hpp"
#include "engine/select_geometry.hpp"
#include "engine/session.hpp"

namespace {

namespace doc = plandrix::doc;
namespace engine = plandrix::engine;

// Short lines on a square grid, `side` by `side` cells of 10 units.
std::shared_ptr<const doc::Document> grid(std::size_t count) {
    static std::map<std::size_t, std::shared_ptr<const doc::Document>> made;
    auto& slot = made[count];
    if (slot) return slot;
    auto d = std::make_shared<doc::Document>();
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % side) * 10.0;
        const double y = static_cast<double>(i / side) * 10.0;
        (void)d->add_entity(doc::Space::model(), {}, doc::Line{{x, y, 0}, {x + 6, y + 3, 0}});
    }
    slot = d;
    return slot;
}

double extent(std::size_t count) { return std::ceil(std::sqrt(static_cast<double>(count))) * 10.0; }

void BM_Pick(benchmark::State& state) {
    const auto d = grid(100'000);
    (void)engine::pick_entity_near(*d, doc::Space::model(), 3, 1.5, 0.05);
    double x = 0;
    for (auto _ : state) {
        x = std::fmod(x + 1230.0, extent(100'000));
        benchmark::DoNotOptimize(engine::pick_entity_near(*d, doc::Space::model(), x + 3, 1501.5, 0.05));
    }
}
BENCHMARK(BM_Pick)->Unit(benchmark::kMicrosecond);

void BM_QuarterArea(benchmark::State& state) {
    const auto d = grid(100'000);
    const double half = extent(100'000) / 2;
    const plandrix::geom::Extents quarter{{0, 0}, {half, half}};
    const bool crossing = state.range(0) != 0;
    std::size_t found = 0;
    for (auto _ : state) {
        found = engine::entities_in_rect(*d, doc::Space::model(), quarter, crossing).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_QuarterArea)->Arg(0)->Arg(1)->ArgName("crossing")->Unit(benchmark::kMillisecond);

void BM_Fence(benchmark::State& state) {
    const auto d = grid(100'000);
    const double size = extent(100'000);
    std::vector<doc::Vec2> fence;
    for (int i = 0; i < 100; ++i) {
        const double t = i / 99.0;
        fence.push_back({t * size, (i % 2 == 0 ? 0.25 : 0.75) * size});
    }
    std::size_t found = 0;
    for (auto _ : state) {
        found = engine::objects_crossing_fence(*d, doc::Space::model(), fence).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Fence)->Unit(benchmark::kMillisecond);

// One undo and one redo of a line added to a drawing of `range(0)`
// entities.
void BM_UndoRedo(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    engine::Session session;
    session.open_document(*grid(count), "bench", std::nullopt);
    if (!session.run_command_json("line", {{"points", {{0, 0}, {1, 1}}}}) ||
        session.current_document()->undo.steps.size() != 1) {
        state.SkipWithError("the change was not recorded");
        return;
    }
    for (auto _ : state) {
        auto undone = session.undo();
        auto redone = session.redo();
        if (!undone || !*undone || !redone || !*redone) {
            state.SkipWithError("nothing was undone or redone");
            break;
        }
    }
}
BENCHMARK(BM_UndoRedo)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
