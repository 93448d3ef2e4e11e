#include "platform/file_lock.hpp"

#include <cerrno>

#include <sys/file.h>
#include <unistd.h>

namespace plandrix::platform {

LockAttempt try_lock_exclusive(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {LockOutcome::locked};
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return {LockOutcome::held_elsewhere};
        return {LockOutcome::failed, errno};
    }
}

long process_id() { return static_cast<long>(::getpid()); }

}  // namespace plandrix::platform
