#include "io/dxf_read/spaces.hpp"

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
    LayerAdder layers(document);
    // Space 0 is model space, space i + 1 the first layout of its name.
    std::unordered_map<std::string, std::size_t> layout_index;
    for (std::size_t i = 0; i < document.layouts.size(); ++i) layout_index.emplace(document.layouts[i].name, i + 1);
    constexpr std::size_t kDropped = ~std::size_t{0};
    // Most items share a handful of owners: their space is worked out once.
    std::unordered_map<std::string, std::size_t> by_owner[2];
    std::size_t no_owner[2] = {kDropped - 1, kDropped - 1};
    const auto space_of = [&](const EntityItem& item) {
        const int flag = item.paper_space ? 1 : 0;
        std::size_t* cached = nullptr;
        if (item.owner) {
            const auto it = by_owner[flag].find(*item.owner);
            if (it != by_owner[flag].end()) return it->second;
        } else if (no_owner[flag] != kDropped - 1) {
            return no_owner[flag];
        } else {
            cached = &no_owner[flag];
        }
        std::size_t space = 0;
        if (const std::optional<std::string> layout = owner_layout(item.owner, item.paper_space, context, spaces)) {
            const auto it = layout_index.find(*layout);
            space = it == layout_index.end() ? kDropped : it->second;
        }
        if (cached) *cached = space;
        else by_owner[flag].emplace(*item.owner, space);
        return space;
    };
    // Each entity goes straight into its store, so that the list and the
    // stores are the only copies held at once.
    for (EntityItem& item : items) {
        layers.add(item.entity.common.layer);
        const std::size_t space = space_of(item);
        if (space == 0) document.model.insert(std::move(item.entity));
        else if (space != kDropped) document.layouts[space - 1].entities.insert(std::move(item.entity));
    }
}

}  // namespace plandrix::io::dxf_read
