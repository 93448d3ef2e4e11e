#pragma once

// The file operations the drawing editor installs once at start-up: reading
// file bytes under a file name into a drawing, and writing a drawing as the
// bytes of a file with a given name (the format chosen from the name). The
// document reader and writer live outside the engine; where no hooks are
// installed the engine does without the exchanges that need them (the
// clipboard's DXF text).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"

namespace plandrix::engine {

struct FileHooks {
    // The error is the message to show.
    std::function<std::expected<doc::Document, std::string>(std::span<const std::uint8_t> bytes,
                                                            std::string_view file_name)>
        read;
    std::function<std::expected<std::vector<std::uint8_t>, std::string>(const doc::Document& document,
                                                                          std::string_view file_name)>
        write;
};

// Installs the hooks for the whole process; call once, before sessions use
// them. Hooks without both operations count as not installed.
void install_file_hooks(FileHooks hooks);

// The installed hooks, or null.
std::shared_ptr<const FileHooks> file_hooks();

}  // namespace plandrix::engine
