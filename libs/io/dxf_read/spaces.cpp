#include "io/dxf_read/spaces.hpp"

#include <algorithm>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "io/dxf_read/entity_groups.hpp"

namespace plandrix::io::dxf_read {

namespace {

bool is_paper_block(std::string_view upper) { return upper.size() >= 12 && upper.starts_with("*PAPER_SPACE"); }

std::string layout_of_block(const std::string& upper, const LayoutSpaces& spaces) {
    const auto it = spaces.by_block.find(upper);
    return it != spaces.by_block.end() ? it->second : spaces.default_layout;
}

}  // namespace

LayerAdder::LayerAdder(doc::Document& document) : document_(document) {
    for (const doc::Layer& l : document.layers) names_.insert(ascii_lower(l.name));
}

void LayerAdder::add(const doc::Name& layer) {
    // Equal names share one interned text, so its address stands for it.
    const std::string* text = &layer.str();
    if (text == last_name_) return;
    last_name_ = text;
    if (seen_names_.insert(text).second) add(layer.str());
}

void LayerAdder::add(const std::string& layer) {
    if (last_ && layer == *last_) return;
    last_ = layer;
    if (names_.insert(ascii_lower(layer)).second) document_.layers.push_back(doc::Layer::named(layer));
}

std::optional<std::string> owner_layout(const std::optional<std::string>& owner, bool paper_space,
                                        const ReadContext& context, const LayoutSpaces& spaces) {
    std::optional<std::string> block;
    if (owner) {
        const auto it = context.block_names.find(ascii_upper(dxf::trim(*owner)));
        if (it != context.block_names.end()) block = ascii_upper(it->second);
    }
    if (!block) {
        if (paper_space) return spaces.default_layout;
        return std::nullopt;
    }
    if (!paper_space && !is_paper_block(*block)) return std::nullopt;
    return layout_of_block(*block, spaces);
}

std::set<std::string> noted_viewport_layouts(const std::vector<PaperViewportNote>& notes, const ReadContext& context,
                                             const LayoutSpaces& spaces) {
    std::set<std::string> out;
    for (const PaperViewportNote& n : notes) {
        if (!n.block_name) {
            if (std::optional<std::string> l = owner_layout(n.owner, n.paper_space, context, spaces)) out.insert(*l);
        } else if (is_paper_block(*n.block_name)) {
            out.insert(layout_of_block(*n.block_name, spaces));
        }
    }
    return out;
}

void number_viewports(doc::Document& document, const ReadContext& context, const LayoutSpaces& spaces) {
    const std::set<std::string> noted = noted_viewport_layouts(context.paper_viewports, context, spaces);
    for (doc::DrawingLayout& layout : document.layouts) {
        if (noted.contains(layout.name)) continue;
        std::vector<doc::Entity> viewports;
        for (const doc::Entity& e : layout.entities.iter())
            if (kind_is<doc::Viewport>(e.kind)) viewports.push_back(e);
        if (viewports.empty()) continue;
        bool all_zero = true;
        bool has_one = false;
        for (const doc::Entity& e : viewports) {
            const std::uint32_t id = kind_if<doc::Viewport>(e.kind)->id;
            all_zero = all_zero && id == 0;
            has_one = has_one || id == 1;
        }
        if (all_zero) {
            std::uint32_t next = 1;
            for (doc::Entity& e : viewports) kind_if<doc::Viewport>(e.kind)->id = next++;
        } else if (!has_one && kind_if<doc::Viewport>(viewports.front().kind)->id == 0) {
            kind_if<doc::Viewport>(viewports.front().kind)->id = 1;
        } else {
            continue;
        }
        for (doc::Entity& e : viewports) layout.entities.replace(std::move(e));
    }
}

void place_entities(doc::Document& document, std::vector<EntityItem> items, const ReadContext& context,
                    const LayoutSpaces& spaces) {
    // Space 0 is model space, space i + 1 the first layout of its name.
    std::unordered_map<std::string, std::size_t> layout_index;
    for (std::size_t i = 0; i < document.layouts.size(); ++i) layout_index.emplace(document.layouts[i].name, i + 1);
    constexpr std::size_t kDropped = ~std::size_t{0};
    const auto find_space = [&](const EntityItem& item) {
        const std::optional<std::string> layout = owner_layout(item.owner, item.paper_space, context, spaces);
        if (!layout) return std::size_t{0};
        const auto it = layout_index.find(*layout);
        return it == layout_index.end() ? kDropped : it->second;
    };

    // The space of every item and the layers each block of items names
    // first, worked out in parallel. Most items share a handful of owners,
    // so each worker remembers the owners it has seen.
    const std::size_t n = items.size();
    const std::size_t space_count = document.layouts.size() + 1;
    // Blocks of about 8192 items, fewer when a drawing has so many layouts
    // that the per-block counts would outgrow the items.
    const std::size_t most_blocks = std::max<std::size_t>(1, (std::size_t{1} << 22) / space_count);
    const std::size_t blocks = std::min((n + 8191) / 8192, most_blocks);
    const std::size_t kBlock = blocks == 0 ? 1 : (n + blocks - 1) / blocks;
    std::vector<std::size_t> space_of(n);
    std::vector<std::vector<const doc::Name*>> block_layers(blocks);
    // Items per space in each block, then turned into each block's first
    // slot in the list of every space.
    std::vector<std::size_t> block_counts(blocks * space_count, 0);
    struct OwnerCache {
        std::unordered_map<std::string, std::size_t> by_owner[2];
        std::size_t no_owner[2] = {kDropped - 1, kDropped - 1};
    };
    tbb::enumerable_thread_specific<OwnerCache> caches;
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
        OwnerCache& cache = caches.local();
        std::unordered_set<const std::string*> seen;
        for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
            const EntityItem& item = items[i];
            const doc::Name& layer = item.entity.common.layer;
            if (seen.insert(&layer.str()).second) block_layers[b].push_back(&layer);
            const int flag = item.paper_space ? 1 : 0;
            std::size_t space = 0;
            if (!item.owner) {
                if (cache.no_owner[flag] == kDropped - 1) cache.no_owner[flag] = find_space(item);
                space = cache.no_owner[flag];
            } else {
                auto& known = cache.by_owner[flag];
                auto it = known.find(*item.owner);
                if (it == known.end()) it = known.emplace(*item.owner, find_space(item)).first;
                space = it->second;
            }
            space_of[i] = space;
            if (space != kDropped) ++block_counts[b * space_count + space];
        }
    });

    // Layers are created in the order the file first names them, dropped
    // entities included, before any space is filled.
    LayerAdder layers(document);
    for (const auto& names : block_layers)
        for (const doc::Name* name : names) layers.add(*name);

    // One list per space, filled in parallel (each block moves its entities
    // to the slots counted for it), then each space loaded in one go. The
    // items are released as soon as their entities have moved out.
    std::vector<std::size_t> totals(space_count, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t s = 0; s < space_count; ++s) {
            std::size_t& c = block_counts[b * space_count + s];
            const std::size_t here = c;
            c = totals[s];
            totals[s] += here;
        }
    }
    std::vector<std::vector<doc::Entity>> lists(space_count);
    for (std::size_t s = 0; s < space_count; ++s) lists[s].resize(totals[s]);
    tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
        std::size_t* next = &block_counts[b * space_count];
        for (std::size_t i = b * kBlock, end = std::min(n, i + kBlock); i < end; ++i) {
            const std::size_t s = space_of[i];
            if (s != kDropped) lists[s][next[s]++] = std::move(items[i].entity);
        }
    });
    std::vector<EntityItem>().swap(items);
    std::vector<std::size_t>().swap(space_of);

    for (std::size_t s = 0; s < lists.size(); ++s) {
        if (lists[s].empty()) continue;
        const doc::Space space = s == 0 ? doc::Space::model() : doc::Space::paper(document.layouts[s - 1].name);
        // Every space named here exists, so loading cannot fail.
        (void)document.load_entities(space, std::move(lists[s]));
    }
}

}  // namespace plandrix::io::dxf_read
