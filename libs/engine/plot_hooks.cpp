#include "engine/plot_hooks.hpp"

#include "engine/hook_table.hpp"

namespace plandrix::engine::plot_hooks {

namespace {
HookTable<PlotHooks>& table() {
    static HookTable<PlotHooks> t;
    return t;
}
}  // namespace

void install(PlotHooks hooks) { table().install(std::move(hooks)); }

std::optional<PlotHooks> installed() { return table().installed(); }

}  // namespace plandrix::engine::plot_hooks
