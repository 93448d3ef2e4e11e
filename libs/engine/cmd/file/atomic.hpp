#pragma once

// Writing user files so that a reader only ever sees the old or the complete
// new content, creating missing output folders, and the base64 coding that
// carries file content inside JSON.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace plandrix::engine::cmd::file {

// A file-system failure: its kind and the user-visible text.
struct FileError {
    std::errc kind{};
    std::string text;

    const std::string& message() const { return text; }
    static FileError from_errno(int err);
};

// An open, newly created temporary file; closes (never deletes) on
// destruction.
class TempFile {
public:
    TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    TempFile(TempFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    ~TempFile();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // Flushes to the device and closes; the first failure is returned.
    std::expected<void, FileError> sync_and_close();

private:
    int fd_;
    std::filesystem::path path_;
};

// A new empty file ".plandrix-tmp-{pid}-{counter}-{nanos}" in the folder,
// open for writing; at most 32 names are tried.
std::expected<TempFile, FileError> create_unique_temp_file(const std::filesystem::path& folder);

// Replaces the file at the path, or the file a symbolic link there points
// to, by the bytes in one rename; on failure the target is untouched and the
// temporary file is gone. An existing target that is not a regular file
// (a folder, a pipe, a device) is refused with "not a regular file".
std::expected<void, FileError> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// The outermost missing folder on the way to the path; none when the path
// or its folder exists.
std::optional<std::filesystem::path> resolve_output_path(const std::filesystem::path& path);
std::optional<std::string> resolved_path_text(const std::filesystem::path& path);

// The one entry for writing a user file: creates missing folders, then
// writes atomically.
std::expected<void, FileError> save_document_to_path(const std::filesystem::path& path, std::string_view bytes);

// Standard alphabet with padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(std::string_view bytes) {
    return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
// Standard or URL-safe letters, padding optional, spaces and line breaks
// ignored; none for any other character.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace plandrix::engine::cmd::file
