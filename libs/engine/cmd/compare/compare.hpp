#pragma once

// COMPARE and its companions: the comparison of the current drawing with
// another one, kept in the session for the canvas overlay, the change
// navigation and the comparison export; COMPARECLOSE ends it.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "engine/cmd/compare/fingerprint.hpp"
#include "engine/command_error.hpp"
#include "engine/registry.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::compare {

// A change area: min x, min y, max x, max y.
using Region = std::array<double, 4>;

// A snapshot: nothing updates it when either drawing changes afterwards.
struct Comparison {
    // The change area last zoomed to.
    std::optional<std::size_t> current_region;
    // The other drawing's label: an open drawing's title, a file name or the
    // name given with the data.
    std::string other;
    std::vector<doc::Handle> added;
    std::vector<doc::Handle> removed;
    std::vector<std::pair<doc::Handle, doc::Handle>> changed;
    std::vector<Region> regions;
    // None for model space, else the compared layout.
    std::optional<std::string> space;
    // The file the other drawing came from, when known.
    std::optional<std::string> other_source_path;
    doc::Shared<doc::Document> other_model;
    // The identity of the document the comparison was made in.
    std::uint64_t owner = 0;
    std::uint64_t common = 0;
    bool truncated = false;
};

// At most this many items of each list go into the result.
inline constexpr std::size_t kListedLimit = 1000;

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& params);
std::expected<nlohmann::json, CommandError> close(Session& session, const nlohmann::json& params);
// Zooms to the next (+1) or previous (-1) change area.
std::expected<nlohmann::json, CommandError> step_region(Session& session, int direction);

std::optional<std::string> other_source_path(const Session& session, const nlohmann::json& params,
                                             const doc::Shared<doc::Document>& other_model);

// The change areas: the boxes of the differences gathered in a 32 x 32 grid
// over their union, top row first, left to right within a row.
std::vector<Region> change_regions(const doc::Document& current, const doc::Document& other, const DiffResult& diff);

// The comparison the current document owns; null otherwise.
const Comparison* owned_comparison(const Session& session);

CommandList commands();

}  // namespace plandrix::engine::cmd::compare
