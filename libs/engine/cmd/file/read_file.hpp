#pragma once

// Reading whole files under a size limit.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plandrix::engine::cmd::file {

// The whole file. Refuses a directory or a symbolic link with "not a regular
// file", a file of more than `limit` bytes with "file is larger than the
// {limit}-byte limit"; other failures carry the system's text.
std::expected<std::vector<std::uint8_t>, std::string> read_regular_file(const std::filesystem::path& path,
                                                                         std::uint64_t limit);

}  // namespace plandrix::engine::cmd::file

namespace plandrix::engine {

// A text file of at most 64 MiB as UTF-8, each invalid sequence replaced by
// U+FFFD (a byte-order mark stays). Text converts to the path, so a path
// given as text or as a path behaves alike.
std::expected<std::string, std::string> read_file_capped(const std::filesystem::path& path);

}  // namespace plandrix::engine
