#include "engine/autosave.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

#include <cwctype>
#include <locale.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/logging.hpp"
#include "platform/file_lock.hpp"

namespace plandrix::engine::autosave {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "plandrix_engine::autosave::native";
constexpr std::string_view kRecoveryExtension = ".sv$";
constexpr std::string_view kLockExtension = ".lock";
constexpr std::size_t kScanLimit = 10000;
constexpr double kPlainLockLifetime = 300.0;
constexpr double kHeartbeatInterval = 60.0;

std::shared_ptr<spdlog::logger> log() { return named_logger(std::string(kLogTarget)); }

bool all_of(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }
bool is_lower_hex(char c) { return is_decimal(c) || (c >= 'a' && c <= 'f'); }

// Reads the lock file's first bytes under the lock just taken: the held form
// ends in " held".
bool says_held(int fd) {
    char buf[64];
    ssize_t n;
    do n = ::pread(fd, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    const std::string_view content(buf, static_cast<std::size_t>(n));
    return doc::text::to_valid_utf8(content) == content && content.ends_with(" held");
}

std::vector<fs::directory_entry> first_entries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return entries;
    for (; it != fs::directory_iterator() && entries.size() < kScanLimit; it.increment(ec)) {
        if (ec) break;
        entries.push_back(*it);
    }
    return entries;
}

}  // namespace

namespace {

std::mutex folder_mutex;
std::string folder_text;

}  // namespace

std::string folder() {
    std::lock_guard lock(folder_mutex);
    return folder_text;
}

void set_folder(std::string_view text) {
    const std::string trimmed{doc::text::trim(text)};
    std::lock_guard lock(folder_mutex);
    folder_text = trimmed;
}

std::string new_session_id() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return fmt::format("{}-{:x}", platform::process_id(), ms < 0 ? 0 : ms);
}

bool is_session_id(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pid = text.substr(0, dash), time = text.substr(dash + 1);
    return !pid.empty() && pid.size() <= 10 && all_of(pid, is_decimal) && !time.empty() && time.size() <= 32 &&
           all_of(time, is_lower_hex);
}

std::string recovery_file_name(std::string_view document_name, std::string_view session_id, std::uint64_t uid) {
    const std::string suffix = fmt::format("_{}_{}{}", session_id, uid, kRecoveryExtension);
    const std::size_t budget = suffix.size() >= 256 ? 0 : 255 - suffix.size();
    // Unicode letter and digit classes, whatever the program's own locale.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const std::string name = doc::text::to_valid_utf8(document_name);
    std::string stem;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size() && chars < 80;) {
        char32_t cp = 0;
        std::size_t len = doc::text::decode_utf8(name, i, cp);
        if (len == 0) len = 1;
        const bool kept = (cp < 0x80 && (std::isalnum(static_cast<unsigned char>(cp)) || std::string_view(" .-_()").find(static_cast<char>(cp)) != std::string_view::npos)) ||
                          (cp >= 0x80 && utf8 != static_cast<locale_t>(nullptr) && ::iswalnum_l(static_cast<wint_t>(cp), utf8));
        const std::string_view piece = kept ? std::string_view(name).substr(i, len) : std::string_view("-");
        if (stem.size() + piece.size() > budget) break;
        stem += piece;
        ++chars;
        i += len;
    }
    std::string_view trimmed = stem;
    const auto strip = [&](std::string_view set) {
        while (!trimmed.empty() && set.find(trimmed.front()) != std::string_view::npos) trimmed.remove_prefix(1);
        while (!trimmed.empty() && set.find(trimmed.back()) != std::string_view::npos) trimmed.remove_suffix(1);
    };
    strip(" \t\r\n\v\f");
    strip(".");
    return fmt::format("{}{}", trimmed.empty() ? std::string_view("Drawing") : trimmed, suffix);
}

std::optional<RecoveryName> parse_recovery_name(std::string_view name) {
    if (!name.ends_with(kRecoveryExtension)) return std::nullopt;
    name.remove_suffix(kRecoveryExtension.size());
    const std::size_t last = name.rfind('_');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const std::size_t before = name.rfind('_', last - 1);
    if (before == std::string_view::npos || before == 0) return std::nullopt;
    RecoveryName out{std::string(name.substr(0, before)), std::string(name.substr(before + 1, last - before - 1)), 0};
    if (!is_session_id(out.session_id)) return std::nullopt;
    std::string_view uid = name.substr(last + 1);
    if (uid.starts_with('+')) uid.remove_prefix(1);
    if (uid.empty() || !all_of(uid, is_decimal)) return std::nullopt;
    const auto [end, ec] = std::from_chars(uid.data(), uid.data() + uid.size(), out.uid);
    if (ec != std::errc() || end != uid.data() + uid.size()) return std::nullopt;
    return out;
}

fs::path lock_path(const fs::path& folder, std::string_view session_id) {
    return folder / fmt::format("{}{}", session_id, kLockExtension);
}

std::optional<std::string> lock_file_session(std::string_view file_name) {
    if (!file_name.ends_with(kLockExtension)) return std::nullopt;
    file_name.remove_suffix(kLockExtension.size());
    if (!is_session_id(file_name)) return std::nullopt;
    return std::string(file_name);
}

std::expected<void, cmd::file::FileError> write_pid_file(const fs::path& path, long pid) {
    return cmd::file::write_file_atomic(path, fmt::format("{}", pid));
}

std::optional<double> lock_age(const fs::path& folder, std::string_view session_id) {
    struct stat st{};
    if (::lstat(lock_path(folder, session_id).c_str(), &st) != 0) return std::nullopt;
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                       static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
    return std::max(age, 0.0);
}

bool session_alive(const fs::path& folder, std::string_view session_id) {
    const auto by_age = [&] {
        const auto age = lock_age(folder, session_id);
        return age && *age < kPlainLockLifetime;
    };
    const fs::path path = lock_path(folder, session_id);
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return by_age();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return by_age();
    const platform::LockAttempt attempt = platform::try_lock_exclusive(fd);
    bool alive;
    if (attempt.outcome == platform::LockOutcome::held_elsewhere) {
        alive = true;
    } else if (attempt.outcome == platform::LockOutcome::locked && says_held(fd)) {
        alive = false;  // its owner held the lock and has gone
    } else {
        alive = by_age();
    }
    ::close(fd);  // releases the lock just taken
    return alive;
}

void remove_stale_locks(const fs::path& folder) {
    const auto entries = first_entries(folder);
    std::set<std::string> with_copies;
    for (const auto& e : entries)
        if (auto name = parse_recovery_name(e.path().filename().string())) with_copies.insert(name->session_id);
    for (const auto& e : entries) {
        const auto session = lock_file_session(e.path().filename().string());
        if (!session || with_copies.contains(*session)) continue;
        if (!session_alive(folder, *session)) {
            std::error_code ec;
            fs::remove(e.path(), ec);
        }
    }
}

std::vector<RecoveryEntry> list_recoverable(const fs::path& folder, std::string_view own_session_id) {
    std::vector<RecoveryEntry> found;
    std::map<std::string, bool, std::less<>> alive;
    for (const auto& e : first_entries(folder)) {
        const std::string name = doc::text::to_valid_utf8(e.path().filename().string());
        const auto parsed = parse_recovery_name(name);
        if (!parsed || (!own_session_id.empty() && parsed->session_id == own_session_id)) continue;
        auto known = alive.find(parsed->session_id);
        if (known == alive.end())
            known = alive.emplace(parsed->session_id, session_alive(folder, parsed->session_id)).first;
        if (known->second) continue;
        struct stat st{};
        if (::lstat(e.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) continue;
        found.push_back(RecoveryEntry{doc::text::to_valid_utf8(e.path().string()), parsed->stem,
                                      std::max<std::int64_t>(st.st_mtim.tv_sec, 0),
                                      static_cast<std::uint64_t>(st.st_size)});
    }
    std::sort(found.begin(), found.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    return found;
}

void delete_copy(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || doc::text::to_valid_utf8(name) != name || !parse_recovery_name(name)) {
        log()->warn("autosave: not deleting {}: not an autosave file", path.string());
        return;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        log()->warn("autosave: can't delete {}: {}", path.string(), std::generic_category().message(errno));
    remove_stale_locks(path.has_parent_path() ? path.parent_path() : fs::path("."));
}

SessionLocks::~SessionLocks() { release(); }

void SessionLocks::heartbeat(const fs::path& folder, double now, bool force) {
    if (folder.empty()) return;
    if (!force && last_run_ && now - *last_run_ < kHeartbeatInterval) return;
    last_run_ = now;
    const auto warn = [&](std::string_view error) {
        log()->warn("autosave: lock file in {}: {}", folder.string(), error);
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return warn(ec.message());
    const fs::path own = lock_path(folder, session_id_);
    bool present = false;
    for (const Held& held : held_) {
        std::optional<std::string> error;
        if (held.fd >= 0) {
            if (::futimens(held.fd, nullptr) != 0) error = std::generic_category().message(errno);
        } else if (auto written = write_pid_file(held.path, platform::process_id()); !written) {
            error = written.error().message();
        }
        if (held.path.lexically_normal() == own.lexically_normal()) {
            present = true;
            if (error) warn(*error);
        }
    }
    if (present) return;

    struct stat st{};
    if (::lstat(own.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
        return warn("the lock file is not a plain file");
    const int fd = ::open(own.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        if (errno == ELOOP || errno == EISDIR) return warn("the lock file is not a plain file");
        return warn(std::generic_category().message(errno));
    }
    const platform::LockAttempt attempt = platform::try_lock_exclusive(fd);
    if (attempt.outcome == platform::LockOutcome::locked) {
        const std::string content = fmt::format("{} held", platform::process_id());
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size())) {
            const int err = errno;
            ::close(fd);
            return warn(std::generic_category().message(err));
        }
        held_.push_back(Held{own, fd});
        return;
    }
    ::close(fd);
    held_.push_back(Held{own, -1});
    if (auto written = write_pid_file(own, platform::process_id()); !written) warn(written.error().message());
}

void SessionLocks::release() {
    for (Held& held : held_) {
        if (held.fd >= 0) ::close(held.fd);
        std::error_code ec;
        fs::remove(held.path, ec);
    }
    held_.clear();
}

}  // namespace plandrix::engine::autosave
