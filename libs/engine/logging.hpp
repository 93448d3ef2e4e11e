#pragma once

// Named loggers, one per log target ("plandrix_engine",
// "plandrix_engine::spatial", …), cloned from the default logger so that they
// share its sinks and level filter.

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace plandrix::engine {

// The registered logger of that name, made and registered on first use; safe
// to call from several threads.
std::shared_ptr<spdlog::logger> named_logger(const std::string& name);

}  // namespace plandrix::engine
