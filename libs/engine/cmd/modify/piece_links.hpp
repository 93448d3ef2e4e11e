#pragma once

// What follows an object when a command cuts it into pieces: the
// associative dimensions measuring it move to the piece that still holds
// their point, and the parametric constraints naming it go.

#include <cstddef>
#include <vector>

#include "doc/document.hpp"
#include "doc/parametric.hpp"

namespace plandrix::engine::cmd::modify {

// For every dimension of model space and of the block definitions tied to
// `before` (the object as it was): each association other than onCircle and
// intersection moves to the first of `results` (the kept object first) that
// offers a point of a compatible kind (ends and vertices with each other,
// midpoints, centres) within (1 + max(|x|, |y|)) × 1e-6 of where it lay on
// `before`. Associations that find no such point stay; dimensions whose
// associations changed are written back.
void reassociate_dimensions(doc::Document& document, const doc::Entity& before,
                            const std::vector<doc::Handle>& results);

// Removes the constraints with a geometry reference to the handle, keeping
// the order of the others; answers how many went.
std::size_t remove_constraints_of(std::vector<doc::Constraint>& constraints, doc::Handle handle);

}  // namespace plandrix::engine::cmd::modify
