#pragma once

// Small fixtures shared by the render tests: an entity, the top-level draw
// context of a drawing, and drawing one entity into a fresh list.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "render/display_list.hpp"
#include "render/entity_primitives.hpp"

namespace plandrix::render::testing {

inline doc::Entity make_entity(doc::EntityKind kind, std::uint64_t handle = 0x100, std::string layer = "0") {
    doc::Entity e;
    e.handle = doc::Handle{handle};
    e.common.layer = layer;
    e.kind = std::move(kind);
    return e;
}

inline DrawContext top_context(const doc::Document& d, std::uint64_t owner = 0x100) {
    DrawContext ctx;
    ctx.document = &d;
    ctx.linetype = "Continuous";
    ctx.owner = owner;
    return ctx;
}

inline DisplayList draw_entity(const doc::Document& d, const doc::Entity& e, bool plot = false,
                               std::shared_ptr<RenderSettings> s = std::make_shared<RenderSettings>()) {
    PrimitiveBuilder b(std::move(s), nullptr, nullptr, plot);
    entity_primitives(b, top_context(d), e);
    return std::move(b.list);
}

}  // namespace plandrix::render::testing
