#pragma once
// The walk over a document's entities that the raw-section passes share:
// model space, then each layout's space in list order, then each block
// definition in name order; within a space, drawing order.

#include "doc/document.hpp"

namespace plandrix::io::dxf_raw {

template <class F>
void for_each_document_entity(const doc::Document& document, F&& visit) {
    for (const doc::Entity& e : document.model.iter()) visit(e);
    for (const doc::DrawingLayout& layout : document.layouts)
        for (const doc::Entity& e : layout.entities.iter()) visit(e);
    for (const auto& [name, block] : document.blocks)
        for (const doc::Entity& e : block->entities.iter()) visit(e);
}

}  // namespace plandrix::io::dxf_raw
