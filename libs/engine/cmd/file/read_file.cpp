#include "engine/cmd/file/read_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::engine::cmd::file {

std::expected<std::vector<std::uint8_t>, std::string> read_regular_file(const std::filesystem::path& path,
                                                                         std::uint64_t limit) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    // At most limit + 1 bytes: one more than allowed tells the file is too
    // large, whatever its size said a moment ago.
    const std::uint64_t cap = limit == UINT64_MAX ? limit : limit + 1;
    // Room for the whole file as it stands now (and one byte more, to see
    // its end), read straight into place: a large drawing is read once,
    // without the copies of a growing buffer.
    struct stat opened{};
    std::uint64_t expected = ::fstat(fd, &opened) == 0 && opened.st_size > 0
                                 ? static_cast<std::uint64_t>(opened.st_size) + 1
                                 : std::uint64_t{1} << 16;
    expected = std::min(expected, cap);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(expected));
    std::size_t used = 0;
    while (used < cap) {
        if (used == bytes.size()) {
            // The file grew while it was read: make more room.
            const std::uint64_t grown = std::min<std::uint64_t>(cap, std::max<std::uint64_t>(used * 2, 1 << 16));
            bytes.resize(static_cast<std::size_t>(grown));
        }
        const std::size_t want = std::min<std::size_t>(bytes.size() - used, std::size_t{1} << 30);
        const ssize_t n = ::read(fd, bytes.data() + used, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string message = std::strerror(errno);
            ::close(fd);
            return std::unexpected(message);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    ::close(fd);
    if (bytes.size() > limit) return std::unexpected(fmt::format("file is larger than the {}-byte limit", limit));
    return bytes;
}

}  // namespace plandrix::engine::cmd::file

namespace plandrix::engine {

namespace {
constexpr std::uint64_t kTextFileLimit = 67108864;
}

std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path) {
    auto bytes = cmd::file::read_regular_file(path, kTextFileLimit);
    if (!bytes) return std::unexpected(bytes.error());
    return doc::text::to_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace plandrix::engine
