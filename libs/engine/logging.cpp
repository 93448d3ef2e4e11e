#include "engine/logging.hpp"

namespace plandrix::engine {

std::shared_ptr<spdlog::logger> named_logger(const std::string& name) {
    if (auto existing = spdlog::get(name)) return existing;
    auto made = spdlog::default_logger()->clone(name);
    try {
        spdlog::register_logger(made);
    } catch (const spdlog::spdlog_ex&) {
        // Registered by another thread in the meantime.
        if (auto existing = spdlog::get(name)) return existing;
    }
    return made;
}

}  // namespace plandrix::engine
