#pragma once

// What the session runs after a command changed a drawing, provided by the
// modules that own the data: the constraint solve and the update of
// associative hatches. Until those modules are part of the engine there is
// nothing to solve or update, and these do nothing.

#include <cstdint>
#include <optional>

#include "doc/cow.hpp"
#include "doc/document.hpp"

namespace plandrix::engine {

class Session;

// Re-solves the current drawing's constraints after a change when `report`
// is set, reporting on the command line when they cannot be satisfied.
void solve_constraints_report(Session& session, const doc::Shared<doc::Document>* model_before, bool report);

// Re-derives the associative hatches whose boundaries changed since
// `model_before`, only in the document of that identity when one is given.
void update_associative_hatch(Session& session, const doc::Shared<doc::Document>* model_before,
                              std::optional<std::uint64_t> identity);

// Drops group members that no longer exist (and groups left empty); true when
// the groups changed. Works on a document already taken for writing.
bool tidy_groups(doc::Document& document);

// Whether any group of the document names a member that exists nowhere.
bool groups_need_tidy(const doc::Document& document);

}  // namespace plandrix::engine
