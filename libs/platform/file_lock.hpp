#pragma once

// Advisory whole-file locks between processes. The lock belongs to the open
// file, so a second open of the same file in the same process is refused
// like another process would be.

namespace plandrix::platform {

enum class LockOutcome { locked, held_elsewhere, failed };

struct LockAttempt {
    LockOutcome outcome;
    int error = 0;  // errno when `failed`
};

// Takes an exclusive lock on the whole open file without waiting.
LockAttempt try_lock_exclusive(int fd);

// This process's id.
long process_id();

}  // namespace plandrix::platform
