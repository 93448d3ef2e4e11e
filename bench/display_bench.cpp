// Display lists of big drawings and their painting: the build of a model
// space of 1,000,000 lines and 100,000 circles on the work pool and on one
// thread (the lists must be identical), painting 1,000,000 hairlines and
// 200,000 triangles into a 4096 × 4096 image, and the ring fill of a star of
// 200,000 edges.

#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include "doc/document.hpp"
#include "render/build.hpp"
#include "render/fill.hpp"
#include "render/raster.hpp"
#include "render/sheet.hpp"

namespace {

namespace doc = plandrix::doc;
namespace render = plandrix::render;
using doc::Vec2;

constexpr std::size_t kLines = 1'000'000;
constexpr std::size_t kCircles = 100'000;

// Lines on a 1000 × 1000 grid and circles on a coarser one over the same
// square, the way a dense plan fills its sheet.
const doc::Document& big_drawing() {
    static const doc::Document drawing = [] {
        doc::Document d;
        std::vector<doc::Entity> entities;
        entities.reserve(kLines + kCircles);
        std::uint64_t handle = doc::Document::kFirstHandle;
        for (std::size_t i = 0; i < kLines; ++i) {
            const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
            entities.push_back(doc::Entity{doc::Handle{handle++}, doc::Common{},
                                           doc::Line{{x, y, 0}, {x + 0.8, y + 0.3 * static_cast<double>(i % 3), 0}}});
        }
        for (std::size_t i = 0; i < kCircles; ++i) {
            const double x = 1.5 + static_cast<double>(i % 316) * 3.16, y = 1.5 + static_cast<double>(i / 316) * 3.16;
            entities.push_back(doc::Entity{doc::Handle{handle++}, doc::Common{}, doc::Circle{{x, y, 0}, 1.2}});
        }
        if (!d.load_entities(doc::Space::model(), std::move(entities))) std::abort();
        return d;
    }();
    return drawing;
}

render::DisplayList build_big(bool one_thread) {
    const doc::Document& d = big_drawing();
    if (!one_thread) return render::build_display_list(d, doc::Space::model(), render::RenderSettings{}, false);
    tbb::task_arena single(1);
    render::DisplayList list;
    single.execute([&] { list = render::build_display_list(d, doc::Space::model(), render::RenderSettings{}, false); });
    return list;
}

bool same_lists(const render::DisplayList& a, const render::DisplayList& b) {
    return a.primitives == b.primitives && a.stroke_points.size() == b.stroke_points.size() &&
           std::equal(a.stroke_points.begin(), a.stroke_points.end(), b.stroke_points.begin(),
                      [](Vec2 p, Vec2 q) { return p.x == q.x && p.y == q.y; }) &&
           a.fill_points.size() == b.fill_points.size() && a.extents == b.extents &&
           a.nested_count == b.nested_count;
}

void BM_BuildDisplayListParallel(benchmark::State& state) {
    big_drawing();
    std::size_t primitives = 0;
    for (auto _ : state) {
        render::DisplayList list = build_big(false);
        primitives = list.primitives.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["primitives"] = static_cast<double>(primitives);
}
BENCHMARK(BM_BuildDisplayListParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildDisplayListSequential(benchmark::State& state) {
    const render::DisplayList parallel = build_big(false);
    bool identical = true;
    for (auto _ : state) {
        render::DisplayList list = build_big(true);
        identical = identical && same_lists(list, parallel);
        benchmark::DoNotOptimize(list);
    }
    state.counters["identical"] = identical ? 1 : 0;
    if (!identical) state.SkipWithError("the one-thread list differs from the parallel one");
}
BENCHMARK(BM_BuildDisplayListSequential)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4096 × 4096 view of the square 0 … 1000 on both axes.
render::RasterView square_view() {
    const render::FitView fit = render::fit_view(render::Rect{0, 0, 1000, 1000}, 4096, 4096, 0.0);
    return render::RasterView{fit.centre_x, fit.centre_y, fit.scale, 4096, 4096};
}

void push(render::DisplayList& list, render::PrimitiveKind kind, std::span<const Vec2> pts) {
    render::Primitive p;
    p.kind = kind;
    auto& dst = kind == render::PrimitiveKind::Triangles ? list.fill_points : list.stroke_points;
    p.first = static_cast<std::uint32_t>(dst.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    dst.insert(dst.end(), pts.begin(), pts.end());
    list.primitives.push_back(p);
}

void BM_PaintMillionHairlines(benchmark::State& state) {
    render::DisplayList list;
    for (std::size_t i = 0; i < kLines; ++i) {
        const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
        const Vec2 pts[2] = {{x, y}, {x + 0.8, y + 0.3 * static_cast<double>(i % 3)}};
        push(list, render::PrimitiveKind::Stroke, pts);
    }
    const render::RasterView view = square_view();
    for (auto _ : state) {
        auto image = render::paint_raster(list, view, render::RasterStyle{});
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PaintMillionHairlines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Paint200000Triangles(benchmark::State& state) {
    render::DisplayList list;
    std::vector<Vec2> tris;
    for (std::size_t i = 0; i < 200'000; ++i) {
        const double x = static_cast<double>(i % 448) * 2.23, y = static_cast<double>(i / 448) * 2.23;
        tris.insert(tris.end(), {{x, y}, {x + 1.9, y + 0.2}, {x + 0.7, y + 1.8}});
        if (tris.size() == 600) {  // hatch-sized fills of 200 triangles
            push(list, render::PrimitiveKind::Triangles, tris);
            tris.clear();
        }
    }
    const render::RasterView view = square_view();
    for (auto _ : state) {
        auto image = render::paint_raster(list, view, render::RasterStyle{});
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Paint200000Triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillStarOf200000Edges(benchmark::State& state) {
    constexpr std::size_t kEdges = 200'000;
    std::vector<Vec2> star;
    star.reserve(kEdges);
    for (std::size_t i = 0; i < kEdges; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(kEdges);
        const double r = i % 2 ? 40.0 : 100.0;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const std::vector<std::vector<Vec2>> rings{star};
    std::size_t corners = 0;
    for (auto _ : state) {
        auto tris = render::fill_rings(rings);
        corners = tris.size();
        benchmark::DoNotOptimize(tris);
    }
    state.counters["triangles"] = static_cast<double>(corners / 3);
}
BENCHMARK(BM_FillStarOf200000Edges)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
