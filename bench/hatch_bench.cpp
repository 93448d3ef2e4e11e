// Speed of hatching by an internal point: the `hatch` run over JSON picks a
// point inside a polygon bounded by 10, 100 or 1,000 lines that cross at its
// corners, in a drawing that also holds 1,000 or 100,000 unrelated lines
// elsewhere. The boundary search looks only at the objects near the point
// (through the spatial index), so the figures for 100,000 unrelated objects
// should match those for 1,000.
//
// Every pass starts from the same prebuilt drawing, shared with the
// session's document as an opened drawing is; the hatch a pass adds is
// dropped again by putting that drawing back.

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "engine/cmd/hatch/boundary.hpp"
#include "engine/session.hpp"

namespace {

using plandrix::engine::Session;
namespace doc = plandrix::doc;
namespace hatch = plandrix::engine::cmd::hatch;

constexpr double kPi = std::numbers::pi;

// The unrelated lines fill this square, away from the polygon at the origin,
// whatever their number, so that the drawing's size stays the same.
constexpr double kClutterX = 2000.0;
constexpr double kClutterSide = 10000.0;

void add_line(doc::Document& d, doc::Vec2 a, doc::Vec2 b) {
    (void)d.add_entity(doc::Space::model(), {}, doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}});
}

// A regular polygon of `sides` unit-long sides around the origin, each side a
// line reaching a tenth of a side past both corners.
void add_polygon(doc::Document& d, std::int64_t sides) {
    const double n = static_cast<double>(sides);
    const double corner_radius = 0.5 / std::sin(kPi / n);
    auto corner = [&](std::int64_t k) {
        const double a = 2.0 * kPi * static_cast<double>(k) / n;
        return doc::Vec2{corner_radius * std::cos(a), corner_radius * std::sin(a)};
    };
    for (std::int64_t k = 0; k < sides; ++k) {
        const doc::Vec2 p = corner(k);
        const doc::Vec2 q = corner(k + 1);
        const doc::Vec2 over = (q - p) * 0.1;
        add_line(d, p - over, q + over);
    }
}

void add_clutter(doc::Document& d, std::int64_t count) {
    const auto per_row = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    const double step = kClutterSide / static_cast<double>(per_row);
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = kClutterX + static_cast<double>(i % per_row) * step;
        const double y = static_cast<double>(i / per_row) * step;
        add_line(d, {x, y}, {x + step * 0.5, y + step * 0.5});
    }
}

const doc::Shared<doc::Document>& prebuilt_drawing(std::int64_t sides, std::int64_t unrelated) {
    static std::map<std::pair<std::int64_t, std::int64_t>, doc::Shared<doc::Document>> drawings;
    auto it = drawings.find({sides, unrelated});
    if (it == drawings.end()) {
        doc::Document d;
        add_clutter(d, unrelated / 2);
        add_polygon(d, sides);
        add_clutter(d, unrelated - unrelated / 2);
        it = drawings.emplace(std::pair{sides, unrelated}, doc::make_shared_record<doc::Document>(std::move(d))).first;
    }
    return it->second;
}

Session session_on(const doc::Shared<doc::Document>& drawing) {
    Session session;
    session.open_document(doc::Document(), "Bench", std::nullopt);
    session.current_document()->model = drawing;
    session.current_document()->saved_model = drawing;
    return session;
}

void BM_HatchByPoint(benchmark::State& state) {
    const doc::Shared<doc::Document>& drawing = prebuilt_drawing(state.range(0), state.range(1));
    Session session = session_on(drawing);
    const nlohmann::json params = {{"points", {{0.0, 0.0}}}};
    // The first search builds the spatial index; passes measure searches.
    if (!session.run_command_json("hatch", params)) state.SkipWithError("the hatch failed");
    for (auto _ : state) {
        session.current_document()->model = drawing;
        session.current_document()->undo = {};
        auto result = session.run_command_json("hatch", params);
        if (!result) {
            state.SkipWithError(result.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel("lines " + std::to_string(state.range(0)) + ", unrelated " + std::to_string(state.range(1)));
}

void BM_BoundarySearch(benchmark::State& state) {
    const doc::Shared<doc::Document>& drawing = prebuilt_drawing(state.range(0), state.range(1));
    Session session = session_on(drawing);
    if (!hatch::find_hatch_boundary(session, 0.0, 0.0)) state.SkipWithError("no boundary");
    for (auto _ : state) {
        auto loops = hatch::find_hatch_boundary(session, 0.0, 0.0);
        if (!loops || loops->front().sources.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("wrong boundary");
            break;
        }
        benchmark::DoNotOptimize(loops);
    }
}

void polygon_sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t sides : {10, 100, 1000})
        for (std::int64_t unrelated : {1000, 100000}) b->Args({sides, unrelated});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_HatchByPoint)->Apply(polygon_sizes);
BENCHMARK(BM_BoundarySearch)->Apply(polygon_sizes);

}  // namespace

BENCHMARK_MAIN();
