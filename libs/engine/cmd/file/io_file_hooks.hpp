#pragma once

// Fills the engine's file hooks with the DXF/DWG/SVG reading and writing of
// the io library. Header only: included by the programs (and tests) that
// link both the engine and io, so the engine itself never depends on io.

#include <string>

#include "dxf/version.hpp"
#include "engine/file_hooks.hpp"
#include "io/open.hpp"
#include "io/raster/load_image.hpp"
#include "io/save.hpp"
#include "io/dxf_write/dwg_save.hpp"

namespace plandrix::engine::cmd::file {

inline void install_io_file_hooks() {
    file_hooks::FileHooks hooks;
    hooks.open = [](std::span<const std::uint8_t> bytes,
                    std::string_view name) -> std::expected<doc::Document, std::string> {
        auto opened = io::open(bytes, name);
        if (!opened) return std::unexpected(opened.error().message());
        return std::move(opened->document);
    };
    hooks.save = [](const doc::Document& document, std::string_view path,
                    const file_hooks::SaveRequest& request) -> std::expected<std::string, std::string> {
        std::optional<dxf::DxfVersion> version;
        if (request.version) version = dxf::version_from_acadver(*request.version);
        const auto format = io::FileFormat::from_path(path).code;
        if (format == io::FileFormat::dwg || format == io::FileFormat::dwt) {
            if (request.binary) return std::unexpected(std::string("binary applies to DXF files only"));
            auto bytes = io::dxf_write::write_dwg(document, io::save_version(document, version));
            if (!bytes) return std::unexpected(bytes.error());
            return std::string(bytes->begin(), bytes->end());
        }
        if (format != io::FileFormat::dxf)
            return std::unexpected("unsupported file type `" + io::path_extension(path) + "`");
        auto bytes = io::dxf_bytes(document, io::DxfSaveOptions{version, request.binary});
        if (!bytes) return std::unexpected(bytes.error().message());
        return std::move(*bytes);
    };
    hooks.decode_image = [](std::span<const std::uint8_t> bytes) -> std::expected<doc::DecodedImage, std::string> {
        auto decoded = io::raster::load_image(bytes);
        if (!decoded) {
            // The decoder's errors read "image: {reason}"; callers name the
            // file themselves and want the reason alone.
            std::string message = decoded.error().message();
            constexpr std::string_view kPrefix = "image: ";
            if (message.starts_with(kPrefix)) message.erase(0, kPrefix.size());
            return std::unexpected(std::move(message));
        }
        return doc::DecodedImage{decoded->width, decoded->height, std::move(decoded->pixels), false};
    };
    file_hooks::install(std::move(hooks));
}

}  // namespace plandrix::engine::cmd::file
