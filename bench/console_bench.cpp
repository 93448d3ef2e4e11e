// The console program as users run it: `plandrix_cli info` on the mixed
// sample grown to 100,000 and 1,000,000 entities (the whole process: wall
// time and peak memory), and the model-context server answering 1,000
// execute calls on a headless session.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "mcp/headless_backend.hpp"
#include "mcp/server.hpp"

namespace {

namespace fs = std::filesystem;

// The grown sample, shared with the reading benchmark's folder.
fs::path grown(std::int64_t entities) {
    const fs::path dir = fs::temp_directory_path() / "plandrix_dxf_read_bench";
    fs::create_directories(dir);
    const fs::path out = dir / ("mixed_" + std::to_string(entities) + ".dxf");
    if (!fs::exists(out)) {
        const std::string cmd = std::string("python3 '") + PLANDRIX_GROW_TOOL + "' '" + PLANDRIX_SAMPLES_DIR +
                                "/mixed_10k_R2018.dxf' " + std::to_string(entities) + " '" + out.string() + "'";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    return out;
}

void BM_InfoProcess(benchmark::State& state) {
    const fs::path file = grown(state.range(0));
    if (file.empty()) {
        state.SkipWithError("could not grow the sample drawing");
        return;
    }
    long peak_kib = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1), ::dup2(null, 2);
            ::execl(PLANDRIX_CLI_PATH, PLANDRIX_CLI_PATH, "info", "--compact", file.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("plandrix_cli info failed");
            return;
        }
        peak_kib = std::max(peak_kib, usage.ru_maxrss);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}
BENCHMARK(BM_InfoProcess)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_McpExecuteRoundTrip(benchmark::State& state) {
    const std::string request =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"execute","arguments":{"command":"line","params":{"points":[[0,0],[10,5]]}}}})";
    for (auto _ : state) {
        plandrix::mcp::HeadlessBackend backend;
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(plandrix::mcp::server::handle_line(backend, request));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_McpExecuteRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
