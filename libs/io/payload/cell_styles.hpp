#pragma once

// The cell styles of a table style as the JSON text kept in the style's own
// extended data after the CELLSTYLES marker.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/table_style.hpp"
#include "io/payload/json.hpp"

namespace plandrix::io::payload {

// {"name","textStyle","textHeight","textColor","fill","align","marginH",
// "marginV","borders","format","precision","merge"}; a number that is not
// finite is written as the member's default.
void write_cell_style(JsonWriter& w, const doc::CellStyle& style);
// Missing members take the defaults of a new cell style; values are not
// brought into range here (the table style's insert does that).
Read<doc::CellStyle> read_cell_style(const nlohmann::json& v);

// {"v":1,"styles":[…]}; none for a style without cell styles.
std::optional<std::string> cell_styles_text(const doc::TableStyle& style);
// The styles of a whole text; a version other than 1 is refused.
Read<std::vector<doc::CellStyle>> cell_styles_from_json(std::string_view text);
// Replaces the style's cell styles with the first 64 entries, leaving out
// those whose name is blank.
void apply_cell_styles(const std::vector<doc::CellStyle>& styles, doc::TableStyle& style);

}  // namespace plandrix::io::payload
