#pragma once

// Extended data access: one application's groups, the brace block after a
// keyword inside them, a record's owner handle, and the paper-view mark.
// Results are views into the record's groups; nothing is copied.

#include <optional>
#include <string>
#include <string_view>

#include "io/dxf_read/entity_groups.hpp"

namespace plandrix::io::dxf_read {

// The groups after the first 1001 group naming `app` (trimmed, ASCII case
// ignored) up to the next 1001 group; empty when the application is absent.
Groups xdata_for_app(Groups groups, std::string_view app);
// The groups inside the brace block that directly follows the first 1000
// keyword (trimmed, ASCII case ignored); empty when there is none.
Groups xdata_after_marker(Groups groups, std::string_view keyword);
// The first 330 group outside 102 group lists and before the extended data.
std::optional<std::string> owner_handle(Groups groups);
// The system's own extended data begins with the keyword PAPERVIEW.
bool is_paper_view(Groups groups);

}  // namespace plandrix::io::dxf_read
