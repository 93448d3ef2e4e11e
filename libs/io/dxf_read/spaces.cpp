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
    // Layout name → its store (the first layout of exactly that name).
    std::unordered_map<std::string, doc::Store*> stores;
    for (doc::DrawingLayout& l : document.layouts) stores.emplace(l.name, &l.entities);
    for (EntityItem& item : items) {
        layers.add(item.entity.common.layer);
        const std::optional<std::string> layout = owner_layout(item.owner, item.paper_space, context, spaces);
        if (!layout) {
            document.model.insert(std::move(item.entity));
            continue;
        }
        const auto it = stores.find(*layout);
        if (it != stores.end()) it->second->insert(std::move(item.entity));
    }
}

}  // namespace plandrix::io::dxf_read
