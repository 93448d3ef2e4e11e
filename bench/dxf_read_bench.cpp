// Opening large DXF drawings: the mixed 10,000-entity sample grown to 100,000
// and 1,000,000 entities (grown once, into a temporary folder, at set-up).
// Reports bytes and entities per second and the peak resident memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "io/open.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& grown_dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / "plandrix_dxf_read_bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// The bytes of the sample grown to `entities`, grown on first use.
const std::vector<std::uint8_t>& grown(std::int64_t entities) {
  static std::map<std::int64_t, std::vector<std::uint8_t>> cache;
  auto it = cache.find(entities);
  if (it != cache.end()) return it->second;
  const fs::path out = grown_dir() / ("mixed_" + std::to_string(entities) + ".dxf");
  if (!fs::exists(out)) {
    const std::string cmd = std::string("python3 '") + PLANDRIX_GROW_TOOL + "' '" + PLANDRIX_SAMPLES_DIR +
                            "/mixed_10k_R2018.dxf' " + std::to_string(entities) + " '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return cache[entities];
  }
  std::ifstream in(out, std::ios::binary);
  auto& bytes = cache[entities];
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

void BM_OpenGrownDrawing(benchmark::State& state) {
  const auto& bytes = grown(state.range(0));
  if (bytes.empty()) {
    state.SkipWithError("could not grow the sample drawing");
    return;
  }
  std::size_t entities = 0;
  for (auto _ : state) {
    auto opened = plandrix::io::open(bytes, "grown.dxf");
    if (!opened) {
      state.SkipWithError(opened.error().message().c_str());
      return;
    }
    entities = static_cast<std::size_t>(opened->document.model.len());
    benchmark::DoNotOptimize(opened);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entities));
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_RSS_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_OpenGrownDrawing)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
