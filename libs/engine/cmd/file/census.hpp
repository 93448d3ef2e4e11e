#pragma once

// The loss census: what a target file format and release cannot hold of a
// drawing, counted by entity or object type name, and the reports that tell
// the user after a save, an export or a written block. Information only:
// nothing here changes a drawing or refuses a save.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/document.hpp"
#include "dxf/version.hpp"

namespace plandrix::engine {
class Session;
}

namespace plandrix::engine::cmd::file {

// Type name → count, names in byte order; an empty census loses nothing.
class LossCensus {
public:
    // Adds one, stopping at the largest count instead of wrapping.
    void add(std::string_view name, std::uint64_t n = 1);
    bool empty() const { return counts_.empty(); }
    const std::map<std::string, std::uint64_t, std::less<>>& counts() const { return counts_; }
    // "{count} {name}" entries joined with ", ".
    std::string list() const;
    // Type names as keys, counts as numbers.
    nlohmann::json to_json() const;

private:
    std::map<std::string, std::uint64_t, std::less<>> counts_;
};

// What a DWG file of that release will not hold.
LossCensus dwg_loss_census(const doc::Document& drawing, dxf::DxfVersion version);
// What a DXF file of 2013 or later will not hold: solids whose modeler
// geometry has no record in the data store.
LossCensus dxf_loss_census(const doc::Document& drawing);
// The census that matters for saving the current drawing to that path in the
// release a save would use.
LossCensus loss_census_for_path(const Session& session, std::string_view path);
// None for an empty census.
std::optional<std::string> dwg_loss_message(const LossCensus& census);

// With losses: the history line and the result's `notSaved`.
void report_dwg_losses(Session& session, nlohmann::json& result, const LossCensus& census);
void report_dxf_losses(Session& session, nlohmann::json& result);
// The loss report of an export of the current drawing to that path.
void report_losses_for_path(Session& session, nlohmann::json& result, std::string_view path);
// The same for a given drawing (the one an export writes).
void report_losses_for_path(Session& session, nlohmann::json& result, const doc::Document& drawing,
                            std::string_view path);

}  // namespace plandrix::engine::cmd::file
