#include "render/display_attributes.hpp"

#include <algorithm>
#include <cmath>

#include "doc/text.hpp"
#include "render/linetype.hpp"

namespace plandrix::render {

namespace {

using doc::text::iequals;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string_view effective_layer_name(const DrawContext& ctx, const doc::Common& c) {
    std::string_view layer = c.layer;
    if (layer == "0" && ctx.layer) return *ctx.layer;
    return layer;
}

const doc::Layer* find_layer(const doc::Document* document, std::string_view name) {
    if (!document) return nullptr;
    for (const auto& l : document->layers)
        if (iequals(l.name, name)) return &l;
    return nullptr;
}

const doc::Linetype* find_linetype(const std::vector<doc::Linetype>& list, std::string_view name) {
    for (const auto& lt : list)
        if (iequals(lt.name, name)) return &lt;
    return nullptr;
}

// LWDEFAULT in millimetres: 0 to 211 hundredths, else 0.25.
double default_width(const doc::Document* document) {
    if (document)
        if (const auto* v = document->header.get("LWDEFAULT"))
            if (auto i = v->as_i64(); i && *i >= 0 && *i <= 211) return static_cast<double>(*i) / 100.0;
    return 0.25;
}

namespace {

double header_ltscale(const doc::Document* document) {
    if (!document) return 1.0;
    const auto* v = document->header.get("LTSCALE");
    if (!v || std::holds_alternative<doc::HeaderValue::Point>(v->value)) return 1.0;
    auto f = v->as_f64();
    return f && std::isfinite(*f) ? *f : 1.0;
}

std::optional<double> explicit_width(const doc::Lineweight& lw) {
    if (const auto* mm = std::get_if<doc::Lineweight::Mm100>(&lw.value)) return mm->value / 100.0;
    return std::nullopt;
}

std::optional<std::size_t> style_named(const doc::PlotStyleTable& table, std::string_view name) {
    for (std::size_t i = 0; i < table.styles.size(); ++i)
        if (iequals(table.styles[i].name, name)) return i;
    return std::nullopt;
}

NamedPlotStyle normal_style(const doc::PlotStyleTable& table) {
    if (auto i = style_named(table, "Normal")) return {true, *i};
    return {false, table.styles.size()};
}

NamedPlotStyle style_or_normal(const doc::PlotStyleTable& table, std::string_view name) {
    if (auto i = style_named(table, name)) return {true, *i};
    return normal_style(table);
}

}  // namespace

std::optional<doc::Color> layer_color(const DrawContext& ctx, std::string_view name) {
    for (const auto& [layer, color] : ctx.layer_color_overrides)
        if (iequals(layer, name)) return color;
    if (const auto* l = find_layer(ctx.document, name)) return l->color;
    return std::nullopt;
}

ResolvedColor resolve_entity_color(const DrawContext& ctx, const doc::Common& c, const doc::Color& color) {
    const doc::Color lay = layer_color(ctx, effective_layer_name(ctx, c)).value_or(doc::Color::index(7));
    doc::Color reached = color.is_by_layer() ? lay : color.is_by_block() ? ctx.color : color;
    if (reached.is_by_layer() || reached.is_by_block()) reached = doc::Color::index(7);
    const doc::Rgb rgb = reached.resolve_rgb(lay, ctx.color);
    ResolvedColor out{false, rgb.r, rgb.g, rgb.b, 0};
    if (const auto* idx = std::get_if<doc::Color::Index>(&reached.value())) {
        out.index = idx->index;
        out.follow_background = idx->index == 7;
    }
    return out;
}

DisplayAttributes display_attributes(const DrawContext& ctx, const doc::Common& c, bool plotting) {
    DisplayAttributes out;
    const std::string_view layer_name = effective_layer_name(ctx, c);
    const doc::Layer* layer = find_layer(ctx.document, layer_name);

    out.visible = c.visible && !(layer && (!layer->on || layer->frozen)) && !(plotting && layer && !layer->plot);
    if (out.visible)
        for (const auto& f : ctx.frozen_layers)
            if (iequals(f, layer_name)) out.visible = false;

    out.color = resolve_entity_color(ctx, c, c.color);

    const doc::Lineweight* lw = &c.lineweight;
    if (std::holds_alternative<doc::Lineweight::ByLayer>(lw->value))
        lw = layer ? &layer->lineweight : nullptr;
    else if (std::holds_alternative<doc::Lineweight::ByBlock>(lw->value))
        lw = &ctx.lineweight;
    const auto width = lw ? explicit_width(*lw) : std::nullopt;
    out.width_mm = static_cast<float>(width ? *width : default_width(ctx.document));

    std::string_view lt_name = c.linetype;
    if (iequals(lt_name, "bylayer"))
        lt_name = layer ? std::string_view(layer->linetype) : std::string_view("Continuous");
    else if (iequals(lt_name, "byblock"))
        lt_name = ctx.linetype;
    if (ctx.document)
        if (const auto* lt = find_linetype(ctx.document->linetypes, lt_name); lt && !lt->pattern.empty())
            out.linetype = *lt;

    out.linetype_scale = header_ltscale(ctx.document) * c.ltscale * ctx.ltscale;
    out.layer_transparency = layer ? layer->transparency : 0;
    return out;
}

std::vector<LinetypeOverride> plot_style_linetypes(const doc::Document& document, const doc::PlotStyleTable& table) {
    std::vector<LinetypeOverride> out;
    out.reserve(table.styles.size());
    std::optional<std::vector<doc::Linetype>> builtin;
    for (const auto& style : table.styles) {
        LinetypeOverride o;
        if (!style.linetype) {
            out.push_back(std::move(o));
            continue;
        }
        const std::string_view name = *style.linetype;
        if (iequals(name, "solid") || iequals(name, "continuous")) {
            o.kind = LinetypeOverride::Kind::Continuous;
        } else if (const auto* lt = find_linetype(document.linetypes, name)) {
            o.kind = LinetypeOverride::Kind::Linetype;
            o.linetype = *lt;
        } else {
            if (!builtin) {
                builtin = doc::builtin_linetypes();
                if (document.header.get_i64("MEASUREMENT", 0) == 1)
                    builtin = doc::builtin_linetypes_to_metric(std::move(*builtin));
            }
            if (const auto* b = find_linetype(*builtin, name)) {
                o.kind = LinetypeOverride::Kind::Linetype;
                o.linetype = *b;
            }
        }
        out.push_back(std::move(o));
    }
    return out;
}

PlotStyleContext PlotStyleContext::create(const doc::Document& document,
                                          std::shared_ptr<const doc::PlotStyleTable> table) {
    PlotStyleContext ctx;
    if (!table) table = std::make_shared<const doc::PlotStyleTable>();
    ctx.linetypes_ = plot_style_linetypes(document, *table);
    ctx.table_ = std::move(table);
    return ctx;
}

NamedPlotStyle named_plot_style_index(const PlotStyleContext& styles, const DrawContext& ctx,
                                      const doc::Common& c) {
    const auto& table = styles.table();
    if (table.kind != doc::PlotStyleKind::Named) return {false, 0};
    const std::string_view layer_name = effective_layer_name(ctx, c);
    const std::string_view name = trim(c.plot_style);
    if (iequals(name, "ByBlock")) {
        if (ctx.plot_style_index) return {true, *ctx.plot_style_index};
        return normal_style(table);
    }
    if (name.empty() || iequals(name, "ByLayer")) {
        const doc::Layer* layer = find_layer(ctx.document, layer_name);
        if (!layer) return normal_style(table);
        return style_or_normal(table, trim(layer->plot_style));
    }
    return style_or_normal(table, name);
}

const doc::PlotStyle* applying_plot_style(const PlotStyleContext& styles, const ResolvedColor& color,
                                          bool named_found, std::size_t named_index) {
    const auto& table = styles.table();
    std::size_t index = 0;
    if (table.kind == doc::PlotStyleKind::Named) {
        if (!named_found) return nullptr;
        index = named_index;
    } else {
        const std::uint8_t ci = color.index != 0 ? color.index : doc::Rgb{color.r, color.g, color.b}.nearest_index();
        index = std::size_t{ci} - 1;
    }
    return index < table.styles.size() ? &table.styles[index] : nullptr;
}

const LinetypeOverride* plot_style_pattern(const PlotStyleContext& styles, const ResolvedColor& color,
                                           bool named_found, std::size_t named_index) {
    const doc::PlotStyle* style = applying_plot_style(styles, color, named_found, named_index);
    if (!style) return nullptr;
    const auto index = static_cast<std::size_t>(style - styles.table().styles.data());
    if (index >= styles.linetypes().size()) return nullptr;
    const LinetypeOverride& o = styles.linetypes()[index];
    return o.kind == LinetypeOverride::Kind::None ? nullptr : &o;
}

std::pair<ResolvedColor, float> apply_plot_style(const PlotStyleContext& styles, const ResolvedColor& color,
                                                 bool named_found, std::size_t named_index, float width_mm,
                                                 bool show_lineweights) {
    const doc::PlotStyle* found = applying_plot_style(styles, color, named_found, named_index);
    if (!found) return {color, width_mm};
    const doc::PlotStyle& style = *found;

    float width = width_mm;
    if (show_lineweights && style.lineweight)
        width = static_cast<float>(std::min<std::uint16_t>(*style.lineweight, 211) / 100.0);

    if (!style.color && !style.grayscale && style.screening >= 100) return {color, width};

    int ch[3] = {color.r, color.g, color.b};
    if (color.follow_background) ch[0] = ch[1] = ch[2] = 0;
    if (style.color) {
        ch[0] = style.color->r;
        ch[1] = style.color->g;
        ch[2] = style.color->b;
    }
    if (style.grayscale) {
        const double lum = std::min((0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2]) / 255.0, 1.0);
        const int g = std::clamp(static_cast<int>(std::round(lum * 255.0)), 0, 255);
        ch[0] = ch[1] = ch[2] = g;
    }
    const int s = std::min<int>(style.screening, 100);
    ResolvedColor out = color;
    out.follow_background = false;
    out.r = static_cast<std::uint8_t>(255 - ((255 - ch[0]) * s / 100));
    out.g = static_cast<std::uint8_t>(255 - ((255 - ch[1]) * s / 100));
    out.b = static_cast<std::uint8_t>(255 - ((255 - ch[2]) * s / 100));
    return {out, width};
}

}  // namespace plandrix::render
