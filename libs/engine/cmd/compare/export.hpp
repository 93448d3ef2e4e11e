#pragma once

// COMPAREEXPORT: the comparison as a drawing of its own. The new drawing
// holds the current drawing's definitions, the other drawing's named
// records and blocks it lacks, and two object groups overlaid in model
// space: every object of the compared space of the current drawing
// (green where it differs, grey where it is the same) and the other
// drawing's objects that differ (red). Objects show their group colour
// throughout: their parts, texts and the blocks and styles they name are
// recoloured through copies made for the group.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "engine/cmd/compare/compare.hpp"
#include "engine/cmd/compare/support.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::compare {

// The overlay colours.
inline constexpr doc::Rgb kCurrentColour{76, 217, 123};
inline constexpr doc::Rgb kComparedColour{255, 92, 92};
inline constexpr std::uint8_t kCommonColourIndex = 8;

// Objects copied into block copies, in total, for one export.
inline constexpr std::uint64_t kBlockEntityBudget = 1000000;
// Distinct block names examined for copying.
inline constexpr std::size_t kExaminedBlockNames = 10000;

// One object of one side with the colour it will carry.
struct OverlayEntity {
    doc::Shared<doc::Entity> entity;
    doc::Color colour;
};

// "CURRENT", "COMPARED" or "COMMON".
std::string overlay_group(const doc::Color& colour);

// The state of one export shared by all recolouring calls.
struct RecolourContext {
    // (group word, kind word, upper-cased name) -> the copy's name.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> definitions;
    // (kind word, upper-cased base name) -> the next number to try.
    std::map<std::pair<std::string, std::string>, std::uint64_t> counters;
    // Objects copied into block copies so far.
    std::uint64_t entity_total = 0;
    // Upper-cased names of the drawing's blocks, built on first need.
    std::optional<std::unordered_set<std::string>> block_names;
    // A block was not copied for its group because a limit was reached.
    bool blocks_kept = false;
};

// A copy of an object of either compared drawing for the comparison
// drawing: its next handle, no associativity, block references retargeted.
doc::Entity copy_entity(doc::Document& drawing, const doc::Entity& entity, const BlockRenames& renames);

// Text without inline colour codes ("\C1;", "\c255;").
std::string strip_colour_codes(std::string_view text);

// Makes the object show the colour throughout.
void recolour_entity(doc::Document& drawing, doc::Entity& entity, const doc::Color& colour, RecolourContext& context,
                     unsigned depth);
// The name of the block's copy for the colour's group; none when the block
// is missing, an external reference, or beyond a limit.
std::optional<std::string> recolour_block(doc::Document& drawing, std::string_view name, const doc::Color& colour,
                                          RecolourContext& context, unsigned depth);

// Places one side as a named object group in model space; answers the
// group's name (also when nothing was placed and no group made).
std::string add_group(doc::Document& drawing, const std::string& requested, const std::vector<OverlayEntity>& objects,
                      const BlockRenames& renames, const std::optional<std::string>& folder,
                      RecolourContext& context);

struct ExportFolders {
    std::optional<std::string> current;
    std::optional<std::string> other;
};

struct ExportedDrawing {
    doc::Document drawing;
    std::string current_group;
    std::string compared_group;
    std::uint64_t current_count = 0;
    std::uint64_t compared_count = 0;
    bool truncated = false;
    bool blocks_not_copied = false;
    bool blocks_keep_colours = false;
};

ExportedDrawing build(const doc::Document& current, const Comparison& comparison, const ExportFolders& folders);

// The name's last component without its extension; the whole name when
// that leaves nothing.
std::string name_stem(std::string_view name);
// The folder of the path, made absolute; none without a path or a parent.
std::optional<std::string> drawing_folder(const std::optional<std::string>& path);

std::expected<nlohmann::json, CommandError> export_comparison(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::compare
