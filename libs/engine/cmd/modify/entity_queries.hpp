#pragma once

// Questions many commands ask of the entities of one space or of a whole
// drawing (model space, then each block definition in block order), each
// with one fixed test so that every caller gets the same answer. Searches
// answer the first match in drawing order, tests whether there is one,
// producers every match in walking order. None changes the drawing.

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "doc/document.hpp"

namespace plandrix::engine::cmd::modify::queries {

// The first viewport that can receive objects: height and view height above
// 1e-12 and not the sheet's own viewport (id 1).
std::optional<doc::Viewport> find_space_viewport(const doc::Store& space);
// The first attribute definition whose tag equals `tag` (ASCII case folded).
const doc::Entity* find_attdef_by_tag(const doc::Store& block, std::string_view tag);
// The first block reference to the block (name ASCII case folded).
const doc::Entity* find_reference_to_block(const doc::Store& space, std::string_view block);
// Category 0: texts and multiline texts; 1: dimensions; 2: leaders and
// multileaders; 3: any of these.
const doc::Entity* find_annotation_of_category(const doc::Store& space, std::uint8_t category);
// The first line, point, circle, arc, ellipse, light polyline, spline or
// block reference that `other` lacks (model space, then its blocks) or holds
// with different geometry.
const doc::Entity* find_changed_entity(const doc::Store& space, const doc::Document& other);
// The first entity on the layer (name ASCII case folded).
const doc::Entity* find_entity_on_layer(const doc::Store& space, std::string_view layer);
// The first entity, viewports passed over, whose handle is in the set.
const doc::Entity* find_entity_in_set(const doc::Store& space, const std::set<doc::Handle>& handles);

// Tables of the style (ASCII case folded), with a formula in a cell, or with
// a data link, over the whole drawing.
std::vector<doc::Handle> tables_with_style(const doc::Document& document, std::string_view style);
std::vector<doc::Handle> tables_with_formulas(const doc::Document& document);
std::vector<doc::Handle> tables_with_data_link(const doc::Document& document);
// Images whose path differs (exactly) from `path`, over the whole drawing.
std::vector<doc::Handle> images_with_other_path(const doc::Document& document, std::string_view path);

// Whether a multiline of the style (ASCII case folded) is in the space.
bool any_mline_with_style(const doc::Store& space, std::string_view style);
// Whether an image path or a table's data-link path in the space is neither
// blank nor absolute.
bool any_relative_file_reference(const doc::Store& space);
// Whether the block definition holds an attribute definition.
bool block_has_attdef(const doc::Store& block);

}  // namespace plandrix::engine::cmd::modify::queries
