#pragma once

// Saving a drawing: DXF text or binary of a chosen release, or DWG through
// the DWG bridge, written to its target so that a failure never leaves a
// half-written file in place of the old one.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "doc/document.hpp"
#include "dxf/version.hpp"
#include "io/error.hpp"

namespace plandrix::io {

struct DxfSaveOptions {
    // The release chosen by the user; none takes the drawing's own $ACADVER
    // (AC1032 when missing or unknown).
    std::optional<dxf::DxfVersion> version;
    bool binary = false;
};

// The release a DXF save writes.
dxf::DxfVersion save_version(const doc::Document& document, std::optional<dxf::DxfVersion> chosen);

// The bytes of the DXF file: text in the drawing's code page for AC1015 and
// AC1018 and in UTF-8 for later releases, or binary with its text in the
// same encoding.
std::expected<std::string, IoError> dxf_bytes(const doc::Document& document,
                                              const DxfSaveOptions& options);

// Writes the bytes to a uniquely named file beside the target, flushes it to
// disk and renames it over the target; on any failure the temporary file is
// removed and the target is left as it was.
std::expected<void, IoError> write_file_atomically(const std::filesystem::path& target,
                                                   std::string_view bytes);

std::expected<void, IoError> save_dxf(const doc::Document& document,
                                      const std::filesystem::path& target,
                                      const DxfSaveOptions& options);

// Converts through the DWG bridge and writes the result the same way.
std::expected<void, IoError> save_dwg(const doc::Document& document,
                                      const std::filesystem::path& target,
                                      dxf::DxfVersion release);

}  // namespace plandrix::io
