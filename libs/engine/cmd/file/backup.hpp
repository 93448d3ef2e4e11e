#pragma once

// Backup copies of drawings about to be replaced by a save: the copy's name,
// the tests that tell a whole drawing file from a cut-off one, and the rule
// that decides whether the old file is kept.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "engine/cmd/file/atomic.hpp"

namespace plandrix::engine::cmd::file {

// ISAVEBAK: whether saves keep the replaced file as a backup copy.
extern std::atomic<bool> backups_enabled;

struct HeadAndTail {
    std::string head;  // at most 4096 bytes from the start
    std::string tail;  // at most 256 bytes from the end
    std::uint64_t size = 0;
};

// plan.dwg -> plan.bak (the letter case of the extension kept); every other
// name gets ".bak" appended.
std::filesystem::path backup_path(const std::filesystem::path& path);

// Reads head and tail of the open file; afterwards the file position is just
// after the head.
std::expected<HeadAndTail, FileError> read_head_and_tail(int fd);

bool looks_like_drawing(std::string_view head);
bool file_looks_whole(std::string_view head, std::string_view tail, std::uint64_t size);

// Whether saving over the path now would keep the existing file as its
// backup copy.
bool backup_will_be_kept(const std::filesystem::path& path);

}  // namespace plandrix::engine::cmd::file
