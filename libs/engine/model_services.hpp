#pragma once

// Small drawing services that several command families call: the linetype
// names objects refer to (purge), moving the objects of merged layers, the
// parallel test of the constraint commands and the names of grip actions.

#include <expected>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/vec.hpp"

namespace plandrix::engine {

// The linetype of every object of model space, of every layout's paper
// space and of every block definition (in name order), as stored. Paper
// space counts: a linetype used only on a sheet is in use.
std::vector<std::string> entity_linetype_names(const doc::Document& doc);
// For each dimension of the same spaces, the text values of its overrides
// "dimLinetype", "extLinetype1" and "extLinetype2", in that order.
std::vector<std::string> dimension_linetype_names(const doc::Document& doc);

// Puts every object whose layer name, ASCII lower-cased, is in `names`
// (already lower-cased) on `target`, in model space, the layouts and the
// block definitions that are not external references; a block definition
// with no such object is left untouched (not copied). The number moved.
std::uint64_t merge_layer_entities(doc::Document& doc, const std::set<std::string, std::less<>>& names,
                                   std::string_view target);

// Whether the segment a→b is parallel to one of `directions` (cross product
// of its unit direction with the direction within 1e-9).
bool parallel_to_any(std::span<const doc::Vec2> directions, doc::Vec2 a, doc::Vec2 b);

// The actions of the multifunction grips of polylines.
enum class GripAction : std::uint8_t { AddVertex, RemoveVertex, ToArc, ToLine, Lengthen, Radius };

// "addVertex", … or {"addVertex": null}; the message of the first problem.
std::expected<GripAction, std::string> grip_action_from_json(const nlohmann::json& value);

}  // namespace plandrix::engine
