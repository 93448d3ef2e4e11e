// The JSON views and the checks built on them, over drawings of a million
// objects: the finiteness check every command ends with, the text form of
// mixed entities, the first page of the entities query and the audit.

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "doc/entity_json.hpp"
#include "engine/audit.hpp"
#include "engine/session.hpp"

namespace {

using namespace plandrix;

constexpr std::uint64_t kObjects = 1'000'000;

doc::EntityKind mixed_kind(std::uint64_t i) {
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    switch (i % 5) {
        case 0: return doc::Line{{x, y, 0}, {x + 1.5, y + 0.25, 0}};
        case 1: return doc::Circle{{x, y, 0}, 0.75};
        case 2: return doc::Arc{{x, y, 0}, 2.0, 0.0, 1.5707963267948966};
        case 3: {
            doc::LwPolyline p;
            p.vertices = {{{x, y}, 0, 0, 0}, {{x + 1, y}, 0.5, 0, 0}, {{x + 1, y + 1}, 0, 0, 0}};
            p.closed = true;
            return p;
        }
        default: {
            doc::Text t;
            t.insert = {x, y, 0};
            t.height = 2.5;
            t.value = "Room 101";
            return t;
        }
    }
}

std::vector<doc::Entity> make_entities(bool only_lines) {
    std::vector<doc::Entity> out;
    out.reserve(kObjects);
    for (std::uint64_t i = 0; i < kObjects; ++i) {
        doc::Entity e;
        e.handle = doc::Handle{0x100 + i};
        e.kind = only_lines ? doc::EntityKind(doc::Line{{0, 0, 0}, {1, 1, 0}}) : mixed_kind(i);
        out.push_back(std::move(e));
    }
    return out;
}

doc::Document make_document(bool only_lines) {
    doc::Document d;
    for (doc::Entity& e : make_entities(only_lines)) d.model.insert(std::move(e));
    d.handle_seed = 0x100 + kObjects;
    return d;
}

void BM_AllFinite(benchmark::State& state) {
    const std::vector<doc::Entity> entities = make_entities(false);
    for (auto _ : state) {
        std::size_t ok = 0;
        for (const doc::Entity& e : entities) ok += doc::entity_all_finite(e) ? 1 : 0;
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}
BENCHMARK(BM_AllFinite)->Unit(benchmark::kMillisecond);

void BM_TextForm(benchmark::State& state) {
    const std::vector<doc::Entity> entities = make_entities(false);
    // The buffer is sized once, as a caller writing many views would keep it.
    std::string out;
    for (const doc::Entity& e : entities) e.kind.write_json(out);
    for (auto _ : state) {
        out.clear();
        for (const doc::Entity& e : entities) e.kind.write_json(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}
BENCHMARK(BM_TextForm)->Unit(benchmark::kMillisecond);

void BM_EntitiesFirstPage(benchmark::State& state) {
    engine::Session session;
    session.open_document(make_document(true), "bench", std::nullopt);
    const nlohmann::json params = nlohmann::json::object();
    for (auto _ : state) {
        auto r = session.run_command_json("entities", params);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_EntitiesFirstPage)->Unit(benchmark::kMillisecond);

void BM_Audit(benchmark::State& state) {
    const doc::Document base = make_document(false);
    for (auto _ : state) {
        state.PauseTiming();
        doc::Document copy = base;  // shares the groups; the audit copies what it changes
        state.ResumeTiming();
        auto issues = engine::audit::check_drawing(copy);
        benchmark::DoNotOptimize(issues);
    }
}
BENCHMARK(BM_Audit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
