#pragma once

// One process-wide slot for a table of hooks that a program installs at
// start and the engine reads from any thread: the file hooks and the plot
// hooks each keep one.

#include <mutex>
#include <optional>
#include <utility>

namespace plandrix::engine {

template <typename Hooks>
class HookTable {
public:
    void install(Hooks hooks) {
        std::lock_guard lock(mutex_);
        hooks_ = std::move(hooks);
    }

    // A copy, so a caller never holds the lock while it runs a hook.
    std::optional<Hooks> installed() const {
        std::lock_guard lock(mutex_);
        return hooks_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Hooks> hooks_;
};

}  // namespace plandrix::engine
