#pragma once

// Small pieces that many commands share: the refusal of results with
// infinite or undefined coordinates (`check_result_coordinates`, declared
// with the session), a few common error messages and prompt steps, and two
// conversions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;

// The first entity of `current` (model space, then the layouts in list
// order, then the block definitions in name order) that `snapshot` does not
// hold as the very same record, and whose geometry has a coordinate, radius
// or axis that is infinite or not a number. Groups of records still shared
// with the snapshot are passed over without a look, so a command that
// changed little costs little whatever the size of the drawing.
std::optional<doc::Handle> first_non_finite_change(const doc::Document& snapshot, const doc::Document& current);

// Whether a real of the entity's common properties or of its geometry view
// is infinite or not a number. Builds no JSON.
bool has_non_finite_geometry(const doc::Entity& entity);
// The result check's test of one changed entity: a non-finite real (as
// above), or a bounding box in `doc` whose corners are not finite.
bool has_non_finite_values(const doc::Document& doc, const doc::Entity& entity);

// The entity's handle as a one-element list.
std::vector<doc::Handle> handle_list_of(const doc::Entity& entity);

// "Invalid option keyword.": TRIM and EXTEND answer an unknown keyword so.
CommandError option_input_error();
// "Requires numeric distance or second point.": radius and diameter prompts
// answer text that is neither.
CommandError distance_input_error();

// The session's part of the first step of TRIM and EXTEND: writes "Select
// cutting edges ..." (or "Select boundary edges ..." for EXTEND) and clears
// the selection. The command then enters its edge selection with no edges.
void trim_extend_prompt(Session& session, bool extend);

// [x, y], a coordinate that is infinite or not a number written as null.
nlohmann::json point_to_json(doc::Vec2 p);

// The file name of a path (after the last "/" or "\") without its extension:
// the text before its last "." unless that dot is the name's first
// character. "C:\maps\site.plan.png" gives "site.plan", "images/.png" gives
// ".png".
std::string file_stem_of(std::string_view path);

}  // namespace plandrix::engine
