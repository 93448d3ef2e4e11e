// Saving large DXF drawings: the mixed 10,000-entity sample grown to 100,000
// and 1,000,000 entities (grown once, into a temporary folder), opened once,
// then saved as text and as binary DXF. Reports entities per second, the
// document's resident size and the peak resident size reached while saving.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/open.hpp"
#include "io/save.hpp"

namespace {

namespace fs = std::filesystem;

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
double status_kib(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr);
    return 0.0;
}

// Resets the peak resident size to the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Opened {
    std::unique_ptr<plandrix::doc::Document> document;
    double document_mib = 0.0;
};

// The sample grown to `entities` and opened, on first use.
const Opened& opened(std::int64_t entities) {
    static std::map<std::int64_t, Opened> cache;
    auto it = cache.find(entities);
    if (it != cache.end()) return it->second;
    Opened& slot = cache[entities];
    const fs::path dir = fs::temp_directory_path() / "plandrix_dxf_read_bench";
    fs::create_directories(dir);
    const fs::path file = dir / ("mixed_" + std::to_string(entities) + ".dxf");
    if (!fs::exists(file)) {
        const std::string cmd = std::string("python3 '") + PLANDRIX_GROW_TOOL + "' '" + PLANDRIX_SAMPLES_DIR +
                                "/mixed_10k_R2018.dxf' " + std::to_string(entities) + " '" + file.string() + "'";
        if (std::system(cmd.c_str()) != 0) return slot;
    }
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const double before = status_kib("VmRSS");
    auto result = plandrix::io::open(bytes, file.string());
    bytes.clear();
    bytes.shrink_to_fit();
    if (!result) return slot;
    slot.document = std::make_unique<plandrix::doc::Document>(std::move(result->document));
    result->converted_dxf.reset();
    slot.document_mib = (status_kib("VmRSS") - before) / 1024.0;
    return slot;
}

void save(benchmark::State& state, bool binary) {
    const Opened& o = opened(state.range(0));
    if (!o.document) {
        state.SkipWithError("could not grow or open the sample drawing");
        return;
    }
    const plandrix::io::DxfSaveOptions options{plandrix::dxf::DxfVersion::AC1032, binary};
    std::size_t size = 0;
    const double resident = status_kib("VmRSS");
    reset_peak();
    for (auto _ : state) {
        auto bytes = plandrix::io::dxf_bytes(*o.document, options);
        if (!bytes) {
            state.SkipWithError(bytes.error().message().c_str());
            return;
        }
        size = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    const double peak = status_kib("VmHWM");
    const auto entities = static_cast<double>(o.document->model.len());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entities));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["entities"] = entities;
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["document_MiB"] = o.document_mib;
    state.counters["save_peak_over_document_MiB"] = (peak - resident) / 1024.0;
}

void BM_SaveText(benchmark::State& state) { save(state, false); }
void BM_SaveBinary(benchmark::State& state) { save(state, true); }

BENCHMARK(BM_SaveText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveBinary)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
