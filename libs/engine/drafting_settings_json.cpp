// The drafting settings as JSON, member by member in the record's order.

#include "engine/drafting_settings_json.hpp"

namespace plandrix::engine {

namespace {

using nlohmann::json;

json point(doc::Vec2 p) { return json::array({p.x, p.y}); }

std::string_view iso_plane_name(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Top: return "top";
        case IsoPlane::Right: return "right";
        case IsoPlane::Left: break;
    }
    return "left";
}

}  // namespace

// clang-format off
const std::array<DraftingSettingsField, 60> kDraftingSettingsFields{{
    {"osmode", [](const DraftingSettings& s) -> json { return s.osmode; }},
    {"orthomode", [](const DraftingSettings& s) -> json { return s.orthomode; }},
    {"polarmode", [](const DraftingSettings& s) -> json { return s.polarmode; }},
    {"polarang", [](const DraftingSettings& s) -> json { return s.polarang; }},
    {"gridmode", [](const DraftingSettings& s) -> json { return s.gridmode; }},
    {"snapmode", [](const DraftingSettings& s) -> json { return s.snapmode; }},
    {"snapunit", [](const DraftingSettings& s) -> json { return point(s.snapunit); }},
    {"osnaphatch", [](const DraftingSettings& s) -> json { return s.osnaphatch; }},
    {"gridunit", [](const DraftingSettings& s) -> json { return point(s.gridunit); }},
    {"gridmajor", [](const DraftingSettings& s) -> json { return s.gridmajor; }},
    {"zoomfactor", [](const DraftingSettings& s) -> json { return s.zoomfactor; }},
    {"measureinit", [](const DraftingSettings& s) -> json { return s.measureinit; }},
    {"viewLayerSnapshot", [](const DraftingSettings& s) -> json { return s.view_layer_snapshot; }},
    {"dynmode", [](const DraftingSettings& s) -> json { return s.dynmode; }},
    {"dyndigrip", [](const DraftingSettings& s) -> json { return s.dyndigrip; }},
    {"dyndivis", [](const DraftingSettings& s) -> json { return s.dyndivis; }},
    {"dynpiCartesian", [](const DraftingSettings& s) -> json { return s.dynpi_cartesian; }},
    {"dynpiAbsolute", [](const DraftingSettings& s) -> json { return s.dynpi_absolute; }},
    {"dynprompt", [](const DraftingSettings& s) -> json { return s.dynprompt; }},
    {"lwdisplay", [](const DraftingSettings& s) -> json { return s.lwdisplay; }},
    {"transparencyDisplay", [](const DraftingSettings& s) -> json { return s.transparency_display; }},
    {"plotTransparencyOverride", [](const DraftingSettings& s) -> json { return s.plot_transparency_override; }},
    {"selectionCycling", [](const DraftingSettings& s) -> json { return s.selection_cycling; }},
    {"selectionCyclingDisplay", [](const DraftingSettings& s) -> json { return s.selection_cycling_display; }},
    {"selectsimilarmode", [](const DraftingSettings& s) -> json { return s.selectsimilarmode; }},
    {"otrack", [](const DraftingSettings& s) -> json { return s.otrack; }},
    {"pickbox", [](const DraftingSettings& s) -> json { return s.pickbox; }},
    {"aperture", [](const DraftingSettings& s) -> json { return s.aperture; }},
    {"pickfirst", [](const DraftingSettings& s) -> json { return s.pickfirst; }},
    {"acadlspasdoc", [](const DraftingSettings& s) -> json { return s.acadlspasdoc; }},
    {"cmdecho", [](const DraftingSettings& s) -> json { return s.cmdecho; }},
    {"filedia", [](const DraftingSettings& s) -> json { return s.filedia; }},
    {"pickadd", [](const DraftingSettings& s) -> json { return s.pickadd; }},
    {"pickdrag", [](const DraftingSettings& s) -> json { return s.pickdrag; }},
    {"pickstyle", [](const DraftingSettings& s) -> json { return s.pickstyle; }},
    {"gripsize", [](const DraftingSettings& s) -> json { return s.gripsize; }},
    {"cursorsize", [](const DraftingSettings& s) -> json { return s.cursorsize; }},
    {"maxarray", [](const DraftingSettings& s) -> json { return s.maxarray; }},
    {"isodraft", [](const DraftingSettings& s) -> json { return s.isodraft; }},
    {"isoplane", [](const DraftingSettings& s) -> json { return iso_plane_name(s.isoplane); }},
    {"annoallvisible", [](const DraftingSettings& s) -> json { return s.annoallvisible; }},
    {"annoautoscale", [](const DraftingSettings& s) -> json { return s.annoautoscale; }},
    {"qpmode", [](const DraftingSettings& s) -> json { return s.qpmode; }},
    {"highlight", [](const DraftingSettings& s) -> json { return s.highlight; }},
    {"selectioneffect", [](const DraftingSettings& s) -> json { return s.selectioneffect; }},
    {"selectionpreview", [](const DraftingSettings& s) -> json { return s.selectionpreview; }},
    {"previeweffect", [](const DraftingSettings& s) -> json { return s.previeweffect; }},
    {"previewfilter", [](const DraftingSettings& s) -> json { return s.previewfilter; }},
    {"grips", [](const DraftingSettings& s) -> json { return s.grips; }},
    {"gripobjlimit", [](const DraftingSettings& s) -> json { return s.gripobjlimit; }},
    {"selectionarea", [](const DraftingSettings& s) -> json { return s.selectionarea; }},
    {"windowareacolor", [](const DraftingSettings& s) -> json { return s.windowareacolor; }},
    {"crossingareacolor", [](const DraftingSettings& s) -> json { return s.crossingareacolor; }},
    {"selectionareaopacity", [](const DraftingSettings& s) -> json { return s.selectionareaopacity; }},
    {"polarFlags", [](const DraftingSettings& s) -> json { return s.polar_flags; }},
    {"polaraddang", [](const DraftingSettings& s) -> json { return s.polaraddang; }},
    {"polarsnap", [](const DraftingSettings& s) -> json { return s.polarsnap; }},
    {"polardist", [](const DraftingSettings& s) -> json { return s.polardist; }},
    {"auditctl", [](const DraftingSettings& s) -> json { return s.auditctl; }},
    {"attreq", [](const DraftingSettings& s) -> json { return s.attreq; }},
}};
// clang-format on

json drafting_settings_json(const DraftingSettings& settings) {
    json out = json::object();
    for (const DraftingSettingsField& field : kDraftingSettingsFields) out[std::string(field.key)] = field.value(settings);
    return out;
}

}  // namespace plandrix::engine
