#pragma once

// The tests PURGE runs on names and objects, and the choice of objects that
// take a new annotation scale. Name comparisons fold ASCII case only.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "doc/document.hpp"

namespace plandrix::engine::cmd::modify::purge {

// The purge kinds that select an object test.
inline constexpr std::uint8_t kZeroLength = 9;
inline constexpr std::uint8_t kEmptyText = 10;

// Whether a layer may go: never "0" or "Defpoints", nor the current layer;
// otherwise when its lower-cased name is not in `used`.
bool layer_purgeable(std::string_view current, const std::set<std::string>& used, std::string_view name);
// Never ByLayer, ByBlock or Continuous, nor the current linetype.
bool linetype_purgeable(std::string_view current, const std::set<std::string>& used, std::string_view name);
// Dimension, multileader, multiline, table and text styles: never
// "Standard", nor the current style.
bool style_purgeable(std::string_view current, const std::set<std::string>& used, std::string_view name);
// A block may go when its upper-cased name is not in `used`.
bool block_purgeable(const std::set<std::string>& used, std::string_view name);

// The dimension style a dimension, leader or tolerance names; none for other
// kinds.
std::optional<std::string> entity_dimstyle_name(const doc::Entity& entity);

// kZeroLength: a line, circle, arc or polyline without extent; any other
// kind byte: a text or multiline text that is only white space.
bool purge_entity_test(std::uint8_t kind, const doc::Entity& entity);

// Whether an annotative text, multiline text, reference, dimension,
// multileader or hatch should take a new annotation scale: its layer (when
// the table has it) is on, thawed and unlocked.
bool annotation_scale_candidate(const doc::Document& document, const doc::Entity& entity);

}  // namespace plandrix::engine::cmd::modify::purge
