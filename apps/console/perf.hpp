#pragma once

// The perf subcommand: times the engine's heavy operations on a seeded
// synthetic drawing, or the canvas display-list build of a drawing file at
// five zoom levels, and prints the times as a table.

#include <cstdint>
#include <optional>

#include "cli.hpp"
#include "doc/document.hpp"
#include "output.hpp"
#include "runners.hpp"

namespace plandrix::console {

// The entity count timed when no target is given.
inline constexpr std::uint64_t kDefaultPerfEntities = 200000;

// The seeded generator of the synthetic drawing and its queries
// (xorshift64*): every draw is one step and one uniform number in [0, 1).
class PerfRandom {
public:
    explicit PerfRandom(std::uint64_t state) : state_(state) {}
    double next();

private:
    std::uint64_t state_;
};

// The synthetic drawing of `n` entities: lines, circles, arcs, polylines and
// texts in turn, scattered over a square of side sqrt(n) * 10; the same for
// the same `n`, handles included.
std::expected<doc::Document, CliError> synthetic_drawing(std::uint64_t n);

RunResult run_perf(const PerfArgs& args, Output& out);

}  // namespace plandrix::console
