#pragma once

// Where entities land: the layout (or model space) an entity record's owner
// and paper-space flag name, placing the ENTITIES section's entities, and
// numbering the paper-space viewports of each layout.

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/document.hpp"
#include "io/dxf_read/context.hpp"
#include "io/dxf_read/entity_item.hpp"

namespace plandrix::io::dxf_read {

struct LayoutSpaces {
    // Upper-cased paper-space block name → layout name.
    std::unordered_map<std::string, std::string> by_block;
    std::string default_layout;
};

// The layout holding an entity with this owner handle text and paper-space
// flag; none for model space.
std::optional<std::string> owner_layout(const std::optional<std::string>& owner, bool paper_space,
                                        const ReadContext& context, const LayoutSpaces& spaces);
// The layouts that hold one of the system's own paper-view viewports.
std::set<std::string> noted_viewport_layouts(const std::vector<PaperViewportNote>& notes, const ReadContext& context,
                                             const LayoutSpaces& spaces);
// Gives the viewports of layouts left unnumbered by the file their ids.
void number_viewports(doc::Document& document, const ReadContext& context, const LayoutSpaces& spaces);
// Puts each item into model space or its layout (dropped when that layout
// does not exist), creating the layers they name that the drawing lacks.
void place_entities(doc::Document& document, std::vector<EntityItem> items, const ReadContext& context,
                    const LayoutSpaces& spaces);

// The missing-layer step: layers named by entities that the drawing lacks
// (ASCII case ignored) are appended, named as the first entity spells them.
class LayerAdder {
public:
    explicit LayerAdder(doc::Document& document);
    void add(const std::string& layer);

private:
    doc::Document& document_;
    std::unordered_set<std::string> names_;
    std::optional<std::string> last_;  // the name added last, to pass runs of one layer quickly
};

}  // namespace plandrix::io::dxf_read
