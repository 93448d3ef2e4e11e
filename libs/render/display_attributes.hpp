#pragma once

// How an entity looks: whether it is shown, its colour, line width,
// linetype and linetype scale, from its own properties, its layer, the
// enclosing block reference and the drawing's header; and the plot style
// table that may then change colours and widths.

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "doc/linetype.hpp"
#include "doc/plot_style.hpp"
#include "render/display_list.hpp"

namespace plandrix::render {

struct DisplayAttributes {
    // Absent: continuous.
    std::optional<doc::Linetype> linetype;
    double linetype_scale = 1.0;
    float width_mm = 0.25f;
    ResolvedColor color;
    bool visible = true;
    // Percent; 0 when the layer is missing.
    std::uint8_t layer_transparency = 0;
};

// The effective display attributes of one entity.
DisplayAttributes display_attributes(const DrawContext& context, const doc::Common& common, bool plotting);

// The colour of a layer, with the viewport's overrides, or none when the
// drawing has no such layer (callers draw index 7).
std::optional<doc::Color> layer_color(const DrawContext& context, std::string_view layer_name);

// A colour of the entity resolved as its own colour is: ByLayer through its
// effective layer (index 7 when missing), ByBlock through the context, and
// anything left unresolvable as index 7, which follows the background.
ResolvedColor resolve_entity_color(const DrawContext& context, const doc::Common& common, const doc::Color& color);

// The layer an entity is drawn on: its own, or the enclosing block
// reference's when it is on layer "0" inside one.
std::string_view effective_layer_name(const DrawContext& context, const doc::Common& common);
// The layer or linetype of that name (ASCII case ignored), or null.
const doc::Layer* find_layer(const doc::Document* document, std::string_view name);
const doc::Linetype* find_linetype(const std::vector<doc::Linetype>& list, std::string_view name);
// LWDEFAULT in millimetres: 0 to 211 hundredths, else 0.25.
double default_width(const doc::Document* document);

// The plot style table of one rendering and, per style, its linetype
// override: none (the object's linetype stays), continuous (an empty
// pattern) or a linetype.
struct LinetypeOverride {
    enum class Kind : std::uint8_t { None, Continuous, Linetype } kind = Kind::None;
    doc::Linetype linetype;
};

class PlotStyleContext {
public:
    static PlotStyleContext create(const doc::Document& document, std::shared_ptr<const doc::PlotStyleTable> table);

    const doc::PlotStyleTable& table() const { return *table_; }
    const std::vector<LinetypeOverride>& linetypes() const { return linetypes_; }

private:
    std::shared_ptr<const doc::PlotStyleTable> table_;
    std::vector<LinetypeOverride> linetypes_;
};

// Per style of the table, in order, the linetype it asks for.
std::vector<LinetypeOverride> plot_style_linetypes(const doc::Document& document, const doc::PlotStyleTable& table);

struct NamedPlotStyle {
    bool found = false;
    std::size_t index = 0;
    friend bool operator==(const NamedPlotStyle&, const NamedPlotStyle&) = default;
};

// The style of a named table that applies to an entity; (not found, 0) for
// a colour-dependent table.
NamedPlotStyle named_plot_style_index(const PlotStyleContext& styles, const DrawContext& context,
                                      const doc::Common& common);

// The style of the table that applies to a colour (a colour-dependent
// table, by its index colour, a true colour by the nearest one) or to the
// named style in force; null when none does.
const doc::PlotStyle* applying_plot_style(const PlotStyleContext& styles, const ResolvedColor& color,
                                          bool named_found, std::size_t named_index);

// The linetype the applying style imposes: none keeps the object's own
// linetype; an empty pattern (a continuous line) or a linetype replaces it.
const LinetypeOverride* plot_style_pattern(const PlotStyleContext& styles, const ResolvedColor& color,
                                           bool named_found, std::size_t named_index);

// A colour and width passed through the plot style table.
std::pair<ResolvedColor, float> apply_plot_style(const PlotStyleContext& styles, const ResolvedColor& color,
                                                 bool named_found, std::size_t named_index, float width_mm,
                                                 bool show_lineweights);

}  // namespace plandrix::render
