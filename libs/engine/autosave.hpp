#pragma once

// Recovery copies of open drawings and the per-session lock files that tell
// the copies of running programs from those of programs that crashed.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/file_hooks.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::autosave {

// The autosave folder (SAVEFILEPATH), process-wide; blank switches the
// writing of copies off.
std::string folder();
// Stores the text with surrounding whitespace removed.
void set_folder(std::string_view text);

// The autosave interval in whole minutes (SAVETIME), process-wide: 10 at
// start, at most 600; 0 switches timed copies off.
std::uint32_t interval();
void set_interval(std::uint32_t minutes);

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

// One step of work for the writer: a copy to write, or one to remove.
struct AutosaveJob {
    struct Write {
        std::string path;
        doc::Shared<doc::Document> snapshot;
        std::uint64_t uid = 0;
    };
    struct Remove {
        std::string path;
    };
    std::variant<Write, Remove> value;
};

// What autosave knows of one open document.
struct TrackedEntry {
    bool dirty = false;
    double dirty_since = 0.0;
    // Assigned with the first copy, kept until the document is clean or closed.
    std::optional<std::string> recovery_path;
    // The drawing states written last, held weakly: they identify a state
    // without keeping it alive.
    std::weak_ptr<const doc::Document> last_written;
    std::weak_ptr<const doc::Document> last_written_outer;
    // The unsaved state seen last and the document's name then (null while
    // clean): what is written when the document closes with unsaved changes.
    doc::Shared<doc::Document> unsaved;
    std::string name;
};

// One document as planning sees it.
struct PlannedDocument {
    std::uint64_t uid = 0;
    std::string name;
    doc::Shared<doc::Document> current;
    doc::Shared<doc::Document> saved;
};

// The autosave state of one program instance, used on the UI thread only.
class Autosave {
public:
    explicit Autosave(std::string session_id);
    ~Autosave();
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    const std::string& session_id() const { return locks.session_id(); }
    // Seconds since this state was made.
    double now() const;

    SessionLocks locks;
    std::chrono::steady_clock::time_point start;
    std::map<std::uint64_t, TrackedEntry> tracked;
    std::set<std::uint64_t> in_flight;
    // The message of each document's last failed copy, by uid.
    std::map<std::uint64_t, std::string> failures;
    // The copies of drawings closed with unsaved changes, by uid: kept (also
    // at exit) until the user discards the changes (`discard_closed`).
    std::map<std::uint64_t, std::string> kept;

    struct Writer {
        std::uint64_t uid = 0;
        std::future<std::expected<void, std::string>> result;
    };
    std::vector<Writer> writers;
};

// The jobs due now. `force` ignores the interval (but still needs one above 0).
std::vector<AutosaveJob> plan_jobs(Autosave& state, const std::vector<PlannedDocument>& documents, double now,
                                   std::uint32_t interval_minutes, const std::string& folder, bool force);
// The user discarded the changes of a closed drawing: its kept copy goes.
void discard_closed(Autosave& state, std::uint64_t uid);
// Runs removals at once and starts a writer thread per copy.
void spawn_writer(Autosave& state, std::vector<AutosaveJob> jobs);
// Collects the writers that have finished.
void poll_writers(Autosave& state);
void record_failure(Autosave& state, std::uint64_t uid, std::string message);
// Writes the snapshot as the DXF text of a plain ".dxf" save, atomically.
std::expected<void, std::string> write_copy(const std::string& path, const file_hooks::SaveHook& hook,
                                            const doc::Document& snapshot);

// Once per frame: collects writers, writes the copies that fell due, beats
// the lock heartbeat; answers the time until the next copy falls due.
std::optional<std::chrono::duration<double>> tick(Autosave& state, const Session& session);
// Writes every changed drawing now without waiting; answers how many.
std::size_t flush(Autosave& state, const Session& session);
// Like `flush`, and waits: answers how many of the drawings written have
// no failure recorded.
std::size_t flush_and_wait(Autosave& state, const Session& session);
// At exit: waits for the writers, deletes this session's copies and locks.
void shutdown(Autosave& state);

}  // namespace plandrix::engine::autosave
