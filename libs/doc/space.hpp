#pragma once

// Where an entity of a document lives: model space or the paper space of one
// layout. Block definitions are not spaces; their entities are reached
// through the block's own store.

#include <string>
#include <utility>
#include <variant>

namespace plandrix::doc {

struct Space {
    struct Model {
        friend bool operator==(const Model&, const Model&) = default;
    };
    // The paper space of the layout with exactly this name.
    struct Paper {
        std::string name;
        friend bool operator==(const Paper&, const Paper&) = default;
    };
    std::variant<Model, Paper> value = Model{};

    static Space model() { return Space{Model{}}; }
    static Space paper(std::string layout) { return Space{Paper{std::move(layout)}}; }

    bool is_model() const { return std::holds_alternative<Model>(value); }
    // The layout name of a paper space; null for model space.
    const std::string* layout_name() const {
        const auto* p = std::get_if<Paper>(&value);
        return p ? &p->name : nullptr;
    }

    friend bool operator==(const Space&, const Space&) = default;
};

// The form of a space in messages: Model, or Paper("Layout1") with the name
// quoted and escaped (backslash before '"' and '\', control characters as
// \n, \t, \u{1b} …), so that names with odd characters read unambiguously.
std::string space_text(const Space& space);

}  // namespace plandrix::doc
