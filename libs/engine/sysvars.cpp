#include "engine/sysvars.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "doc/annotation.hpp"
#include "doc/dim_style.hpp"
#include "doc/header.hpp"
#include "doc/text.hpp"
#include "engine/command_defaults.hpp"
#include "engine/current_props_hooks.hpp"
#include "engine/drafting_settings.hpp"
#include "engine/json_params.hpp"
#include "engine/process_settings_hooks.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"
#include "engine/viewport_hooks.hpp"

namespace plandrix::engine::sysvars {

using nlohmann::json;

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A real as JSON: null when not finite.
json real_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// A session or view point: [x, y, 0.0].
json point3_json(doc::Vec2 p) { return json::array({real_json(p.x), real_json(p.y), 0.0}); }

json switch_json(bool on) { return on ? 1 : 0; }

bool is_one_of(std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// --- the drafting settings ---------------------------------------------------

using Settings = DraftingSettings;
template <auto M>
using FieldType = std::remove_cvref_t<decltype(std::declval<Settings&>().*M)>;

// A getter answers the value; a setter answers false to refuse the value.
struct SettingsVar {
    std::string_view name;
    json (*get)(const Settings&);
    bool (*set)(Settings&, const json&);
};

template <auto M>
json get_switch(const Settings& s) {
    return switch_json(s.*M);
}
template <auto M>
json get_value(const Settings& s) {
    if constexpr (std::is_floating_point_v<FieldType<M>>) {
        return real_json(s.*M);
    } else {
        return static_cast<std::int64_t>(s.*M);
    }
}

// Any switch form: booleans, integers, integer texts.
template <auto M>
bool set_switch(Settings& s, const json& v) {
    const auto on = value_as_switch(v);
    if (!on) return false;
    s.*M = *on;
    return true;
}
// Exactly 0 or 1.
template <auto M>
bool set_zero_one(Settings& s, const json& v) {
    const auto i = value_as_small_int(v, 1);
    if (!i) return false;
    s.*M = *i == 1;
    return true;
}
// An integer within [Lo, Hi].
template <auto M, std::int64_t Lo, std::int64_t Hi>
bool set_int(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i || *i < Lo || *i > Hi) return false;
    s.*M = static_cast<FieldType<M>>(*i);
    return true;
}
// Any real, clamped into [Lo, Hi].
template <auto M, double Lo, double Hi>
bool set_clamped(Settings& s, const json& v) {
    const auto r = value_as_real(v);
    if (!r) return false;
    s.*M = std::clamp(*r, Lo, Hi);
    return true;
}
// Any real, clamped into [Lo, Hi] and cut to a whole number.
template <auto M, double Lo, double Hi>
bool set_clamped_whole(Settings& s, const json& v) {
    const auto r = value_as_real(v);
    if (!r) return false;
    s.*M = static_cast<FieldType<M>>(std::trunc(std::clamp(*r, Lo, Hi)));
    return true;
}

json get_polarang(const Settings& s) { return real_json(s.polarang * kDegreesPerRadian); }
bool set_polarang(Settings& s, const json& v) {
    const auto r = value_as_real(v);
    if (!r || !(*r > 0.0)) return false;
    s.polarang = *r / kDegreesPerRadian;
    return true;
}
bool set_polardist(Settings& s, const json& v) {
    const auto r = value_as_real(v);
    if (!r || *r < 0.0 || *r >= 1e12) return false;
    s.polardist = *r;
    return true;
}
bool set_osmode(Settings& s, const json& v) {
    const auto i = json_integer_param(v);
    if (!i || *i > 32767) return false;
    s.osmode = static_cast<std::uint32_t>(*i);
    return true;
}
bool set_qpmode(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i) return false;
    s.qpmode = *i > 0;
    return true;
}
json get_isoplane(const Settings& s) { return static_cast<std::int64_t>(s.isoplane); }
bool set_isoplane(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i || *i < 0 || *i > 2) return false;
    s.isoplane = static_cast<IsoPlane>(*i);
    return true;
}
// Bits 1, 4 and 32 always read set; bit 8 is polar tracking, bit 16
// object-snap tracking.
json get_autosnap(const Settings& s) { return 37 + (s.polarmode ? 8 : 0) + (s.otrack ? 16 : 0); }
bool set_autosnap(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i || *i < 0 || *i > 63) return false;
    s.polarmode = (*i & 8) != 0;
    s.otrack = (*i & 16) != 0;
    return true;
}
json get_pickdrag(const Settings& s) { return s.pickdrag ? 2 : 0; }
bool set_pickdrag(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i || (*i != 0 && *i != 2)) return false;
    s.pickdrag = *i == 2;
    return true;
}
json get_annoautoscale(const Settings& s) { return s.annoautoscale ? 4 : -4; }
bool set_annoautoscale(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i || *i < -4 || *i > 4) return false;
    s.annoautoscale = *i > 0;
    return true;
}
json get_selectioncycling(const Settings& s) {
    const auto mode = static_cast<std::int64_t>(s.selection_cycling_display);
    return s.selection_cycling ? mode : -mode;
}
bool set_selectioncycling(Settings& s, const json& v) {
    const auto i = value_as_int(v);
    if (!i || *i < -2 || *i > 2) return false;
    s.selection_cycling = *i > 0;
    s.selection_cycling_display = static_cast<std::uint8_t>(*i < 0 ? -*i : *i);
    return true;
}
json get_polaraddang(const Settings& s) { return format_polar_add_angles(s.polaraddang); }
bool set_polaraddang(Settings& s, const json& v) {
    std::string text;
    if (v.is_string()) {
        text = v.get<std::string>();
    } else if (v.is_number_integer()) {
        text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if (v.is_number_float()) {
        text = doc::text::format_f64_fixed(v.get<double>());
    } else {
        return false;
    }
    auto angles = parse_polar_add_angles(text);
    if (!angles) return false;
    s.polaraddang = std::move(*angles);
    return true;
}

constexpr SettingsVar kSettingsVars[] = {
    {"POLARADDANG", get_polaraddang, set_polaraddang},
    {"POLARANG", get_polarang, set_polarang},
    {"PICKBOX", get_value<&Settings::pickbox>, set_clamped<&Settings::pickbox, 0.0, 50.0>},
    {"APERTURE", get_value<&Settings::aperture>, set_clamped<&Settings::aperture, 1.0, 50.0>},
    {"GRIPSIZE", get_value<&Settings::gripsize>, set_clamped<&Settings::gripsize, 1.0, 255.0>},
    {"CURSORSIZE", get_value<&Settings::cursorsize>, set_clamped<&Settings::cursorsize, 1.0, 100.0>},
    {"MAXARRAY", get_value<&Settings::maxarray>, set_clamped_whole<&Settings::maxarray, 100.0, 10'000'000.0>},
    {"POLARDIST", get_value<&Settings::polardist>, set_polardist},
    {"OSMODE", get_value<&Settings::osmode>, set_osmode},
    {"GRIDMAJOR", get_value<&Settings::gridmajor>, set_clamped_whole<&Settings::gridmajor, 1.0, 100.0>},
    {"ZOOMFACTOR", get_value<&Settings::zoomfactor>, set_int<&Settings::zoomfactor, 3, 100>},
    {"DYNDIGRIP", get_value<&Settings::dyndigrip>, set_int<&Settings::dyndigrip, 0, 31>},
    {"SELECTSIMILARMODE", get_value<&Settings::selectsimilarmode>, set_int<&Settings::selectsimilarmode, 0, 255>},
    {"GRIPOBJLIMIT", get_value<&Settings::gripobjlimit>, set_int<&Settings::gripobjlimit, 0, 32767>},
    {"POLARMODE", get_value<&Settings::polar_flags>, set_int<&Settings::polar_flags, 0, 15>},
    {"ORTHOMODE", get_switch<&Settings::orthomode>, set_switch<&Settings::orthomode>},
    {"AUTOSNAP", get_autosnap, set_autosnap},
    {"GRIDMODE", get_switch<&Settings::gridmode>, set_switch<&Settings::gridmode>},
    {"SNAPMODE", get_switch<&Settings::snapmode>, set_switch<&Settings::snapmode>},
    {"OSNAPHATCH", get_switch<&Settings::osnaphatch>, set_switch<&Settings::osnaphatch>},
    {"MEASUREINIT", get_switch<&Settings::measureinit>, set_zero_one<&Settings::measureinit>},
    {"DYNMODE", get_switch<&Settings::dynmode>, set_switch<&Settings::dynmode>},
    {"DYNPIFORMAT", get_switch<&Settings::dynpi_cartesian>, set_switch<&Settings::dynpi_cartesian>},
    {"DYNPICOORDS", get_switch<&Settings::dynpi_absolute>, set_switch<&Settings::dynpi_absolute>},
    {"DYNPROMPT", get_switch<&Settings::dynprompt>, set_switch<&Settings::dynprompt>},
    {"LWDISPLAY", get_switch<&Settings::lwdisplay>, set_switch<&Settings::lwdisplay>},
    {"SELECTIONCYCLING", get_selectioncycling, set_selectioncycling},
    {"PICKFIRST", get_switch<&Settings::pickfirst>, set_switch<&Settings::pickfirst>},
    {"ACADLSPASDOC", get_switch<&Settings::acadlspasdoc>, set_switch<&Settings::acadlspasdoc>},
    {"CMDECHO", get_switch<&Settings::cmdecho>, set_zero_one<&Settings::cmdecho>},
    {"FILEDIA", get_switch<&Settings::filedia>, set_zero_one<&Settings::filedia>},
    {"PICKADD", get_switch<&Settings::pickadd>, set_switch<&Settings::pickadd>},
    {"PICKDRAG", get_pickdrag, set_pickdrag},
    {"SNAPSTYL", get_switch<&Settings::isodraft>, set_zero_one<&Settings::isodraft>},
    {"ANNOAUTOSCALE", get_annoautoscale, set_annoautoscale},
    {"QPMODE", get_switch<&Settings::qpmode>, set_qpmode},
    {"HIGHLIGHT", get_switch<&Settings::highlight>, set_switch<&Settings::highlight>},
    {"SELECTIONAREA", get_switch<&Settings::selectionarea>, set_switch<&Settings::selectionarea>},
    {"SNAPTYPE", get_switch<&Settings::polarsnap>, set_zero_one<&Settings::polarsnap>},
    {"SNAPISOPAIR", get_isoplane, set_isoplane},
    {"DYNDIVIS", get_value<&Settings::dyndivis>, set_int<&Settings::dyndivis, 0, 2>},
    {"PLOTTRANSPARENCYOVERRIDE", get_value<&Settings::plot_transparency_override>,
     set_int<&Settings::plot_transparency_override, 0, 2>},
    {"PICKSTYLE", get_value<&Settings::pickstyle>, set_int<&Settings::pickstyle, 0, 3>},
    {"SELECTIONEFFECT", get_value<&Settings::selectioneffect>, set_int<&Settings::selectioneffect, 0, 1>},
    {"SELECTIONPREVIEW", get_value<&Settings::selectionpreview>, set_int<&Settings::selectionpreview, 0, 3>},
    {"PREVIEWEFFECT", get_value<&Settings::previeweffect>, set_int<&Settings::previeweffect, 0, 2>},
    {"PREVIEWFILTER", get_value<&Settings::previewfilter>, set_int<&Settings::previewfilter, 0, 63>},
    {"GRIPS", get_value<&Settings::grips>, set_int<&Settings::grips, 0, 2>},
    {"WINDOWAREACOLOR", get_value<&Settings::windowareacolor>, set_int<&Settings::windowareacolor, 1, 255>},
    {"CROSSINGAREACOLOR", get_value<&Settings::crossingareacolor>, set_int<&Settings::crossingareacolor, 1, 255>},
    {"SELECTIONAREAOPACITY", get_value<&Settings::selectionareaopacity>,
     set_int<&Settings::selectionareaopacity, 0, 100>},
};

const SettingsVar* settings_var(std::string_view name) {
    for (const SettingsVar& var : kSettingsVars) {
        if (var.name == name) return &var;
    }
    return nullptr;
}

// --- the current drawing ------------------------------------------------------

constexpr std::string_view kDocumentFlagVars[] = {"DBMOD", "TILEMODE", "DWGTITLED", "BLOCKEDITOR"};
constexpr std::string_view kDocumentTextVars[] = {"CTAB", "DWGNAME", "DWGPREFIX"};
constexpr std::string_view kDocumentOnlyVars[] = {"EXTMIN",  "EXTMAX",     "VIEWCTR",         "VIEWSIZE",
                                                  "VIEWTWIST", "UNDOCTL",  "UNDOMARKS",       "ANGBASE",
                                                  "CECOLOR", "CANNOSCALEVALUE", "CONSTRAINTINFER"};

// The current colour as text: "RGB:r,g,b" for a true colour, else
// "BYBLOCK", the colour number or "BYLAYER".
std::string current_color_text(const doc::Header& header) {
    if (const doc::HeaderValue* rgb = header.get("CECOLOR_RGB")) {
        if (const auto* i = std::get_if<doc::HeaderValue::Int>(&rgb->value); i && i->value >= 0 &&
                                                                             i->value < (std::int64_t{1} << 32)) {
            const auto v = static_cast<std::uint32_t>(i->value);
            return fmt::format("RGB:{},{},{}", (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
    }
    const std::int64_t index = header.get_i64("CECOLOR", 256);
    if (index == 0) return "BYBLOCK";
    if (index >= 1 && index <= 255) return std::to_string(index);
    return "BYLAYER";
}

// Paper units over drawing units of the current annotation scale; 1 when
// that is not a positive finite number.
double cannoscale_value(const doc::Document& document) {
    const doc::AnnoScale scale = doc::cannoscale(document);
    const double q = scale.paper_units / scale.drawing_units;
    return std::isfinite(q) && q > 0.0 ? q : 1.0;
}

std::int64_t undoctl(const UndoStack& undo) {
    std::int64_t v = 0;
    switch (undo.control) {
        case UndoControl::All: v = 1; break;
        case UndoControl::None: v = 0; break;
        case UndoControl::One: v = 3; break;
    }
    if (undo.auto_undo) v += 4;
    if (undo.group) v += 8;
    if (undo.combine) v += 16;
    if (undo.layer) v += 32;
    return v;
}

std::optional<json> document_var(const Session& session, const DocumentEntry& entry, std::string_view name) {
    const doc::Document& document = *entry.model;
    if (name == "CTAB") return current_tab_name(entry);
    if (name == "TILEMODE") return switch_json(entry.current_space.is_model());
    if (name == "DWGNAME") return entry.title;
    if (name == "DWGTITLED") return switch_json(entry.path.has_value());
    if (name == "DWGPREFIX") return entry.path ? drawing_prefix(*entry.path) : std::string();
    if (name == "BLOCKEDITOR") return switch_json(entry.block_editor.has_value());
    if (name == "DBMOD") return switch_json(entry.model != entry.saved_model);
    if (name == "EXTMIN" || name == "EXTMAX") {
        const geom::Extents box = document.extents(session.target_space());
        return point3_json(name == "EXTMIN" ? box.min : box.max);
    }
    if (name == "VIEWCTR" || name == "VIEWSIZE" || name == "VIEWTWIST") {
        const View view = effective_view(entry);
        if (name == "VIEWCTR") return point3_json(view.centre);
        if (name == "VIEWSIZE") return real_json(view.height);
        return real_json(view.twist * kDegreesPerRadian);
    }
    if (name == "UNDOCTL") return undoctl(entry.undo);
    if (name == "UNDOMARKS") {
        const std::size_t position = entry.undo.steps.size();
        return static_cast<std::int64_t>(
            std::count_if(entry.undo.marks.begin(), entry.undo.marks.end(),
                          [&](std::size_t mark) { return mark <= position; }));
    }
    if (name == "ANGBASE") return real_json(document.header.get_f64("ANGBASE", 0.0) * kDegreesPerRadian);
    if (name == "CECOLOR") return current_color_text(document.header);
    if (name == "CANNOSCALEVALUE") return real_json(cannoscale_value(document));
    if (name == "CONSTRAINTINFER") return switch_json(document.parametric.settings.infer);
    return std::nullopt;
}

// Snap spacings must be positive, grid spacings may be zero.
bool usable_spacing(doc::Vec2 p, bool snap) {
    return p.is_finite() && (snap ? p.x > 0.0 && p.y > 0.0 : p.x >= 0.0 && p.y >= 0.0);
}

// SNAPUNIT and GRIDUNIT of the drawing when its header holds a usable point,
// else 0.5 by 0.5; the session's own spacings without a drawing.
json spacing_json(const Session& session, bool snap) {
    doc::Vec2 spacing = snap ? session.settings.snapunit : session.settings.gridunit;
    if (const DocumentEntry* entry = session.current_document()) {
        spacing = {0.5, 0.5};
        if (const doc::HeaderValue* v = entry->model->header.get(snap ? "SNAPUNIT" : "GRIDUNIT")) {
            if (const auto* p = std::get_if<doc::HeaderValue::Point>(&v->value)) {
                if (usable_spacing(p->value.xy(), snap)) spacing = p->value.xy();
            }
        }
    }
    return json::array({spacing.x, spacing.y});
}

bool is_dim_var(std::string_view name) {
    for (const auto& [var, key] : doc::DimStyle::variable_fields()) {
        if (var == name) return true;
    }
    return false;
}

// The DIM variable's value in the current dimension style, or none.
std::optional<json> dim_style_var(const doc::Document& document, std::string_view name) {
    if (!is_dim_var(name)) return std::nullopt;
    const auto key = doc::DimStyle::field_key(name);
    if (!key) return std::nullopt;
    const doc::DimStyle* style = document.dim_style(document.header.get_str("DIMSTYLE", "Standard"));
    if (style == nullptr) return std::nullopt;
    const json view = style->to_json();
    if (const json* member = param_value(view, *key)) return *member;
    return std::nullopt;
}

// --- writing ----------------------------------------------------------------

CommandError read_only(std::string_view name) {
    return CommandError::invalid_params("setvar", fmt::format("{} is read-only", name));
}

std::expected<void, CommandError> refuse(std::string_view name) { return std::unexpected(invalid_value(name)); }

// The current document's drawing for writing (copied first while shared).
doc::Document* writable_document(Session& session) {
    DocumentEntry* entry = session.current_document();
    return entry == nullptr ? nullptr : &doc::make_mut(entry->model);
}

std::optional<std::int64_t> unit_range_value(const json& value, const UnitVarRange& range) {
    const auto i = json_number_param(value_as_int(value), value);
    if (!i || *i < range.min || *i > range.max) return std::nullopt;
    return i;
}

// Reduces an angle into [0, 2π).
double reduce_angle(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    return r < kTwoPi ? r : 0.0;
}

// The variables of the current drawing that have rules of their own; none
// for any other name. The value is checked before the drawing is needed.
std::optional<std::expected<void, CommandError>> set_document_var(Session& session, std::string_view name,
                                                                  const json& value) {
    auto store = [&](doc::HeaderValue v) -> std::expected<void, CommandError> {
        doc::Document* document = writable_document(session);
        if (document == nullptr) return std::unexpected(CommandError::no_document());
        document->header.set(name, std::move(v));
        return {};
    };
    for (const UnitVarRange& range : kUnitVarRanges) {
        if (range.name == "insunits" || !doc::text::iequals(range.name, name)) continue;
        const auto i = unit_range_value(value, range);
        if (!i) return refuse(name);
        return store(doc::HeaderValue::Int{*i});
    }
    if (name == "ANGBASE") {
        std::optional<double> radians;
        if (value.is_string()) {
            const units::AngleSettings angles = session.current_document() != nullptr
                                                    ? units::AngleSettings::from_document(
                                                          session.current_document()->model->header)
                                                    : units::AngleSettings{};
            if (auto a = units::parse_angle(value.get_ref<const std::string&>(), angles.aunits)) {
                radians = a->radians;
            }
        } else if (auto degrees = value_as_real(value)) {
            radians = *degrees / kDegreesPerRadian;
        }
        if (!radians || !std::isfinite(*radians)) return refuse(name);
        return store(doc::HeaderValue::Real{reduce_angle(*radians)});
    }
    if (name == "SNAPUNIT" || name == "GRIDUNIT") {
        const auto p = value_as_point(value);
        const bool snap = name == "SNAPUNIT";
        if (!p || !usable_spacing(*p, snap)) return refuse(name);
        return store(doc::HeaderValue::Point{{p->x, p->y, 0.0}});
    }
    if (name == "CECOLOR") {
        if (auto handled = set_current_color_from_json(session, value)) return *handled;
        return std::nullopt;
    }
    if (name == "CANNOSCALE") {
        if (!value.is_string()) return refuse(name);
        if (auto handled = set_current_annotation_scale(session, value.get_ref<const std::string&>())) {
            return *handled;
        }
        return std::nullopt;
    }
    if (name == "CONSTRAINTINFER") {
        const auto on = value_as_switch(value);
        if (!on) return refuse(name);
        doc::Document* document = writable_document(session);
        if (document == nullptr) return std::unexpected(CommandError::no_document());
        document->parametric.settings.infer = *on;
        return std::expected<void, CommandError>{};
    }
    return std::nullopt;
}

// A header value made from a JSON value as given.
std::optional<doc::HeaderValue> header_candidate(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_boolean()) return doc::HeaderValue::Int{value.get<bool>() ? 1 : 0};
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return doc::HeaderValue::Real{static_cast<double>(u)};
        }
        return doc::HeaderValue::Int{static_cast<std::int64_t>(u)};
    }
    if (value.is_number_integer()) return doc::HeaderValue::Int{value.get<std::int64_t>()};
    if (value.is_number_float()) {
        const double r = value.get<double>();
        if (!std::isfinite(r)) return std::nullopt;
        return doc::HeaderValue::Real{r};
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const std::string_view trimmed = doc::text::trim(text);
        if (auto i = doc::text::parse_i64(trimmed)) return doc::HeaderValue::Int{*i};
        if (auto r = doc::text::parse_f64(trimmed); r && std::isfinite(*r)) return doc::HeaderValue::Real{*r};
        return doc::HeaderValue::Text{text};
    }
    if (auto p = value_as_point(value)) return doc::HeaderValue::Point{{p->x, p->y, 0.0}};
    return std::nullopt;
}

// Stores a variable in the drawing's header, keeping the kind of a variable
// that exists already.
std::expected<void, CommandError> set_header_var(doc::Document& document, std::string_view name,
                                                 const json& value) {
    const auto candidate = header_candidate(value);
    if (!candidate) return refuse(name);
    const doc::HeaderValue* existing = document.header.get(name);
    if (existing == nullptr) {
        document.header.set(name, *candidate);
        return {};
    }
    const auto& c = candidate->value;
    std::optional<doc::HeaderValue> stored;
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, doc::HeaderValue::Int>) {
                if (const auto* i = std::get_if<doc::HeaderValue::Int>(&c)) {
                    stored = *i;
                } else if (const auto* r = std::get_if<doc::HeaderValue::Real>(&c);
                           r && std::trunc(r->value) == r->value && std::abs(r->value) < 1e15) {
                    stored = doc::HeaderValue::Int{static_cast<std::int64_t>(r->value)};
                }
            } else if constexpr (std::is_same_v<K, doc::HeaderValue::Real>) {
                if (const auto* i = std::get_if<doc::HeaderValue::Int>(&c)) {
                    stored = doc::HeaderValue::Real{static_cast<double>(i->value)};
                } else if (const auto* r = std::get_if<doc::HeaderValue::Real>(&c)) {
                    stored = *r;
                }
            } else if constexpr (std::is_same_v<K, doc::HeaderValue::Text>) {
                if (value.is_number()) {
                    stored = doc::HeaderValue::Text{value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
                } else if (value.is_string()) {
                    stored = doc::HeaderValue::Text{value.get<std::string>()};
                }
            } else {
                if (auto p = value_as_point(value)) stored = doc::HeaderValue::Point{{p->x, p->y, 0.0}};
            }
        },
        existing->value);
    if (!stored) return refuse(name);
    document.header.set(name, std::move(*stored));
    return {};
}

// A DIM variable: a real setting overrides the current style through a real
// header variable; any other kind goes on to the header as given.
std::expected<void, CommandError> set_dim_var(doc::Document& document, std::string_view name, const json& value) {
    const auto key = doc::DimStyle::field_key(name);
    if (!key) return set_header_var(document, name, value);
    const doc::DimStyle* current = document.dim_style(document.header.get_str("DIMSTYLE", "Standard"));
    doc::DimStyle changed = current != nullptr ? *current : doc::DimStyle::standard();
    if (!changed.apply_overrides({{std::string(*key), value}}).empty()) return refuse(name);
    if (const auto number = dimstyle_number(changed.to_json(), *key)) {
        document.header.set(name, doc::HeaderValue::Real{*number});
        return {};
    }
    return set_header_var(document, name, value);
}

}  // namespace

// --- public operations ----------------------------------------------------------

std::string normalize_name(std::string_view name) { return doc::text::ascii_upper(doc::text::trim(name)); }

CommandError invalid_value(std::string_view name) {
    return CommandError::invalid_params("setvar", fmt::format("invalid value for {}", name));
}

std::string current_tab_name(const DocumentEntry& entry) {
    const std::string* layout = entry.current_space.layout_name();
    return layout != nullptr ? *layout : std::string("Model");
}

std::string drawing_prefix(std::string_view path) {
    namespace fs = std::filesystem;
    fs::path p{std::string(path)};
    std::error_code ec;
    if (fs::path absolute = fs::absolute(p, ec); !ec) p = std::move(absolute);
    if (!p.has_parent_path()) return {};
    std::string text = p.parent_path().string();
    if (text.empty()) return {};
    if (!text.ends_with('\\')) text += '\\';
    return text;
}

std::string format_polar_add_angles(std::span<const double> radians) {
    std::string out;
    for (const double a : radians) {
        if (!out.empty()) out += ';';
        const double degrees = std::round(a * kDegreesPerRadian * 1e6) / 1e6;
        out += doc::text::format_f64_fixed(degrees == 0.0 ? 0.0 : degrees);
    }
    return out;
}

std::optional<std::vector<double>> parse_polar_add_angles(std::string_view text) {
    std::vector<double> angles;
    while (true) {
        const std::size_t cut = text.find(';');
        const std::string_view item = doc::text::trim(text.substr(0, cut));
        if (!item.empty()) {
            const auto degrees = doc::text::parse_f64(item);
            if (!degrees || !std::isfinite(*degrees) || angles.size() == 10) return std::nullopt;
            angles.push_back(*degrees / kDegreesPerRadian);
        }
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return angles;
}

std::optional<double> dimstyle_number(const json& view, std::string_view key) {
    const json* member = param_value(view, key);
    if (member == nullptr || !member->is_number_float()) return std::nullopt;
    return member->get<double>();
}

bool runtime_vars(std::string_view name) {
    const std::string n = normalize_name(name);
    return is_one_of(n, kRuntimeVarNames) || command_default_read_only(n);
}

std::optional<json> get_var(const Session& session, std::string_view raw_name) {
    const std::string name = normalize_name(raw_name);
    if (name.empty()) return std::nullopt;
    if (const SettingsVar* var = settings_var(name)) return var->get(session.settings);
    if (name == "OBJECTISOLATIONMODE") return 0;
    if (auto v = process_setting_var(name)) return v;

    if (name == "LASTPOINT") return point3_json(session.lastpoint);
    if (name == "AREA") return real_json(session.area);
    if (name == "PERIMETER") return real_json(session.perimeter);
    if (name == "DISTANCE") return real_json(session.distance);
    if (name == "CMDNAMES") return session.active ? session.active->name : std::string();
    if (name == "CMDACTIVE") return switch_json(session.active.has_value());
    if (name == "PLATFORM") return "windows";

    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) {
        if (is_one_of(name, kDocumentFlagVars)) return 0;
        if (is_one_of(name, kDocumentTextVars)) return std::string();
        if (is_one_of(name, kDocumentOnlyVars)) return std::nullopt;
    } else if (auto v = document_var(session, *entry, name)) {
        return v;
    }

    if (name == "SNAPUNIT" || name == "GRIDUNIT") return spacing_json(session, name == "SNAPUNIT");
    if (auto v = command_default_sysvar(session, name)) return v;
    if (entry == nullptr) return std::nullopt;
    const doc::Document& document = *entry->model;
    if (const doc::HeaderValue* v = document.header.get(name)) return v->to_json();
    return dim_style_var(document, name);
}

json profile_vars(const Session& session) {
    json out = json::object();
    if (const DocumentEntry* entry = session.current_document()) {
        for (const auto& [name, value] : entry->model->header) {
            if (name.starts_with("PLANDRIX_")) continue;
            if (name == "ANGBASE" || name == "CECOLOR" || name == "SNAPUNIT" || name == "GRIDUNIT") {
                if (auto v = get_var(session, name)) out[name] = std::move(*v);
            } else {
                out[name] = value.to_json();
            }
        }
    }
    for (const std::string_view name : kProfileVarNames) {
        if (auto v = get_var(session, name)) out[std::string(name)] = std::move(*v);
    }
    add_listed_sysvars(session, out);
    return out;
}

std::expected<void, CommandError> set_var(Session& session, std::string_view raw_name, const json& value) {
    const std::string name = normalize_name(raw_name);
    if (runtime_vars(name) || name == "CANNOSCALEVALUE") return std::unexpected(read_only(name));

    if (const SettingsVar* var = settings_var(name)) {
        // Check on a copy so that a refused value leaves the settings alone.
        DraftingSettings next = session.settings;
        if (!var->set(next, value)) return refuse(name);
        session.settings = std::move(next);
        return {};
    }
    if (name == "OBJECTISOLATIONMODE") {
        const auto i = value_as_int(value);
        if (i == 0) return {};
        if (i == 1) {
            return std::unexpected(
                CommandError::plain("OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet"));
        }
        return refuse(name);
    }
    if (auto handled = set_process_setting_var(name, value)) return *handled;
    if (auto handled = set_document_var(session, name, value)) return *handled;
    if (auto handled = set_command_default_sysvar(session, name, value)) return *handled;

    doc::Document* document = writable_document(session);
    if (document == nullptr) return std::unexpected(CommandError::no_document());
    if (is_dim_var(name)) return set_dim_var(*document, name, value);
    return set_header_var(*document, name, value);
}

// --- value readers -------------------------------------------------------------

std::optional<std::int64_t> value_as_int(const json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) return doc::text::parse_i64(doc::text::trim(value.get_ref<const std::string&>()));
    return std::nullopt;
}

std::optional<std::int64_t> value_as_small_int(const json& value, std::int64_t max) {
    const auto v = value_as_int(value);
    if (!v || *v < 0 || *v > max) return std::nullopt;
    return v;
}

std::optional<double> value_as_real(const json& value) {
    std::optional<double> r;
    if (value.is_number()) {
        r = value.get<double>();
    } else if (value.is_string()) {
        r = units::parse_distance(value.get_ref<const std::string&>());
    }
    if (!r || !std::isfinite(*r)) return std::nullopt;
    return r;
}

std::optional<bool> value_as_switch(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_float()) return std::nullopt;
    const auto i = value_as_int(value);
    if (!i) return std::nullopt;
    return *i != 0;
}

std::optional<doc::Vec2> value_as_point(const json& value) {
    if (auto p = parse_point_value(value)) return p;
    if (auto v = value_as_real(value)) return doc::Vec2{*v, *v};
    return std::nullopt;
}

}  // namespace plandrix::engine::sysvars
