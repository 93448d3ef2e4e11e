#include "engine/cmd/file/atomic.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace plandrix::engine::cmd::file {

namespace fs = std::filesystem;

namespace {

constexpr int kTempAttempts = 32;
constexpr int kLinkDepth = 40;

std::atomic<std::uint64_t> temp_counter{0};

FileError error(std::errc kind, std::string text) { return FileError{kind, std::move(text)}; }

FileError from_error_code(const std::error_code& ec) {
    return FileError{static_cast<std::errc>(ec.value()), ec.message()};
}

// lstat; the errno on failure.
int examine(const fs::path& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

std::uint64_t sub_second_nanos() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() %
                                      1'000'000'000);
}

// The file a symbolic link at the path finally names, also when that file
// does not exist yet.
std::expected<fs::path, FileError> link_target(fs::path path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
    int reads = 0;
    int last_error = 0;
    for (;;) {
        if (reads == kLinkDepth) return std::unexpected(error(std::errc::invalid_argument, "too many levels of symbolic links"));
        ++reads;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) return std::unexpected(from_error_code(ec));
        path = next.is_absolute() ? next : path.parent_path() / next;
        struct stat st{};
        last_error = examine(path, st);
        if (last_error != 0 || !S_ISLNK(st.st_mode)) break;
    }
    if (last_error != 0 && last_error != ENOENT) return std::unexpected(FileError::from_errno(last_error));
    if (!path.has_filename()) return std::unexpected(error(std::errc::invalid_argument, "symlink target has no file name"));
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const fs::path canonical_folder = fs::canonical(folder, ec);
    if (ec) return std::unexpected(from_error_code(ec));
    return canonical_folder / path.filename();
}

// Makes sure a rename just done survives a crash.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileError FileError::from_errno(int err) {
    return FileError{static_cast<std::errc>(err), std::generic_category().message(err)};
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<void, FileError> TempFile::sync_and_close() {
    int err = ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err != 0) return std::unexpected(FileError::from_errno(err));
    return {};
}

std::expected<TempFile, FileError> create_unique_temp_file(const fs::path& folder) {
    const auto pid = static_cast<long>(::getpid());
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        const std::uint64_t counter = temp_counter.fetch_add(1);
        fs::path path = folder / fmt::format(".plandrix-tmp-{}-{}-{}", pid, counter, sub_second_nanos());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TempFile(fd, std::move(path));
        if (errno != EEXIST) return std::unexpected(FileError::from_errno(errno));
    }
    return std::unexpected(error(std::errc::file_exists, "could not create a unique temporary file"));
}

std::expected<void, FileError> write_file_atomic(const fs::path& path, std::string_view bytes) {
    fs::path target = path;
    struct stat st{};
    if (examine(path, st) == 0 && S_ISLNK(st.st_mode)) {
        auto resolved = link_target(path);
        if (!resolved) return std::unexpected(resolved.error());
        target = std::move(*resolved);
    }
    std::optional<mode_t> mode;
    if (const int err = examine(target, st); err == 0) {
        // Renaming over a pipe, a device or a folder would silently swap a
        // special file for a drawing; only regular files are replaced.
        if (!S_ISREG(st.st_mode)) return std::unexpected(error(std::errc::invalid_argument, "not a regular file"));
        mode = st.st_mode & 07777;
    } else if (err != ENOENT) {
        return std::unexpected(FileError::from_errno(err));
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto temp = create_unique_temp_file(folder);
    if (!temp) return std::unexpected(temp.error());
    const fs::path temp_path = temp->path();
    auto fail = [&](FileError e) -> std::expected<void, FileError> {
        ::unlink(temp_path.c_str());
        return std::unexpected(std::move(e));
    };
    // The new file keeps the old one's permissions (a read-only drawing stays
    // read-only).
    if (mode && ::fchmod(temp->fd(), *mode) != 0) return fail(FileError::from_errno(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(temp->fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(FileError::from_errno(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (auto closed = temp->sync_and_close(); !closed) return fail(closed.error());
    if (::rename(temp_path.c_str(), target.c_str()) != 0) return fail(FileError::from_errno(errno));
    sync_folder(folder);
    return {};
}

std::optional<fs::path> resolve_output_path(const fs::path& path) {
    struct stat st{};
    if (examine(path, st) == 0) return std::nullopt;
    std::optional<fs::path> candidate;
    for (fs::path folder = path.parent_path();; folder = folder.parent_path()) {
        if (!folder.empty()) {
            if (examine(folder, st) == 0) break;
            candidate = folder;
        }
        if (folder.empty() || folder == folder.parent_path()) break;
    }
    return candidate;
}

std::optional<std::string> resolved_path_text(const fs::path& path) {
    auto folder = resolve_output_path(path);
    if (!folder) return std::nullopt;
    return folder->string();
}

std::expected<void, FileError> save_document_to_path(const fs::path& path, std::string_view bytes) {
    if (auto missing = resolve_output_path(path)) {
        const fs::path folder = path.has_parent_path() ? path.parent_path() : *missing;
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            return std::unexpected(FileError{static_cast<std::errc>(ec.value()),
                                             fmt::format("the folder {} could not be created: {}",
                                                         folder.string(), ec.message())});
        }
    }
    return write_file_atomic(path, bytes);
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+' || c == '-') value = 62;
        else if (c == '/' || c == '_') value = 63;
        else if (c == '\n' || c == '\r' || c == ' ' || c == '=') continue;
        else return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    return out;
}

}  // namespace plandrix::engine::cmd::file
