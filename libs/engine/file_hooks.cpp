#include "engine/file_hooks.hpp"

#include <memory>
#include <mutex>
#include <utility>

namespace plandrix::engine {

namespace {

std::mutex& hooks_mutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const FileHooks>& installed() {
    static std::shared_ptr<const FileHooks> hooks;
    return hooks;
}

}  // namespace

void install_file_hooks(FileHooks hooks) {
    std::shared_ptr<const FileHooks> next;
    if (hooks.read && hooks.write) next = std::make_shared<const FileHooks>(std::move(hooks));
    const std::lock_guard lock(hooks_mutex());
    installed() = std::move(next);
}

std::shared_ptr<const FileHooks> file_hooks() {
    const std::lock_guard lock(hooks_mutex());
    return installed();
}

}  // namespace plandrix::engine
