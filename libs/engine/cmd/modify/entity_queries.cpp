#include "engine/cmd/modify/entity_queries.hpp"

#include <algorithm>
#include <filesystem>

#include "doc/text.hpp"

namespace plandrix::engine::cmd::modify::queries {

namespace {

template <class Pred>
const doc::Entity* first_in(const doc::Store& store, Pred&& pred) {
    for (const doc::Entity& e : store.iter()) {
        if (pred(e)) return &e;
    }
    return nullptr;
}

// Model space, then every block definition in block order.
template <class Pred>
std::vector<doc::Handle> every_in(const doc::Document& document, Pred&& pred) {
    std::vector<doc::Handle> out;
    const auto walk = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            if (pred(e)) out.push_back(e.handle);
        }
    };
    walk(document.model);
    for (const auto& [name, block] : document.blocks) walk(block->entities);
    return out;
}

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool relative(std::string_view path) { return !blank(path) && !std::filesystem::path(path).is_absolute(); }

const doc::Entity* find_by_handle(const doc::Document& document, doc::Handle h) {
    if (const auto* e = document.model.get(h)) return e->get();
    for (const auto& [name, block] : document.blocks) {
        if (const auto* e = block->entities.get(h)) return e->get();
    }
    return nullptr;
}

}  // namespace

std::optional<doc::Viewport> find_space_viewport(const doc::Store& space) {
    for (const doc::Entity& e : space.iter()) {
        const auto* vp = doc::get_if<doc::Viewport>(&e.kind);
        if (vp != nullptr && vp->height > 1e-12 && vp->view_height > 1e-12 && vp->id != 1) return *vp;
    }
    return std::nullopt;
}

const doc::Entity* find_attdef_by_tag(const doc::Store& block, std::string_view tag) {
    return first_in(block, [&](const doc::Entity& e) {
        const auto* a = doc::get_if<doc::AttDef>(&e.kind);
        return a != nullptr && doc::text::iequals(a->tag, tag);
    });
}

const doc::Entity* find_reference_to_block(const doc::Store& space, std::string_view block) {
    return first_in(space, [&](const doc::Entity& e) {
        const auto* i = doc::get_if<doc::Insert>(&e.kind);
        return i != nullptr && doc::text::iequals(i->block, block);
    });
}

const doc::Entity* find_annotation_of_category(const doc::Store& space, std::uint8_t category) {
    return first_in(space, [&](const doc::Entity& e) {
        const bool text = doc::holds_alternative<doc::Text>(e.kind) || doc::holds_alternative<doc::MText>(e.kind);
        const bool dim = doc::holds_alternative<doc::Dimension>(e.kind);
        const bool leader = doc::holds_alternative<doc::Leader>(e.kind) || doc::holds_alternative<doc::MLeader>(e.kind);
        switch (category) {
        case 0: return text;
        case 1: return dim;
        case 2: return leader;
        case 3: return text || dim || leader;
        default: return false;
        }
    });
}

const doc::Entity* find_changed_entity(const doc::Store& space, const doc::Document& other) {
    return first_in(space, [&](const doc::Entity& e) {
        const auto& k = e.kind;
        const bool watched = doc::holds_alternative<doc::Line>(k) || doc::holds_alternative<doc::Point>(k) ||
                             doc::holds_alternative<doc::Circle>(k) || doc::holds_alternative<doc::Arc>(k) ||
                             doc::holds_alternative<doc::Ellipse>(k) || doc::holds_alternative<doc::LwPolyline>(k) ||
                             doc::holds_alternative<doc::Spline>(k) || doc::holds_alternative<doc::Insert>(k);
        if (!watched) return false;
        const doc::Entity* there = find_by_handle(other, e.handle);
        return there == nullptr || !(there->kind == k);
    });
}

const doc::Entity* find_entity_on_layer(const doc::Store& space, std::string_view layer) {
    return first_in(space, [&](const doc::Entity& e) { return doc::text::iequals(e.common.layer.view(), layer); });
}

const doc::Entity* find_entity_in_set(const doc::Store& space, const std::set<doc::Handle>& handles) {
    return first_in(space, [&](const doc::Entity& e) {
        return !doc::holds_alternative<doc::Viewport>(e.kind) && handles.contains(e.handle);
    });
}

std::vector<doc::Handle> tables_with_style(const doc::Document& document, std::string_view style) {
    return every_in(document, [&](const doc::Entity& e) {
        const auto* t = doc::get_if<doc::Table>(&e.kind);
        return t != nullptr && doc::text::iequals(t->style, style);
    });
}

std::vector<doc::Handle> tables_with_formulas(const doc::Document& document) {
    return every_in(document, [](const doc::Entity& e) {
        const auto* t = doc::get_if<doc::Table>(&e.kind);
        if (t == nullptr) return false;
        for (const auto& row : t->cells) {
            for (const auto& cell : row) {
                if (cell.formula) return true;
            }
        }
        return false;
    });
}

std::vector<doc::Handle> tables_with_data_link(const doc::Document& document) {
    return every_in(document, [](const doc::Entity& e) {
        const auto* t = doc::get_if<doc::Table>(&e.kind);
        return t != nullptr && t->data_link.has_value();
    });
}

std::vector<doc::Handle> images_with_other_path(const doc::Document& document, std::string_view path) {
    return every_in(document, [&](const doc::Entity& e) {
        const auto* i = doc::get_if<doc::Image>(&e.kind);
        return i != nullptr && i->path != path;
    });
}

bool any_mline_with_style(const doc::Store& space, std::string_view style) {
    return first_in(space, [&](const doc::Entity& e) {
               const auto* m = doc::get_if<doc::MLine>(&e.kind);
               return m != nullptr && doc::text::iequals(m->style, style);
           }) != nullptr;
}

bool any_relative_file_reference(const doc::Store& space) {
    return first_in(space, [](const doc::Entity& e) {
               if (const auto* i = doc::get_if<doc::Image>(&e.kind)) return relative(i->path);
               if (const auto* t = doc::get_if<doc::Table>(&e.kind)) return t->data_link && relative(t->data_link->path);
               return false;
           }) != nullptr;
}

bool block_has_attdef(const doc::Store& block) {
    return first_in(block, [](const doc::Entity& e) { return doc::holds_alternative<doc::AttDef>(e.kind); }) != nullptr;
}

}  // namespace plandrix::engine::cmd::modify::queries
