#pragma once

// System variables by name: the one place that knows, for every name, where
// the value lives (the session's drafting settings, the session's runtime
// values, the current drawing's state and header, the command defaults,
// process-wide settings) and in which JSON form it is read and written.
//
// Names are trimmed of white space and their ASCII letters upper-cased before
// any lookup; that normalised name is the one messages show and the key of a
// header variable.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/vec.hpp"
#include "engine/command_error.hpp"

namespace plandrix::engine {

class Session;
struct DocumentEntry;

namespace sysvars {

// The read-only variables computed from the session and the drawing.
inline constexpr std::array<std::string_view, 21> kRuntimeVarNames = {
    "CMDNAMES", "DWGNAME", "DWGPREFIX", "DWGTITLED", "CMDACTIVE", "TILEMODE", "PLATFORM",
    "DBMOD",    "BLOCKEDITOR", "CTAB", "LASTPOINT", "AREA", "PERIMETER", "DISTANCE",
    "VIEWCTR",  "VIEWSIZE", "VIEWTWIST", "EXTMIN", "EXTMAX", "UNDOCTL", "UNDOMARKS",
};

// The variables the listing reads, in the order it reads them.
inline constexpr std::array<std::string_view, 68> kProfileVarNames = {
    "AUDITCTL",     "ATTREQ",          "OSMODE",       "OSNAPHATCH",   "ANNOAUTOSCALE",
    "ORTHOMODE",    "POLARMODE",       "POLARANG",     "POLARADDANG",  "POLARDIST",
    "SNAPTYPE",     "AUTOSNAP",        "QNEWTEMPLATE", "GRIDMODE",     "SNAPMODE",
    "SNAPSTYL",     "SNAPISOPAIR",     "SNAPUNIT",     "GRIDUNIT",     "UNDOCTL",
    "UNDOMARKS",    "GRIDMAJOR",       "DYNDIGRIP",    "DYNDIVIS",     "DYNMODE",
    "DYNPIFORMAT",  "DYNPICOORDS",     "DYNPROMPT",    "LWDISPLAY",    "PLOTTRANSPARENCYOVERRIDE",
    "SELECTIONCYCLING", "SELECTSIMILARMODE", "OBJECTISOLATIONMODE", "QPMODE", "HIGHLIGHT",
    "SELECTIONEFFECT", "SELECTIONPREVIEW", "PREVIEWEFFECT", "PREVIEWFILTER", "GRIPS",
    "GRIPOBJLIMIT", "SELECTIONAREA",   "WINDOWAREACOLOR", "CROSSINGAREACOLOR", "SELECTIONAREAOPACITY",
    "PICKBOX",      "APERTURE",        "PICKFIRST",    "ACADLSPASDOC", "CMDECHO",
    "FILEDIA",      "PICKADD",         "PICKDRAG",     "PICKSTYLE",    "GRIPSIZE",
    "CURSORSIZE",   "MAXARRAY",        "ZOOMFACTOR",   "MEASUREINIT",  "LASTPOINT",
    "AREA",         "PERIMETER",       "DISTANCE",     "FONTALT",      "FONTFALLBACK",
    "SAVETIME",     "SAVEFILEPATH",    "ISAVEBAK",
};

// The ranges of the unit variables; names looked up without regard to case.
struct UnitVarRange {
    std::string_view name;
    std::int64_t min;
    std::int64_t max;
};
inline constexpr std::array<UnitVarRange, 5> kUnitVarRanges = {{
    {"lunits", 1, 5},
    {"luprec", 0, 8},
    {"aunits", 0, 4},
    {"auprec", 0, 8},
    {"insunits", 0, 24},
}};

// Trims white space and upper-cases ASCII letters.
std::string normalize_name(std::string_view name);

// The variable's current value; none for an unknown name, or for one that
// needs a drawing while none is open.
std::optional<nlohmann::json> get_var(const Session& session, std::string_view name);

// Whether a variable is read-only: a runtime variable, or a read-only
// command default.
bool runtime_vars(std::string_view name);
inline bool is_read_only(std::string_view name) { return runtime_vars(name); }

// Every variable that has a value now, keyed by name.
nlohmann::json profile_vars(const Session& session);

// The name of the document's current layout, "Model" in model space.
std::string current_tab_name(const DocumentEntry& entry);

// DWGPREFIX of a drawing path: its folder, made absolute, ending in "\";
// empty for a path without a folder.
std::string drawing_prefix(std::string_view path);

// The POLARADDANG text: each angle in degrees rounded to six decimals,
// shortest form, joined by ";".
std::string format_polar_add_angles(std::span<const double> radians);

// Validates and stores one variable.
std::expected<void, CommandError> set_var(Session& session, std::string_view name, const nlohmann::json& value);

// "invalid value for {name}", the refusal of a value for SETVAR.
CommandError invalid_value(std::string_view name);

// --- value readers ---------------------------------------------------------

// Booleans as 0 and 1, JSON integers within the signed 64-bit range, and
// texts of an optional sign and decimal digits; not floating-point numbers.
std::optional<std::int64_t> value_as_int(const nlohmann::json& value);
// `value_as_int` kept when 0 ≤ v ≤ max.
std::optional<std::int64_t> value_as_small_int(const nlohmann::json& value, std::int64_t max);
// Any JSON number, or a distance text ("1'6"); finite.
std::optional<double> value_as_real(const nlohmann::json& value);
// Booleans, JSON integers (non-zero is on) and integer texts.
std::optional<bool> value_as_switch(const nlohmann::json& value);
// A point as the parameter readers take it, or one number (or distance text)
// v meaning (v, v); finite.
std::optional<doc::Vec2> value_as_point(const nlohmann::json& value);

// The POLARADDANG text as radians: items split at ";", trimmed, empty ones
// skipped, each a plain finite number of degrees, at most 10.
std::optional<std::vector<double>> parse_polar_add_angles(std::string_view text);

// The member `key` of a dimension style's JSON view when it is a
// floating-point number.
std::optional<double> dimstyle_number(const nlohmann::json& view, std::string_view key);

}  // namespace sysvars
}  // namespace plandrix::engine
