// The console program: hands a DWG worker start to the worker, otherwise
// parses the command line and runs one subcommand.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "engine/cmd/file/io_file_hooks.hpp"
#include "io_plot_hooks.hpp"
#include "output.hpp"
#include "perf.hpp"
#include "runners.hpp"

namespace plandrix::console {

int dispatch(const std::vector<std::string>& args) {
    ParseOutcome parsed = parse(args);
    if (!parsed.cli) return parsed.exit_code;
    // Opening and saving reach the file formats through these hooks.
    engine::cmd::file::install_io_file_hooks();
    install_io_plot_hooks();
    Output out(std::cout, std::cerr);
    RunResult result = std::visit(
        [&](const auto& a) -> RunResult {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, InfoArgs>) {
                return run_info(a, out);
            } else if constexpr (std::is_same_v<T, CommandsArgs>) {
                return run_commands(a, out);
            } else if constexpr (std::is_same_v<T, RunArgs>) {
                apply_settings(a.settings);
                return run_run(a, out);
            } else if constexpr (std::is_same_v<T, ConvertArgs>) {
                apply_settings(a.settings);
                return run_convert(a, out);
            } else if constexpr (std::is_same_v<T, PerfArgs>) {
                return run_perf(a, out);
            } else if constexpr (std::is_same_v<T, SampleArgs>) {
                apply_settings(a.settings);
                return run_sample(a, out);
            } else {
                apply_settings(a.settings);
                return run_mcp(a);
            }
        },
        *parsed.cli);
    if (!result) out.note("error: " + result.error().message);
    out.flush();
    return (!result || out.failed()) ? 1 : 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "--dwg-worker") {
        // DWG files are converted by a worker of the DWG bridge, which this
        // build does not carry yet.
        std::cerr << "error: the DWG worker is not part of this build\n";
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    return dispatch(args);
}

}  // namespace plandrix::console

int main(int argc, char** argv) { return plandrix::console::main(argc, argv); }
