#pragma once

// Recovery copies of open drawings and the per-session lock files that tell
// the copies of running programs from those of programs that crashed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/file/atomic.hpp"

namespace plandrix::engine::autosave {

// The autosave folder (SAVEFILEPATH), process-wide; blank switches the
// writing of copies off.
std::string folder();
// Stores the text with surrounding whitespace removed.
void set_folder(std::string_view text);

// "{pid}-{milliseconds since 1970 in lower-case hex}".
std::string new_session_id();
bool is_session_id(std::string_view text);

// "{stem}_{session id}_{uid}.sv$" for a document name: characters other
// than letters, digits, space and ".-_()" become "-", at most 80 characters
// within a 255-byte name, trimmed of spaces and dots, "Drawing" when empty.
std::string recovery_file_name(std::string_view document_name, std::string_view session_id, std::uint64_t uid);

struct RecoveryName {
    std::string stem;
    std::string session_id;
    std::uint64_t uid = 0;
    bool operator==(const RecoveryName&) const = default;
};

// "{stem}_{session id}_{uid}.sv$" read back; none for any other name.
std::optional<RecoveryName> parse_recovery_name(std::string_view file_name);

std::filesystem::path lock_path(const std::filesystem::path& folder, std::string_view session_id);
// The session id of a "{session id}.lock" name.
std::optional<std::string> lock_file_session(std::string_view file_name);

// Replaces the file by one holding the process id in decimal, atomically.
std::expected<void, cmd::file::FileError> write_pid_file(const std::filesystem::path& path, long pid);

// How long ago the session's lock file was last written; none when it cannot
// be read.
std::optional<double> lock_age(const std::filesystem::path& folder, std::string_view session_id);

// Whether another program's session still runs: its lock file is locked, or
// (when it cannot be told that way) was refreshed less than 300 s ago.
bool session_alive(const std::filesystem::path& folder, std::string_view session_id);

// Deletes the lock files of ended sessions that left no copies.
void remove_stale_locks(const std::filesystem::path& folder);

struct RecoveryEntry {
    std::string path;
    std::string drawing;
    std::int64_t modified = 0;  // seconds since 1970
    std::uint64_t bytes = 0;
    bool operator==(const RecoveryEntry&) const = default;
};

// The copies of ended sessions, oldest first (then by path).
std::vector<RecoveryEntry> list_recoverable(const std::filesystem::path& folder, std::string_view own_session_id);

// Deletes a recovery copy (never any other file), then the stale locks of
// its folder.
void delete_copy(const std::filesystem::path& path);

// The lock files one program instance holds, refreshed by its heartbeat.
class SessionLocks {
public:
    explicit SessionLocks(std::string session_id) : session_id_(std::move(session_id)) {}
    ~SessionLocks();
    SessionLocks(const SessionLocks&) = delete;
    SessionLocks& operator=(const SessionLocks&) = delete;

    const std::string& session_id() const { return session_id_; }

    // The heartbeat: at most once a minute (`now` in seconds since start)
    // makes sure this session's lock file exists in the folder and refreshes
    // every lock held. `force` runs it whatever the time.
    void heartbeat(const std::filesystem::path& folder, double now, bool force = false);

    // Closes and deletes every lock file held.
    void release();

private:
    struct Held {
        std::filesystem::path path;
        int fd = -1;  // open and locked in the held form
    };
    std::string session_id_;
    std::optional<double> last_run_;
    std::vector<Held> held_;
};

}  // namespace plandrix::engine::autosave
