#include "io/plot/sheets.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "render/build.hpp"
#include "render/sheet.hpp"

namespace plandrix::io::plot {

namespace {

IoError too_many_sheets() { return IoError::message_of(fmt::format("at most {} sheets fit in one PDF", kMaxSheets)); }

IoError not_layout_names() { return IoError::message_of("`layouts` must be a list of layout names"); }

IoError no_layout(const std::string& name) { return IoError::message_of("no layout `" + name + "`"); }

// Every layout, and so every sheet's page setup and entities, is found by the
// render layer's one rule: the exact name first, then ignoring ASCII case.
const doc::DrawingLayout* find_layout(const doc::Document& document, const doc::Space& space) {
    const std::string* name = space.layout_name();
    return name == nullptr ? nullptr : render::layout_by_name(document, *name);
}

std::vector<doc::Space> all_spaces(const doc::Document& document) {
    std::vector<doc::Space> spaces;
    if (document.model.len() > 0) spaces.push_back(doc::Space::model());
    std::vector<const doc::DrawingLayout*> layouts;
    for (const auto& layout : document.layouts) layouts.push_back(&layout);
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const auto* a, const auto* b) { return a->tab_order < b->tab_order; });
    for (const auto* layout : layouts) spaces.push_back(doc::Space::paper(layout->name));
    return spaces;
}

}  // namespace

std::expected<Sheet, IoError> page_sheet(const nlohmann::json& element, const nlohmann::json& json, bool compress) {
    std::optional<std::array<double, 4>> window;
    if (element.is_object())
        if (const auto it = element.find("window"); it != element.end()) window = read_window(*it);
    if (!window) return std::unexpected(IoError::message_of("each page needs a `window` with two corners"));
    nlohmann::json picked = nlohmann::json::object();
    for (const char* key : {"paper", "landscape", "scale"})
        if (const auto it = element.find(key); it != element.end()) picked[key] = *it;
    if (json.is_object())
        for (const char* key : {"plotStyleTable", "lineweights", "margins", "text"})
            if (const auto it = json.find(key); it != json.end()) picked[key] = *it;
    Sheet sheet{doc::Space::model(), read_options(picked)};
    sheet.options.window = window;
    sheet.options.fit = true;
    sheet.options.compress = compress;
    return sheet;
}

std::expected<doc::Space, IoError> layout_space(const nlohmann::json& element, const doc::Document& document) {
    if (!element.is_string()) return std::unexpected(not_layout_names());
    const std::string& name = element.get_ref<const std::string&>();
    if (doc::text::iequals(name, "model")) return doc::Space::model();
    const doc::DrawingLayout* layout = render::layout_by_name(document, name);
    if (layout == nullptr) return std::unexpected(no_layout(name));
    return doc::Space::paper(layout->name);
}

std::vector<Sheet> sheets_for_spaces(const std::vector<doc::Space>& spaces, const PlotOptions& options) {
    std::vector<Sheet> sheets;
    sheets.reserve(spaces.size());
    for (const auto& space : spaces) sheets.push_back(Sheet{space, options});
    return sheets;
}

std::expected<std::vector<Sheet>, IoError> plot_sheets(const doc::Document& document, const doc::Space& space,
                                                       const nlohmann::json& json, const PlotOptions& options) {
    const nlohmann::json* pages = nullptr;
    const nlohmann::json* layouts = nullptr;
    if (json.is_object()) {
        if (const auto it = json.find("pages"); it != json.end()) pages = &*it;
        if (const auto it = json.find("layouts"); it != json.end()) layouts = &*it;
    }
    if (pages != nullptr) {
        if (!pages->is_array())
            return std::unexpected(IoError::message_of("`pages` must be a list of {window, paper?, landscape?}"));
        if (pages->size() > kMaxSheets) return std::unexpected(too_many_sheets());
        std::vector<Sheet> sheets;
        for (const auto& element : *pages) {
            auto sheet = page_sheet(element, json, options.compress);
            if (!sheet) return std::unexpected(sheet.error());
            sheets.push_back(std::move(*sheet));
        }
        return sheets;
    }
    if (layouts != nullptr) {
        if (layouts->is_string() && doc::text::iequals(layouts->get_ref<const std::string&>(), "all"))
            return sheets_for_spaces(all_spaces(document), options);
        if (!layouts->is_array()) return std::unexpected(not_layout_names());
        if (layouts->size() > kMaxSheets) return std::unexpected(too_many_sheets());
        std::vector<doc::Space> spaces;
        for (const auto& element : *layouts) {
            auto s = layout_space(element, document);
            if (!s) return std::unexpected(s.error());
            spaces.push_back(std::move(*s));
        }
        return sheets_for_spaces(spaces, options);
    }
    return std::vector<Sheet>{Sheet{space, options}};
}

PlotOptions effective_options(const doc::Document& document, const doc::Space& space, const PlotOptions& options) {
    PlotOptions e = options;
    const doc::DrawingLayout* layout = find_layout(document, space);
    if (layout == nullptr) return e;
    if (options.fit != false || options.scale) {
        const render::PlotArea area = render::plot_area(layout->page);
        std::optional<double> custom_scale;
        if (area.use_scale) custom_scale = area.scale;
        // A layout sheet plots its page setup's window, never the option's.
        e.window.reset();
        if (area.window) e.window = std::array{area.window->min_x, area.window->min_y, area.window->max_x,
                                               area.window->max_y};
        if (!options.fit && !options.scale && area.fit) {
            e.fit = true;
            e.scale = custom_scale;
        } else if (!options.scale) {
            e.scale = custom_scale;
        }
        if (!options.center && area.window) e.center = area.centre;
    } else {
        e.window.reset();
    }
    return e;
}

std::expected<doc::PlotSettings, IoError> sheet_setup(const doc::Document& document, const doc::Space& space,
                                                      const PlotOptions& options) {
    doc::PlotSettings page;
    if (const std::string* name = space.layout_name()) {
        const doc::DrawingLayout* layout = render::layout_by_name(document, *name);
        if (layout == nullptr) return std::unexpected(no_layout(*name));
        page = layout->page;
    } else {
        const auto* measurement = document.header.get("MEASUREMENT");
        if (measurement != nullptr && measurement->as_i64() == 1)
            if (const auto a4 = render::paper_size_by_name("A4")) {
                page.paper = std::string(a4->display_name);
                page.width_mm = a4->width_mm;
                page.height_mm = a4->height_mm;
            }
    }
    if (options.paper) {
        const auto row = render::paper_size_by_name(*options.paper);
        if (!row) return std::unexpected(IoError::message_of("unknown paper size `" + *options.paper + "`"));
        page.paper = std::string(row->display_name);
        page.width_mm = row->width_mm;
        page.height_mm = row->height_mm;
    }
    if (options.paper_size) {
        const auto [w, h] = *options.paper_size;
        page.paper = fmt::format("User ({:.2f} x {:.2f} MM)", w, h);
        page.width_mm = std::min(w, kMaxPaperMm);
        page.height_mm = std::min(h, kMaxPaperMm);
    }
    if (options.landscape) page.landscape = *options.landscape;
    if (options.plot_style_table) page.plot_style_table = *options.plot_style_table;
    if (space.is_model() && options.margins) page.margins_mm = *options.margins;
    page.width_mm = std::clamp(page.width_mm, 1.0, kMaxPaperMm);
    page.height_mm = std::clamp(page.height_mm, 1.0, kMaxPaperMm);
    return page;
}

render::DisplayList space_display_list(const doc::Document& document, const doc::Space& space,
                                       const render::RenderOptions& options, bool keep_plot_style_records) {
    return render::build_display_list(document, space, options, keep_plot_style_records);
}

std::shared_ptr<const doc::PlotStyleTable> plot_style_table_by_name(const doc::Document& document,
                                                                    const std::string& name) {
    std::optional<doc::PlotStyleTable> table = doc::PlotStyleTable::by_name(document, name);
    if (!table) return nullptr;
    return std::make_shared<const doc::PlotStyleTable>(std::move(*table));
}

}  // namespace plandrix::io::plot
