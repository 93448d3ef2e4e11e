#include "engine/load_images.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/cmd/draw/image_attach.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

void collect_images(const doc::Store& store, std::vector<ImageRef>& out) {
    for (const doc::Entity& entity : store.iter()) {
        if (const auto* image = doc::get_if<doc::Image>(&entity.kind)) out.push_back(ImageRef{&entity, image});
    }
}

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// What became of one file: not tried yet, its pixels, or why not.
using Outcome = std::variant<std::monostate, doc::DecodedImage, std::string>;

constexpr std::string_view kOverBudget = "not loaded (more than 2048 MB of images)";

// Everything the workers of one load share.
struct LoadJob {
    const std::vector<std::string>& paths;
    const std::optional<std::filesystem::path>& drawing_path;
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> pixel_bytes{0};

    Outcome load(std::size_t i) {
        if (pixel_bytes.load() > kImagePixelBudget) return std::string(kOverBudget);
        auto bytes = cmd::draw::read_image_file(paths[i], drawing_path);
        if (!bytes) return std::move(bytes.error());
        auto decoded = cmd::draw::decode_image(*bytes);
        if (!decoded) return std::move(decoded.error());
        pixel_bytes.fetch_add(decoded->pixels.size());
        return std::move(*decoded);
    }
};

unsigned worker_count(std::size_t files) {
    unsigned n = std::thread::hardware_concurrency();
    if (n == 0) n = 1;
    n = std::min(n, kMaxImageLoadThreads);
    return static_cast<unsigned>(std::min<std::size_t>(n, files));
}

}  // namespace

std::vector<ImageRef> image_entities(const doc::Document& document) {
    std::vector<ImageRef> out;
    collect_images(document.model, out);
    for (const auto& [name, block] : document.blocks) {
        if (block) collect_images(block->entities, out);
    }
    std::vector<const doc::DrawingLayout*> layouts;
    for (const doc::DrawingLayout& layout : document.layouts) layouts.push_back(&layout);
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const doc::DrawingLayout* a, const doc::DrawingLayout* b) { return a->name < b->name; });
    for (const doc::DrawingLayout* layout : layouts) collect_images(layout->entities, out);
    return out;
}

std::vector<std::string> image_paths(const doc::Document& document) {
    std::vector<std::string> paths;
    std::set<std::string_view> seen;
    for (const ImageRef& ref : image_entities(document)) {
        const std::string& path = ref.image->path;
        if (blank(path) || !seen.insert(path).second) continue;
        paths.push_back(path);
    }
    return paths;
}

void Session::load_images(std::size_t index) {
    if (index >= documents.size()) return;
    DocumentEntry& entry = documents[index];
    const doc::Shared<doc::Document> model = entry.model;
    const doc::Shared<doc::ImageCache> cache = model->image_cache;
    std::vector<std::string> paths;
    for (std::string& path : image_paths(*model)) {
        if (!cache || !cache->contains(path)) paths.push_back(std::move(path));
    }
    if (paths.empty()) return;
    const std::optional<std::filesystem::path> drawing_path =
        entry.path ? std::optional<std::filesystem::path>(*entry.path) : std::nullopt;

    std::vector<std::string> lines;
    if (paths.size() > kMaxImageFilesLoaded) {
        paths.resize(kMaxImageFilesLoaded);
        lines.push_back(fmt::format("Images: only the first {} image files are loaded", kMaxImageFilesLoaded));
    }

    std::vector<Outcome> slots(paths.size());
    LoadJob job{paths, drawing_path};
    const unsigned workers = worker_count(paths.size());
    if (workers > 1) {
        std::vector<std::vector<std::pair<std::size_t, Outcome>>> found(workers);
        std::vector<std::exception_ptr> faults(workers);
        {
            std::vector<std::jthread> threads;
            threads.reserve(workers);
            for (unsigned w = 0; w < workers; ++w) {
                threads.emplace_back([&job, &found, &faults, w] {
                    try {
                        for (;;) {
                            const std::size_t i = job.next.fetch_add(1);
                            if (i >= job.paths.size()) break;
                            found[w].emplace_back(i, job.load(i));
                        }
                    } catch (...) {
                        faults[w] = std::current_exception();
                    }
                });
            }
        }  // every worker has ended here
        for (const std::exception_ptr& fault : faults) {
            if (fault) std::rethrow_exception(fault);
        }
        for (auto& list : found) {
            for (auto& [i, outcome] : list) slots[i] = std::move(outcome);
        }
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (std::holds_alternative<std::monostate>(slots[i])) slots[i] = job.load(i);
    }

    // The budget holds exactly in path order: the first image that would
    // carry the total past it ends the pass.
    doc::ImageCache loaded = cache ? *cache : doc::ImageCache{};
    bool added = false;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (auto* image = std::get_if<doc::DecodedImage>(&slots[i])) {
            const std::uint64_t size = image->pixels.size();
            total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                             : total + size;
            if (total > kImagePixelBudget) {
                lines.push_back(fmt::format("Image {}: {}", paths[i], kOverBudget));
                break;
            }
            loaded.emplace(paths[i], doc::make_shared_record<doc::DecodedImage>(std::move(*image)));
            added = true;
        } else if (const auto* message = std::get_if<std::string>(&slots[i])) {
            lines.push_back(fmt::format("Image {}: {}", paths[i], *message));
        }
    }

    if (added) {
        const bool unmodified = entry.model == entry.saved_model;
        doc::make_mut(entry.model).image_cache = doc::make_shared_record<doc::ImageCache>(std::move(loaded));
        if (unmodified) entry.saved_model = entry.model;
        ++entry.revision;
    }
    for (std::string& line : lines) history(std::move(line));
}

}  // namespace plandrix::engine
