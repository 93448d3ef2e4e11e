#include <fmt/format.h>

#include "engine/cmd/file/atomic.hpp"
#include "engine/sample_drawing.hpp"
#include "io/save.hpp"

#include "runners.hpp"

namespace plandrix::console {

std::expected<doc::Document, CliError> sample_document(SampleName name) {
    if (name == SampleName::Floorplan) return build_floorplan_drawing();
    return engine::build_sample_drawing();
}

RunResult run_sample(const SampleArgs& args, Output& out) {
    auto drawing = sample_document(args.name);
    if (!drawing) return std::unexpected(drawing.error());
    return write_drawing(*drawing, args.output, std::nullopt, out);
}

}  // namespace plandrix::console
