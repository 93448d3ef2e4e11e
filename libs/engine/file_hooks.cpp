#include "engine/file_hooks.hpp"

#include <mutex>

namespace plandrix::engine::file_hooks {

namespace {
std::mutex hooks_mutex;
std::optional<FileHooks> hooks;
}  // namespace

void install(FileHooks h) {
    std::lock_guard lock(hooks_mutex);
    hooks = std::move(h);
}

std::optional<FileHooks> installed() {
    std::lock_guard lock(hooks_mutex);
    return hooks;
}

}  // namespace plandrix::engine::file_hooks
