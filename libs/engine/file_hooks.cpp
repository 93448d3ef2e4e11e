#include "engine/file_hooks.hpp"

#include "engine/hook_table.hpp"

namespace plandrix::engine::file_hooks {

namespace {
HookTable<FileHooks>& table() {
    static HookTable<FileHooks> t;
    return t;
}
}  // namespace

void install(FileHooks hooks) { table().install(std::move(hooks)); }

std::optional<FileHooks> installed() { return table().installed(); }

}  // namespace plandrix::engine::file_hooks
