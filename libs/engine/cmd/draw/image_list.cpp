#include "engine/cmd/draw/image_list.hpp"

#include "engine/load_images.hpp"
#include "engine/reference_names.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::draw {

nlohmann::json image_list_entry(std::string_view path, const std::optional<std::filesystem::path>& drawing_path,
                                const doc::Document& model, const ImageUseTable& uses) {
    const doc::DecodedImage* cached = nullptr;
    if (model.image_cache) {
        if (const auto it = model.image_cache->find(path); it != model.image_cache->end() && it->second)
            cached = it->second.get();
    }
    const auto found = resolve_reference_path(path, drawing_path, false);
    nlohmann::json entry = nlohmann::json::object();
    entry["path"] = path;
    entry["foundAt"] = found ? nlohmann::json(found->string()) : nlohmann::json(nullptr);
    entry["status"] = cached != nullptr ? "Loaded" : (found ? "Not loaded" : "Not Found");
    entry["pixels"] = cached != nullptr ? nlohmann::json::array({cached->width, cached->height}) : nlohmann::json(nullptr);
    const auto use = uses.find(path);
    entry["name"] = use != uses.end() ? use->second.name : std::string();
    entry["references"] = use != uses.end() ? use->second.references : 0;
    return entry;
}

std::expected<nlohmann::json, CommandError> image_list_run(Session& session, const nlohmann::json&) {
    const DocumentEntry* document = session.current_document();
    if (document == nullptr) return std::unexpected(CommandError::no_document());
    const std::optional<std::filesystem::path> drawing_path =
        document->path ? std::optional<std::filesystem::path>(*document->path) : std::nullopt;
    const doc::Document& model = *document->model;

    ImageUseTable uses;
    for (const ImageRef& ref : image_entities(model)) {
        auto [it, fresh] = uses.try_emplace(ref.image->path);
        if (fresh) it->second.name = ref.image->name;
        ++it->second.references;
    }
    nlohmann::json images = nlohmann::json::array();
    for (const std::string& path : image_paths(model))
        images.push_back(image_list_entry(path, drawing_path, model, uses));
    return nlohmann::json{{"images", std::move(images)}};
}

}  // namespace plandrix::engine::cmd::draw
