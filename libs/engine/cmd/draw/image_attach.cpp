#include "engine/cmd/draw/image_attach.hpp"

#include <cmath>
#include <exception>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/read_file.hpp"
#include "engine/command_helpers.hpp"
#include "engine/file_hooks.hpp"
#include "engine/json_params.hpp"
#include "engine/load_images.hpp"
#include "engine/reference_names.hpp"
#include "engine/result_check.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::draw {

namespace {

constexpr std::string_view kCommand = "imageattach";
constexpr std::size_t kMaxPathBytes = 4096;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr std::string_view kTooLarge = "the file is larger than 256 MB";

CommandError invalid(std::string message) { return CommandError::invalid_params(std::string(kCommand), std::move(message)); }

// The parameters, read once.
struct AttachParams {
    std::string path;
    doc::Vec2 at;
    double width = 1.0;
    double rotation = 0.0;
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<std::string> name;
};

// A finite JSON number, else none.
std::optional<double> finite_number(const nlohmann::json& params, const char* key) {
    const auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::expected<AttachParams, CommandError> read_params(const nlohmann::json& params) {
    AttachParams p;
    const nlohmann::json* path = nullptr;
    if (params.is_object()) {
        const auto it = params.find("path");
        if (it != params.end() && it->is_string()) path = &*it;
    }
    if (path != nullptr) p.path = std::string(doc::text::trim(path->get_ref<const std::string&>()));
    if (p.path.empty()) return std::unexpected(invalid("`path` is required"));
    if (p.path.size() > kMaxPathBytes) return std::unexpected(invalid("`path` is too long"));

    if (const auto it = params.find("at"); it != params.end()) {
        if (const std::optional<doc::Vec2> at = parse_point_value(*it)) {
            if (!std::isfinite(at->x) || !std::isfinite(at->y)) return std::unexpected(invalid("`at` must be a point"));
            p.at = *at;
        }
    }

    if (const auto it = params.find("width"); it != params.end()) {
        const std::optional<double> w = finite_number(params, "width");
        if (!w) return std::unexpected(invalid("`width` must be a number"));
        p.width = *w;
    } else if (const std::optional<double> s = finite_number(params, "scale")) {
        p.width = *s;
    }
    if (!(p.width > 0.0)) return std::unexpected(invalid("`scale` and `width` must be greater than zero"));

    if (const std::optional<double> r = finite_number(params, "rotation")) p.rotation = *r * kDegreesToRadians;

    if (const auto it = params.find("data"); it != params.end()) {
        if (!it->is_string()) return std::unexpected(invalid("`data` must be base64 text"));
        p.data = file::base64_decode(it->get_ref<const std::string&>());
        if (!p.data) return std::unexpected(invalid("`data` is not valid base64"));
    }

    if (const auto it = params.find("name"); it != params.end() && it->is_string()) {
        const std::string_view trimmed = doc::text::trim(it->get_ref<const std::string&>());
        if (!trimmed.empty()) p.name = std::string(trimmed);
    }
    return p;
}

std::optional<std::filesystem::path> drawing_file(const DocumentEntry& entry) {
    if (!entry.path) return std::nullopt;
    return std::filesystem::path(*entry.path);
}

bool normal(double v) { return std::isnormal(v); }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_image_file(
    std::string_view path, const std::optional<std::filesystem::path>& drawing_path) {
    const auto found = resolve_reference_path(path, drawing_path, false);
    if (!found) return std::unexpected(std::string("file not found"));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*found, error);
    if (error) return std::unexpected(error.message());
    if (size > kMaxImageFileBytes) return std::unexpected(std::string(kTooLarge));
    auto bytes = file::read_regular_file(*found, kMaxImageFileBytes);
    if (!bytes) {
        // The file grew past the limit between the size check and the read.
        if (bytes.error().starts_with("file is larger than")) return std::unexpected(std::string(kTooLarge));
        return std::unexpected(bytes.error());
    }
    return bytes;
}

std::expected<doc::DecodedImage, std::string> decode_image(std::span<const std::uint8_t> bytes) {
    const std::optional<file_hooks::FileHooks> hooks = file_hooks::installed();
    if (!hooks || !hooks->decode_image) return std::unexpected(std::string("image files can't be read in this build"));
    try {
        return hooks->decode_image(bytes);
    } catch (...) {
        return std::unexpected(std::string("the file is damaged and can't be read"));
    }
}

std::string unique_image_name(const doc::Document& document, std::string_view path, std::string_view requested) {
    const std::vector<ImageRef> images = image_entities(document);
    for (const ImageRef& ref : images) {
        if (ref.image->path == path && !ref.image->name.empty()) return ref.image->name;
    }
    std::set<std::string> taken;
    for (const ImageRef& ref : images) {
        if (ref.image->path != path) taken.insert(doc::text::ascii_lower(ref.image->name));
    }
    if (!taken.contains(doc::text::ascii_lower(requested))) return std::string(requested);
    for (std::size_t n = 2; n < taken.size() + 3; ++n) {
        std::string candidate = fmt::format("{}_{}", requested, n);
        if (!taken.contains(doc::text::ascii_lower(candidate))) return candidate;
    }
    return std::string(requested);
}

std::expected<nlohmann::json, CommandError> image_attach_run(Session& session, const nlohmann::json& params) {
    auto read = read_params(params);
    if (!read) return std::unexpected(read.error());
    AttachParams& p = *read;

    // The decoded picture: from the given bytes, the cache, or the file.
    doc::Shared<doc::DecodedImage> image;
    if (p.data) {
        auto decoded = decode_image(*p.data);
        if (!decoded) return std::unexpected(image_attach_error(p.path, decoded.error()));
        image = doc::make_shared_record<doc::DecodedImage>(std::move(*decoded));
    } else {
        const DocumentEntry* entry = session.current_document();
        if (entry == nullptr) return std::unexpected(CommandError::no_document());
        if (const auto it = entry->model->image_cache->find(p.path); it != entry->model->image_cache->end()) {
            image = it->second;
        } else {
            auto bytes = read_image_file(p.path, drawing_file(*entry));
            if (!bytes) return std::unexpected(image_attach_error(p.path, bytes.error()));
            auto decoded = decode_image(*bytes);
            if (!decoded) return std::unexpected(image_attach_error(p.path, decoded.error()));
            image = doc::make_shared_record<doc::DecodedImage>(std::move(*decoded));
        }
    }

    const double s = p.width / static_cast<double>(image->width);
    const double h = s * static_cast<double>(image->height);
    const double ux = s * std::cos(p.rotation), uy = s * std::sin(p.rotation);
    if (!normal(s) || !normal(h) || !std::isfinite(ux) || !std::isfinite(uy))
        return std::unexpected(invalid("the image would be too small or too large to draw"));

    const std::string requested = p.name.value_or(file_stem_of(p.path));
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const std::string name = unique_image_name(*entry->model, p.path, requested);

    const doc::Shared<doc::Document> before = entry->model;
    doc::Document& model = doc::make_mut(entry->model);
    doc::make_mut(model.image_cache)[p.path] = image;

    doc::Image entity;
    entity.path = p.path;
    entity.name = name;
    entity.insert = {p.at.x, p.at.y, 0.0};
    entity.u = {ux, uy, 0.0};
    entity.v = {-uy, ux, 0.0};
    entity.size = {static_cast<double>(image->width), static_cast<double>(image->height)};
    entity.pixel_size = {1.0, 1.0};
    entity.display = 7;
    entity.clipping = false;
    entity.brightness = 50;
    entity.contrast = 50;
    entity.fade = 0;
    entity.resolution_units = 0;
    auto handle = session.add_entity(doc::EntityKind{std::move(entity)});
    if (!handle) {
        // Nothing of a failed attach stays, the cache entry included.
        if (DocumentEntry* again = session.current_document()) again->model = before;
        return std::unexpected(handle.error());
    }

    return nlohmann::json{{"name", name},
                          {"handle", handle->to_hex()},
                          {"path", p.path},
                          {"pixels", {static_cast<double>(image->width), static_cast<double>(image->height)}},
                          {"size", {p.width, h}}};
}

}  // namespace plandrix::engine::cmd::draw
