#pragma once

// Small entry decoders: the hyperlink an entity carries in its PE_URL
// extended data, one entry of a plot's links option, and one layer-colour
// pair of a viewport's VPCOLORS data; and the form in which a link may be
// written into an exported sheet.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"

namespace plandrix::io::payload {

inline constexpr std::size_t kMaxHyperlinkBytes = 2048;
inline constexpr std::size_t kMaxPlotLinks = 10'000;
inline constexpr std::size_t kMaxVpColorStrings = 8192;

struct Hyperlink {
    doc::Handle handle;
    std::string url;
    friend bool operator==(const Hyperlink&, const Hyperlink&) = default;
};

// The url of the entity's first PE_URL block: its first 1000 group,
// trimmed, of 1 to 2048 bytes.
std::optional<Hyperlink> entity_hyperlink(const doc::Entity& entity);

// One entry of a plot's links option: {"handle": hex text or a
// non-negative integer, "url": a non-empty text}.
std::optional<Hyperlink> link_entry(const nlohmann::json& value);
// The entries of a links option that decode, from its first 10,000.
std::vector<Hyperlink> plot_links(const nlohmann::json& option);

// A viewport layer colour: the colour text as a user types it.
std::optional<std::pair<std::string, doc::Color>> vpcolor_entry(std::string_view layer, std::string_view color);
// The strings after the VPCOLORS marker (at most 8192 looked at) as pairs;
// an unpaired last string and pairs that do not decode are left out.
std::vector<std::pair<std::string, doc::Color>> vpcolor_pairs(const std::vector<std::string>& strings);

// The url as it may go into an exported PDF or SVG sheet: only http, https
// and mailto links of at most 2048 bytes, with spaces, quotes, angle
// brackets, backslashes, control and non-ASCII bytes percent-escaped. Any
// other link is not written: a sheet must not carry a link that runs a
// program or opens a local file when clicked.
std::optional<std::string> exported_link_url(std::string_view url);

}  // namespace plandrix::io::payload
