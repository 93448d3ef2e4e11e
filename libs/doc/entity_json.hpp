#pragma once

// The JSON views of entities beside the value form of `EntityKind::serialize`
// and `Common::serialize`: the text forms written by the streaming writer and
// the finiteness checks that replace serialising where only that is asked.

#include <string>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/entity.hpp"
#include "doc/json_text.hpp"

namespace plandrix::doc {

// The common properties as one compact object: layer, color, linetype,
// lineweight, ltscale, transparency, visible, thickness, extrusion,
// plotStyle, then annoScales and xdata only when not empty. Two property sets
// are equal for comparison purposes exactly when these texts are.
void entity_props_json(const Common& common, JsonWriter& w);

// The reals of the common properties (linetype scale, thickness, extrusion,
// each annotation scale's units) are all finite.
bool common_all_finite(const Common& common);
// The common properties and the geometry pass; the handle is not tested.
bool entity_all_finite(const Entity& entity);

// {"code": n, "value": text}
nlohmann::json xdata_item_json(const RawTag& tag);

// Text forms of the shared values.
void color_json(const Color& color, JsonWriter& w);
void lineweight_json(const Lineweight& lineweight, JsonWriter& w);

// `EntityKind::write_json` into a fresh text.
std::string entity_kind_text(const EntityKind& kind);

}  // namespace plandrix::doc
