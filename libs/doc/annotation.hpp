#pragma once

// Annotation scale state: which annotation scale is current, whether an
// entity is annotative by its style, block or hatch setting, and whether and
// at what ratio an annotative entity is shown at the current scale.

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/entity.hpp"

namespace plandrix::doc {

class Document;

// How the current annotation scale shows an entity.
enum class AnnoDecision : std::uint8_t {
    AsStored = 0,  // not subject to annotation scaling: drawn as stored
    Shown = 1,     // shown, scaled by the ratio
    Hidden = 2,    // hidden at the current scale
};

struct AnnotationVisibility {
    AnnoDecision decision = AnnoDecision::AsStored;
    // Shown: the ratio to draw at; Hidden: the current scale's ratio; unused
    // otherwise.
    double ratio = 1.0;
    friend bool operator==(const AnnotationVisibility&, const AnnotationVisibility&) = default;
};

// The first scale of the drawing's scale list whose name matches `name`
// trimmed of white space, ignoring ASCII case; none otherwise.
std::optional<AnnoScale> annotation_scale(const Document& doc, std::string_view name);

// The current annotation scale: the first scale CANNOSCALE names (trimmed,
// ignoring ASCII case; "1:1" when CANNOSCALE holds no text), with its own
// stored name, when its units and ratio are positive and finite; otherwise
// "1:1" (1, 1).
AnnoScale cannoscale(const Document& doc);

// Texts by their text style, block references by their block, dimensions
// and multileaders by their style, hatches by HPANNOTATIVE; never any other
// kind. A missing style or block is not annotative.
bool is_annotative(const Document& doc, const EntityKind& kind);

// A copy of the entity with its annotative sizes multiplied by `factor`: a
// text's height; a multiline text's height, width and column sizes; a block
// reference's scale and spacings, its attributes moved away from the
// insertion point and their heights multiplied; a dimension gets a "scale"
// override of the factor; a multileader's sizes, text and block content; a
// hatch's pattern scale unless it is solid. Everything else is copied.
Entity annotation_scaled(const Entity& entity, double factor);

}  // namespace plandrix::doc
