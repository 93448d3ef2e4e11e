#pragma once

// Moving, copying, rotating, scaling, mirroring and erasing sets of objects,
// and the JSON runs of those commands.

#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/handle.hpp"
#include "doc/vec.hpp"
#include "engine/command_error.hpp"
#include "geom/affine.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::modify::transform {

// Applies the matrix to the objects in place (objects on locked layers are
// skipped) or to fresh copies placed beside their sources. Answers the
// handles changed or made, in input order.
std::expected<std::vector<doc::Handle>, CommandError> transform_entities(Session& session,
                                                                         const std::vector<doc::Handle>& handles,
                                                                         const geom::Affine2& m, bool copy);

// Scales the objects about `base` (thickness too), in place or as copies.
std::expected<std::vector<doc::Handle>, CommandError> scale_entities(Session& session,
                                                                     const std::vector<doc::Handle>& handles,
                                                                     doc::Vec3 base, double factor, bool copy);

// ELEVATION of the current drawing, 0 when missing or unreadable.
double elevation(const Session& session);

// Erases the objects that are not on locked layers and empties the
// selection; answers how many went.
std::expected<std::size_t, CommandError> erase_unlocked(Session& session, const std::vector<doc::Handle>& handles);

// Turns one arc into its circle or one elliptical arc into its full
// ellipse, keeping the handle; answers the handle.
std::expected<doc::Handle, CommandError> close_arc(Session& session, const std::vector<doc::Handle>& handles);

// The message of a non-uniform transform that meets an OLE frame.
CommandError ole_transform_error();

std::expected<nlohmann::json, CommandError> run_erase(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_move(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_copy(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_rotate(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_scale(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> run_mirror(Session& session, const nlohmann::json& params);

}  // namespace plandrix::engine::cmd::modify::transform
