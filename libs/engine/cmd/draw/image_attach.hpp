#pragma once

// Attaching a raster image to the drawing (IMAGEATTACH's run over JSON
// parameters {path, data?, at?, scale?, width?, rotation?, name?}); ATTACH
// hands image files to it. Also the two steps every image loader shares:
// finding and reading a referenced file, and decoding its bytes through the
// raster decoder the program installed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::draw {

// Image files larger than this are refused (256 MiB).
inline constexpr std::uint64_t kMaxImageFileBytes = 268'435'456;

std::expected<nlohmann::json, CommandError> image_attach_run(Session& session, const nlohmann::json& params);

// The bytes of the file an image path names, resolved against the drawing's
// folder (`drawing_path` is the drawing file, none for one never saved).
// Messages: "file not found", "the file is larger than 256 MB", or the
// system's text. Holds no state; safe on any thread.
std::expected<std::vector<std::uint8_t>, std::string> read_image_file(
    std::string_view path, const std::optional<std::filesystem::path>& drawing_path);

// The pixels of an image file's bytes, or the decoder's message; "image
// files can't be read in this build" without a decoder. A fault inside the
// decoder becomes "the file is damaged and can't be read". Safe on any
// thread.
std::expected<doc::DecodedImage, std::string> decode_image(std::span<const std::uint8_t> bytes);

// The name a new image of `path` gets: the name of an existing image of the
// same path, else `requested`, made unique ignoring ASCII case among images
// of other paths by "_2", "_3", ...
std::string unique_image_name(const doc::Document& document, std::string_view path, std::string_view requested);

}  // namespace plandrix::engine::cmd::draw
