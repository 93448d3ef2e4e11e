#pragma once

// IMAGE: the raster image files the current drawing references and what
// became of each (loaded, found on disk, missing), as JSON.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::draw {

// Per path text: the name of the first image entity with that path and the
// number of image entities that have it.
struct ImageUse {
    std::string name;
    std::size_t references = 0;
};
using ImageUseTable = std::map<std::string, ImageUse, std::less<>>;

// {images: [entry, ...]} in the order of the drawing's image paths; the
// parameters are ignored.
std::expected<nlohmann::json, CommandError> image_list_run(Session& session, const nlohmann::json& params);

// One entry {path, foundAt, status, pixels, name, references}; resolves the
// path but opens no file.
nlohmann::json image_list_entry(std::string_view path, const std::optional<std::filesystem::path>& drawing_path,
                                const doc::Document& model, const ImageUseTable& uses);

}  // namespace plandrix::engine::cmd::draw
