#include "engine/cmd/file/backup.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "doc/text.hpp"

namespace plandrix::engine::cmd::file {

namespace fs = std::filesystem;

std::atomic<bool> backups_enabled{true};

namespace {

constexpr std::size_t kHeadSize = 4096;
constexpr std::size_t kTailSize = 256;
constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_dwg_head(std::string_view head) {
    return head.size() >= 6 && head.starts_with("AC") &&
           std::all_of(head.begin() + 2, head.begin() + 6, is_digit);
}

bool is_binary_dxf_head(std::string_view head) { return head.starts_with(kBinaryDxfSentinel); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The non-empty trimmed lines of a text.
std::vector<std::string_view> nonblank_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trim(text.substr(start, end - start));
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::uint64_t le64(std::string_view bytes, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// R13 to R2000: the section locators say where the last section ends.
bool locator_file_whole(std::string_view head, std::uint64_t size) {
    if (head.size() < 25) return false;
    const std::uint32_t records = le32(head, 21);
    if (records < 1 || records > 16) return false;
    std::uint64_t end = 0;
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::size_t at = 25 + r * 9;
        if (at + 9 > head.size()) return false;
        end = std::max<std::uint64_t>(end, std::uint64_t{le32(head, at + 1)} + le32(head, at + 5));
    }
    return size >= end;
}

// R2004 and later: the scrambled file header names where its second copy
// lies, at the very end of the file.
bool scrambled_header_file_whole(std::string_view head, std::uint64_t size) {
    constexpr std::size_t kAt = 0x80, kLength = 108;
    if (head.size() < kAt + kLength) return false;
    std::array<char, kLength> header{};
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < kLength; ++i) {
        seed = seed * 0x343FD + 0x269EC3;
        header[i] = static_cast<char>(static_cast<unsigned char>(head[kAt + i]) ^ static_cast<unsigned char>(seed >> 16));
    }
    const std::string_view h(header.data(), header.size());
    if (!h.starts_with(std::string_view("AcFssFcAJMB\0", 12))) return false;
    const std::uint64_t second = le64(h, 0x34);
    if (second < 256 || second > UINT64_MAX - kLength) return false;
    return size >= second + kLength;
}

bool exists_following_links(const fs::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

fs::path backup_path(const fs::path& path) {
    auto appended = [&] {
        fs::path out = path;
        out += ".bak";
        return out;
    };
    const std::string name = path.filename().string();
    if (name.empty() || name == "..") return appended();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return appended();
    const std::string ext = name.substr(dot + 1);
    if (!iequals(ext, "dwg")) return appended();
    std::string bak = "bak";
    for (std::size_t i = 0; i < 3; ++i)
        if (ext[i] >= 'A' && ext[i] <= 'Z') bak[i] = static_cast<char>(bak[i] - 'a' + 'A');
    fs::path out = path;
    out.replace_extension(bak);
    return out;
}

std::expected<HeadAndTail, FileError> read_head_and_tail(int fd) {
    auto read_at_most = [fd](std::string& out, std::size_t limit) -> int {
        out.resize(limit);
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::read(fd, out.data() + got, limit - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
        return 0;
    };
    HeadAndTail result;
    if (::lseek(fd, 0, SEEK_SET) < 0) return std::unexpected(FileError::from_errno(errno));
    if (const int err = read_at_most(result.head, kHeadSize)) return std::unexpected(FileError::from_errno(err));
    struct stat st{};
    if (::fstat(fd, &st) != 0) return std::unexpected(FileError::from_errno(errno));
    result.size = static_cast<std::uint64_t>(st.st_size);
    const off_t tail_at = result.size > kTailSize ? static_cast<off_t>(result.size - kTailSize) : 0;
    if (::lseek(fd, tail_at, SEEK_SET) < 0) return std::unexpected(FileError::from_errno(errno));
    if (const int err = read_at_most(result.tail, kTailSize)) return std::unexpected(FileError::from_errno(err));
    if (::lseek(fd, static_cast<off_t>(result.head.size()), SEEK_SET) < 0)
        return std::unexpected(FileError::from_errno(errno));
    return result;
}

bool looks_like_drawing(std::string_view head) {
    if (is_dwg_head(head)) return true;
    if (is_binary_dxf_head(head)) return true;
    const std::string text = doc::text::to_valid_utf8(head);
    const auto lines = nonblank_lines(text);
    std::size_t i = 0;
    while (i < lines.size() && lines[i] == "999") i += 2;
    return i + 1 < lines.size() && lines[i] == "0" && iequals(lines[i + 1], "SECTION");
}

bool file_looks_whole(std::string_view head, std::string_view tail, std::uint64_t size) {
    if (is_dwg_head(head)) {
        if (head.size() < 256) return false;
        const std::string_view version = head.substr(0, 6);
        if (!version.starts_with("AC10")) return true;
        if (version == "AC1012" || version == "AC1014" || version == "AC1015") return locator_file_whole(head, size);
        if (version == "AC1018" || version == "AC1024" || version == "AC1027" || version == "AC1032")
            return scrambled_header_file_whole(head, size);
        return true;
    }
    if (is_binary_dxf_head(head)) return tail.size() >= 4 && tail.ends_with(std::string_view("EOF\0", 4));
    const std::string text = doc::text::to_valid_utf8(tail);
    const auto lines = nonblank_lines(text);
    return lines.size() >= 2 && iequals(lines.back(), "EOF") && lines[lines.size() - 2] == "0";
}

bool backup_will_be_kept(const fs::path& path) {
    // Non-blocking: a pipe at the path must not stall the question.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bool kept = false;
    if (backups_enabled.load()) {
        if (auto ht = read_head_and_tail(fd)) {
            kept = ht->size != 0 && !exists_following_links(backup_path(path));
            if (looks_like_drawing(ht->head)) kept = kept || file_looks_whole(ht->head, ht->tail, ht->size);
        }
    }
    ::close(fd);
    return kept;
}

}  // namespace plandrix::engine::cmd::file
