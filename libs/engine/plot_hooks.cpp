#include "engine/plot_hooks.hpp"

#include <mutex>

namespace plandrix::engine::plot_hooks {

namespace {
std::mutex hooks_mutex;
std::optional<PlotHooks> hooks;
}  // namespace

void install(PlotHooks h) {
    std::lock_guard lock(hooks_mutex);
    hooks = std::move(h);
}

std::optional<PlotHooks> installed() {
    std::lock_guard lock(hooks_mutex);
    return hooks;
}

}  // namespace plandrix::engine::plot_hooks
