#pragma once

// The modify family's rows of the command registry.

#include "engine/registry.hpp"

namespace plandrix::engine::cmd::modify {

// The modify rows in catalog order, newly built on each call.
CommandList commands();

}  // namespace plandrix::engine::cmd::modify
