#include "doc/tables.hpp"

#include <utility>

namespace plandrix::doc {

Layer Layer::named(std::string name) {
    Layer layer;
    layer.name = std::move(name);
    return layer;
}

Block Block::named(std::string name) {
    Block block;
    block.anonymous = !name.empty() && name.front() == '*';
    block.name = std::move(name);
    return block;
}

DrawingLayout DrawingLayout::named(std::string name, std::uint32_t tab_order) {
    DrawingLayout layout;
    layout.name = std::move(name);
    layout.tab_order = tab_order;
    return layout;
}

}  // namespace plandrix::doc
