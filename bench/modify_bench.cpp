// Speed of the modify commands:
// - a JSON fence trim of 2,000 lines between two edges in a drawing of
//   20,000 objects (target: 2 s or less), with the edges listed and with
//   every shown object of the space as a cutting edge;
// - JOIN of 5,000 lines given in scattered order, some reversed, that form
//   one zigzag chain (target: 1 s or less);
// - the OFFSET preview of a spline at one cursor position: the offset
//   geometry the preview draws (target: 5 ms or less per cursor move).
//
// Each iteration trims a fresh copy of the drawing: the copy is made with
// the timer paused.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/cmd/modify/offset.hpp"
#include "engine/session.hpp"

namespace {

namespace doc = plandrix::doc;
namespace engine = plandrix::engine;

struct TrimDrawing {
    doc::Document document;
    std::string low_edge;
    std::string high_edge;
};

// 2,000 vertical lines from y 0 to 10 between the edges y = 3 and y = 7,
// and 17,998 short lines well away from them.
const TrimDrawing& trim_drawing() {
    static const TrimDrawing made = [] {
        TrimDrawing t;
        doc::Document& d = t.document;
        for (int i = 0; i < 2000; ++i) {
            const double x = i * 1.0;
            (void)d.add_entity(doc::Space::model(), {}, doc::Line{{x, 0, 0}, {x, 10, 0}});
        }
        t.low_edge = d.add_entity(doc::Space::model(), {}, doc::Line{{-10, 3, 0}, {2010, 3, 0}})->to_hex();
        t.high_edge = d.add_entity(doc::Space::model(), {}, doc::Line{{-10, 7, 0}, {2010, 7, 0}})->to_hex();
        for (int i = 0; i < 17998; ++i) {
            const double x = (i % 200) * 10.0;
            const double y = 100.0 + (i / 200) * 10.0;
            (void)d.add_entity(doc::Space::model(), {}, doc::Line{{x, y, 0}, {x + 6, y + 3, 0}});
        }
        return t;
    }();
    return made;
}

// Times one command per iteration, each on a fresh session over the drawing;
// `ok` checks the answer.
template <class Ok>
void time_command(benchmark::State& state, const doc::Document& document, const char* name,
                  const nlohmann::json& params, Ok ok) {
    for (auto _ : state) {
        state.PauseTiming();
        engine::Session session;
        session.open_document(document, "bench", std::nullopt);
        state.ResumeTiming();
        auto r = session.run_command_json(name, params);
        if (!r || !ok(*r)) state.SkipWithError("the command failed");
        benchmark::DoNotOptimize(r);
    }
}

void fence_trim(benchmark::State& state, bool listed_edges) {
    const TrimDrawing& t = trim_drawing();
    nlohmann::json params{{"fence", {{-5, 5}, {2005, 5}}}};
    if (listed_edges) params["edges"] = {t.low_edge, t.high_edge};
    time_command(state, t.document, "trim", params, [](const nlohmann::json& r) { return r["trimmed"] == 2000; });
}

void BM_FenceTrimListedEdges(benchmark::State& state) { fence_trim(state, true); }
void BM_FenceTrimAllEdges(benchmark::State& state) { fence_trim(state, false); }

struct JoinDrawing {
    doc::Document document;
    nlohmann::json handles = nlohmann::json::array();
};

const JoinDrawing& join_drawing() {
    static const JoinDrawing made = [] {
        JoinDrawing j;
        std::vector<std::pair<doc::Vec3, doc::Vec3>> lines;
        for (int i = 0; i < 5000; ++i) {
            const doc::Vec3 a{i * 1.0, (i % 2) * 1.0, 0};
            const doc::Vec3 b{(i + 1) * 1.0, ((i + 1) % 2) * 1.0, 0};
            lines.push_back(i % 3 == 0 ? std::pair{b, a} : std::pair{a, b});
        }
        std::mt19937 random(7);
        std::shuffle(lines.begin(), lines.end(), random);
        for (const auto& [a, b] : lines)
            j.handles.push_back(j.document.add_entity(doc::Space::model(), {}, doc::Line{a, b})->to_hex());
        return j;
    }();
    return made;
}

void BM_JoinScatteredLines(benchmark::State& state) {
    const JoinDrawing& j = join_drawing();
    time_command(state, j.document, "join", {{"handles", j.handles}},
                 [](const nlohmann::json& r) { return r.contains("handle"); });
}

void BM_OffsetSplinePreview(benchmark::State& state) {
    plandrix::geom::Spline s;
    s.degree = 3;
    for (int i = 0; i < 12; ++i) s.control.push_back({i * 10.0, (i % 2) * 25.0});
    s.knots = {0, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) s.knots.push_back(i / 9.0);
    s.knots.insert(s.knots.end(), {1, 1, 1, 1});
    const doc::EntityKind kind = s;
    double y = 40.0;
    for (auto _ : state) {
        y += 0.01;  // the cursor moves a little each time
        auto moved = plandrix::engine::cmd::modify::offset_geometry(kind, 2.0, {55.0, y});
        benchmark::DoNotOptimize(moved);
    }
}

BENCHMARK(BM_OffsetSplinePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinScatteredLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FenceTrimListedEdges)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FenceTrimAllEdges)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
