#pragma once

// Annotation settings as the JSON text of the drawing's own dictionary
// entry: the current annotation scale, ANNOALLVISIBLE, the annotative block
// definitions and the annotation scales of annotative entities.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "io/payload/json.hpp"

namespace plandrix::io::payload {

inline constexpr std::size_t kMaxAnnoObjects = 1'000'000;
inline constexpr std::size_t kMaxAnnoBlocks = 1'000'000;
inline constexpr std::size_t kMaxAnnoScalesPerObject = 1000;

struct AnnoObject {
    std::string handle;
    std::vector<doc::AnnoScale> scales;
    friend bool operator==(const AnnoObject&, const AnnoObject&) = default;
};

struct AnnoPayload {
    std::optional<std::string> cannoscale;
    std::optional<std::int64_t> annoallvisible;
    std::vector<std::string> blocks;
    std::vector<AnnoObject> objects;
    friend bool operator==(const AnnoPayload&, const AnnoPayload&) = default;
};

// Text, MText, Insert, Dimension, MLeader and Hatch.
bool is_annotative_kind(const doc::EntityKind& kind);

std::string write_annotation_payload(const AnnoPayload& payload);
// The payload of a document; none for default settings without annotative
// blocks or objects.
std::optional<std::string> annotation_payload(const doc::Document& document);

Read<AnnoPayload> read_annotation_payload(std::string_view text);
// Applies an accepted payload: header variables, block flags and the
// filtered scales of the entities it names. Nothing in it fails.
void read_annotation_scales(doc::Document& document, const AnnoPayload& payload);

// The scales of one object as kept: units positive and finite with a
// positive finite quotient, a name that is not blank, no name twice (ASCII
// case ignored), at most 1000.
std::vector<doc::AnnoScale> retained_anno_scales(const std::vector<doc::AnnoScale>& scales);

}  // namespace plandrix::io::payload
