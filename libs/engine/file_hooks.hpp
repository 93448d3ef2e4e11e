#pragma once

// The process-wide table through which the engine reaches the file formats.
// Each program installs it once at start, before any command runs; until
// then every command that reads or writes a drawing fails with
// "file formats are not available in this build".

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/document.hpp"

namespace plandrix::engine::file_hooks {

inline constexpr std::string_view kNotAvailable = "file formats are not available in this build";

// Bytes and the file name that picks the reader -> the drawing, or the
// reader's message.
using OpenHook = std::function<std::expected<doc::Document, std::string>(std::span<const std::uint8_t>, std::string_view)>;

struct SaveRequest {
    bool binary = false;
    // "AC1015" ... "AC1032"; none keeps the drawing's own release.
    std::optional<std::string> version;
};
// A drawing and the target path (its extension picks the format) -> the
// file bytes, or the writer's message.
using SaveHook =
    std::function<std::expected<std::string, std::string>(const doc::Document&, std::string_view, const SaveRequest&)>;

// The bytes of a raster file (PNG, JPEG, BMP, TIFF) -> its pixels, or the
// decoder's own message ("not a PNG, JPEG, BMP or TIFF file", "the image is
// empty", ...). Called from several threads at once.
using DecodeImageHook = std::function<std::expected<doc::DecodedImage, std::string>(std::span<const std::uint8_t>)>;

struct FileHooks {
    OpenHook open;
    SaveHook save;
    // Empty in a build without a raster decoder.
    DecodeImageHook decode_image;
};

void install(FileHooks hooks);
// None until installed.
std::optional<FileHooks> installed();

}  // namespace plandrix::engine::file_hooks
