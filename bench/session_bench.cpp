// Speed of running commands from JSON: 10,000 runs that each add one line
// and record their undo step, on a drawing of 1,000 and of 1,000,000
// entities. An undo step keeps the drawing from before the command by
// sharing it, so the cost per command must not grow with the drawing: the
// figure at 1,000,000 should stay within twice the one at 1,000.
//
// The drawing starts from one prebuilt model per size, shared with the
// session's document the way an opened drawing is, so every pass begins with
// the same first copy on write.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace {

using plandrix::engine::CommandError;
using plandrix::engine::CommandFamily;
using plandrix::engine::CommandList;
using plandrix::engine::CommandSpec;
using plandrix::engine::Session;
namespace doc = plandrix::doc;

constexpr int kCommandsPerPass = 10'000;

// A command of this program only: adds the line from "x" to "x" + 1.
CommandList bench_commands() {
    CommandSpec line;
    line.name = "bench.line";
    line.label = "Line";
    line.records_undo = true;
    line.run = [](Session& session, const nlohmann::json& params) -> std::expected<nlohmann::json, CommandError> {
        const double x = params.at("x").get<double>();
        auto h = session.add_entity(doc::Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}});
        if (!h) return std::unexpected(h.error());
        return nlohmann::json{{"handle", h->to_hex()}};
    };
    return {line};
}

const bool registered = plandrix::engine::add_command_family(CommandFamily::Draw, &bench_commands);

const doc::Shared<doc::Document>& prebuilt_drawing(std::uint64_t n) {
    static std::map<std::uint64_t, doc::Shared<doc::Document>> drawings;
    auto it = drawings.find(n);
    if (it == drawings.end()) {
        doc::Document d;
        for (std::uint64_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i);
            (void)d.add_entity(doc::Space::model(), {}, doc::Line{{x, 0.0, 0.0}, {x + 1.0, 1.0, 0.0}});
        }
        it = drawings.emplace(n, doc::make_shared_record<doc::Document>(std::move(d))).first;
    }
    return it->second;
}

void BM_RunCommandJsonAddingOneEntity(benchmark::State& state) {
    if (!registered) {
        state.SkipWithError("the benchmark command could not be registered");
        return;
    }
    const auto n = static_cast<std::uint64_t>(state.range(0));
    const doc::Shared<doc::Document>& base = prebuilt_drawing(n);
    nlohmann::json params = {{"x", 0.0}};
    std::uint64_t failures = 0;

    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        session->open_document(doc::Document(), "Drawing1", std::nullopt);
        session->documents[0].model = base;
        state.ResumeTiming();

        for (int i = 0; i < kCommandsPerPass; ++i) {
            params["x"] = static_cast<double>(i);
            auto r = session->run_command_json("bench.line", params);
            if (!r) ++failures;
            benchmark::DoNotOptimize(r);
        }

        state.PauseTiming();
        if (session->documents[0].undo.steps.size() != std::min<std::size_t>(kCommandsPerPass, 2000)) ++failures;
        session.reset();
        state.ResumeTiming();
    }
    if (failures != 0) state.SkipWithError("a command failed or recorded no undo step");
    state.SetItemsProcessed(state.iterations() * kCommandsPerPass);
    // Seconds per command.
    state.counters["per_command"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCommandsPerPass,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunCommandJsonAddingOneEntity)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
