#pragma once

// The command-line form of -WBLOCK: asks for the output file, what to write
// (the whole drawing, an existing block, or objects picked now around a base
// point) and writes it; objects written from a selection are erased.

#include <expected>
#include <memory>

#include "engine/command_error.hpp"
#include "engine/interactive.hpp"

namespace plandrix::engine::cmd::file {

std::expected<std::unique_ptr<InteractiveCommand>, CommandError> wblock_prompt_factory(Session& session);

}  // namespace plandrix::engine::cmd::file
