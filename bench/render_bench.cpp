// Rendering work on large inputs: a pattern hatch over a boundary of many
// edges, many segments clipped to a concave region, many dimensions built
// into their geometry, and a table of a million cells laid out.

#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "io/payload/entity_updates.hpp"
#include "render/clip.hpp"
#include "render/dim/builder.hpp"
#include "render/hatch.hpp"
#include "render/table.hpp"

namespace {

using plandrix::doc::Vec2;
namespace render = plandrix::render;

// A notched circle: a concave outline of n vertices around the origin whose
// every other vertex lies 5% inside, the shape of a flattened boundary with
// many small teeth.
std::vector<Vec2> gear(std::size_t n, double r) {
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        const double rr = i % 2 ? r * 0.95 : r;
        pts.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    return pts;
}

void BM_Ansi31Over10000Edges(benchmark::State& state) {
    plandrix::doc::Document doc;
    plandrix::doc::Hatch h;
    h.pattern = "ANSI31";
    h.scale = 1.0;
    const std::vector<render::Contour> contours{gear(10'000, 100.0)};
    std::size_t segments = 0;
    for (auto _ : state) {
        auto segs = render::hatch_pattern_segments(doc, h, contours, 0.0, std::nullopt, nullptr);
        segments = segs.size();
        benchmark::DoNotOptimize(segs);
    }
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_Ansi31Over10000Edges)->Unit(benchmark::kMillisecond);

void BM_ClipMillionSegmentsToConcaveRegion(benchmark::State& state) {
    const auto region = render::ClipRegion::create(gear(4096, 100.0));
    std::vector<std::vector<Vec2>> segments;
    std::uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0 * 240.0 - 120.0;
    };
    for (int i = 0; i < 1'000'000; ++i) {
        const Vec2 a{next(), next()};
        segments.push_back({a, {a.x + next() * 0.05, a.y + next() * 0.05}});
    }
    for (auto _ : state) {
        std::size_t kept = 0;
        for (const auto& s : segments) kept += region->clip_polyline(s).size();
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_ClipMillionSegmentsToConcaveRegion)->Unit(benchmark::kMillisecond);

void BM_ApplyDrawOrderToMillionEntities(benchmark::State& state) {
    plandrix::doc::Store store;
    plandrix::io::payload::SortTable table;
    for (std::uint64_t h = 1; h <= 1'000'000; ++h) {
        store.insert(plandrix::doc::Entity{plandrix::doc::Handle{h}, plandrix::doc::Common{}, plandrix::doc::Line{}});
        if (h % 3 == 0) table[h] = 2'000'000 - h;  // every third entity moved towards the end
    }
    for (auto _ : state) {
        state.PauseTiming();
        plandrix::doc::Store copy = store;
        state.ResumeTiming();
        plandrix::io::payload::apply_sort_order(copy, table);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        copy = plandrix::doc::Store{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyDrawOrderToMillionEntities)->Unit(benchmark::kMillisecond);

}  // namespace

// 10,000 linear dimensions of varied lengths and directions built into
// their geometry (lines, arrowheads, text laid out in the stroke font).
void BM_TenThousandLinearDimensions(benchmark::State& state) {
    plandrix::doc::Document doc;
    std::vector<plandrix::doc::Dimension> dims(10'000);
    for (std::size_t i = 0; i < dims.size(); ++i) {
        auto& d = dims[i];
        const double len = 0.5 + static_cast<double>(i % 97);
        d.kind.value = plandrix::doc::DimKind::Linear{static_cast<double>(i % 7) * 0.25};
        d.p13 = {static_cast<double>(i), 0.0, 0.0};
        d.p14 = {static_cast<double>(i) + len, static_cast<double>(i % 5), 0.0};
        d.defpt = {static_cast<double>(i) + len, 3.0, 0.0};
    }
    std::size_t polylines = 0;
    for (auto _ : state) {
        polylines = 0;
        for (const auto& d : dims) {
            const render::DimensionGeometry g = render::dimension_geometry(doc, d);
            polylines += g.polylines.size();
            benchmark::DoNotOptimize(g);
        }
    }
    state.counters["polylines"] = static_cast<double>(polylines);
}
BENCHMARK(BM_TenThousandLinearDimensions)->Unit(benchmark::kMillisecond);

// A 1000 × 1000 table, every cell with a short text, title and header rows
// on, one custom style on every tenth row: the full layout (fills, joined
// grid lines, texts), not the frame-only fallback.
void BM_LayoutMillionCellTable(benchmark::State& state) {
    plandrix::doc::Document d;
    plandrix::doc::CellStyle shaded;
    shaded.name = "Shaded";
    shaded.fill = plandrix::doc::Color::index(8);
    (void)d.table_styles.front().set_cell_style(shaded);
    plandrix::doc::Table t;
    t.title = t.header = true;
    t.col_widths.assign(1000, 2.0);
    t.row_heights.assign(1000, 0.5);
    t.cells.assign(1000, std::vector<plandrix::doc::TableCell>(1000));
    for (std::size_t r = 0; r < 1000; ++r) {
        for (std::size_t c = 0; c < 1000; ++c) t.cells[r][c].text = std::to_string(r * 1000 + c);
        t.row_styles.push_back(r % 10 == 5 ? "Shaded" : "");
    }
    for (auto _ : state) {
        const render::TableLayout l = render::layout_table(d, t);
        benchmark::DoNotOptimize(l.texts.size());
    }
}
BENCHMARK(BM_LayoutMillionCellTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
