// Reading a large SVG: 200,000 paths in about 50 MB of text (target: at
// most 3 s per import).

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "io/svg_read/svg_read.hpp"

namespace {

std::string large_svg() {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1000mm' height='1000mm' viewBox='0 0 1000 1000'>\n";
    svg.reserve(52'000'000);
    for (int i = 0; i < 200'000; ++i) {
        const double x = (i % 1000) * 1.0, y = (i / 1000) * 5.0;
        svg += fmt::format(
            "<path style='fill:none;stroke:#000000;stroke-width:0.26458' d='M {:.4f},{:.4f} L {:.4f},{:.4f} "
            "L {:.4f},{:.4f} L {:.4f},{:.4f} L {:.4f},{:.4f} A 2.5000,2.5000 0 0 1 {:.4f},{:.4f} l 0.2500,-0.2500 z'/>\n",
            x, y, x + 0.5, y, x + 0.6, y + 1.0, x + 0.8, y + 1.0, x + 0.9, y, x + 0.9, y + 3.0);
    }
    svg += "</svg>\n";
    return svg;
}

void BM_ImportSvg200000Paths(benchmark::State& state) {
    const std::string svg = large_svg();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    for (auto _ : state) {
        auto doc = plandrix::io::svg_read::read_svg(bytes);
        if (!doc) state.SkipWithError(doc.error().message().c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.counters["MB"] = static_cast<double>(svg.size()) / 1e6;
}
BENCHMARK(BM_ImportSvg200000Paths)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
