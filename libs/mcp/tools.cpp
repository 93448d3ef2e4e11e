#include "mcp/tools.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::mcp::tools {

namespace {

using nlohmann::json;

json type_schema(const char* type) { return json{{"type", type}}; }

json minimum_schema(const char* type, unsigned minimum) {
    return json{{"type", type}, {"minimum", minimum}};
}

json point_pair_schema() {
    json corner = {{"type", "array"}, {"minItems", 2u}, {"maxItems", 2u}, {"items", type_schema("number")}};
    return json{{"type", "array"}, {"minItems", 2u}, {"maxItems", 2u}, {"items", corner}};
}

json tool(const char* name, const char* description, json properties, json required = nullptr) {
    json schema = {{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.is_null()) schema["required"] = std::move(required);
    return json{{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

constexpr const char* kCommandLine =
    "Type one line at the Plandrix command line, exactly as a user would, at the command prompt. "
    "Starts commands by name or alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM\u2026) and "
    "answers the active prompt: points `x,y`, relative `@dx,dy`, polar `@dist<angle`, distances, keywords "
    "(e.g. `c` for Close), empty text = Enter. Spaces act as Enter, so `circle 0,0 5` works in one call. "
    "Returns the new prompt and command-line output, and `error` when the line was refused.";

constexpr const char* kScript =
    "Run a multi-line script (a command script, as in a .scr file): one or more inputs per line, blank line = Enter.";

constexpr const char* kExecute =
    "Run any command with JSON parameters (no prompts or dialogs). Use list_commands to find ids and parameter "
    "docs. Examples: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:\"Walls\", "
    "color:\"red\", current:true}, move {handles:[\"10A\"], delta:[5,0]}, zoom {mode:\"extents\"}.";

constexpr const char* kRender =
    "Render the active drawing to a PNG and return it as an image content block (content[0].type is \"image\", "
    "not text): fitted to the extents by default, or just the area `window` [[x0,y0],[x1,y1]] (drawing units), "
    "e.g. one sheet or one room of a large drawing. With a window and no size the image is 1600 px wide with the "
    "window's shape. `background`: \"dark\" (the canvas; the default without a plot style), \"white\" (the default "
    "with one, as a plot prints on paper), \"paper\" or \"#rrggbb\"; colour 7 is drawn white on a dark background "
    "and black on a light one, as on a plot. `plot_style`: a plot style table, e.g. \"monochrome.ctb\" (every "
    "colour black, as most plots) or \"grayscale.ctb\", which make light colours readable on white; \"none\" (or "
    "\"\") draws every object with its own properties, also in a layout that shows its own plot styles (without "
    "`plot_style` such a layout draws with its table, as on screen). An unknown background or plot style is "
    "refused.";

}  // namespace

json definitions(bool with_ui_tools) {
    json list = json::array();
    list.push_back(tool("command_line", kCommandLine, {{"text", type_schema("string")}}, {"text"}));
    list.push_back(tool("script", kScript, {{"text", type_schema("string")}}, {"text"}));
    list.push_back(tool("execute", kExecute, {{"command", type_schema("string")}, {"params", type_schema("object")}},
                        {"command"}));
    list.push_back(tool("list_commands",
                        "List commands with ids, labels, menu paths, aliases and parameter docs. Optional filter: a "
                        "substring of the command id, label or an alias.",
                        {{"filter", type_schema("string")}}));
    list.push_back(tool("inspect_drawing",
                        "Summary of the active drawing: entity counts, extents, layers, styles, blocks, layouts, "
                        "selection, undo history and (optionally) entities with handles and geometry.",
                        {{"entities", type_schema("boolean")}, {"limit", type_schema("integer")}}));
    list.push_back(tool(
        "query_entities",
        "Entities filtered by type (Line, Circle, Polyline\u2026), layer, current selection (selected:true; active "
        "space only) and/or a window [[x0,y0],[x1,y1]] (objects whose geometry is inside or crosses it; "
        "crossing:false = entirely inside). Returns count (all matches), returned (this page) and entities; page "
        "with offset and limit (default 500).",
        {{"type", type_schema("string")},
         {"layer", type_schema("string")},
         {"selected", type_schema("boolean")},
         {"window", point_pair_schema()},
         {"crossing", type_schema("boolean")},
         {"limit", minimum_schema("integer", 0)},
         {"offset", minimum_schema("integer", 0)}}));
    json background = type_schema("string");
    background["description"] = "\"dark\" (default without plot_style), \"white\" (default with one), \"paper\" or \"#rrggbb\"";
    json plot_style = type_schema("string");
    plot_style["description"] =
        "a plot style table: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb, or one the "
        "drawing holds; \"none\" or \"\" for the objects' own properties";
    list.push_back(tool("render", kRender,
                        {{"width", minimum_schema("integer", 16)},
                         {"height", minimum_schema("integer", 16)},
                         {"fit", type_schema("boolean")},
                         {"window", point_pair_schema()},
                         {"background", background},
                         {"plot_style", plot_style},
                         {"path", type_schema("string")}}));
    list.push_back(tool(
        "find_text",
        "Read the drawing's texts: TEXT, MTEXT (formatting removed), block attributes and multileaders, each with "
        "its text, insertion point `at`, height, rotation, style, layer and handle. Filter by `contains` (any "
        "case), `layer` and/or `window` [[x0,y0],[x1,y1]] around the insertion points; page with offset and limit "
        "(default 200). Use it to find room names, sheet titles and notes without reading all the geometry.",
        {{"contains", type_schema("string")},
         {"layer", type_schema("string")},
         {"window", point_pair_schema()},
         {"limit", minimum_schema("integer", 0)},
         {"offset", minimum_schema("integer", 0)}}));
    list.push_back(tool("new_drawing", "Create a new drawing (imperial by default, or metric).",
                        {{"metric", type_schema("boolean")}}));
    list.push_back(tool("open", "Open a DXF or DWG file.", {{"path", type_schema("string")}}, {"path"}));
    list.push_back(tool("save",
                        "Save the drawing (DXF or DWG by extension). A .svg, .png or .pdf path exports instead: the "
                        "drawing keeps its name and unsaved changes.",
                        {{"path", type_schema("string")}}));
    list.push_back(tool("cancel", "Press Escape: cancel the running command (or clear the selection).", json::object()));
    if (with_ui_tools) {
        list.push_back(tool("screenshot", "Screenshot the Plandrix window (PNG).", {{"path", type_schema("string")}}));
        list.push_back(tool("ui_inspect", "UI state: panels, canvas rect, view, cursor and snap, performance.",
                            json::object()));
        list.push_back(tool("ui_click",
                            "Click in the drawing area at world coordinates (or screen with space:\"screen\"). Right "
                            "button = Enter.",
                            {{"x", type_schema("number")},
                             {"y", type_schema("number")},
                             {"space", type_schema("string")},
                             {"button", type_schema("string")}},
                            {"x", "y"}));
    }
    return json{{"tools", std::move(list)}};
}

bool matches_schema(const json& value, const json& schema) {
    if (!schema.is_object()) return true;
    if (auto t = schema.find("type"); t != schema.end() && t->is_string()) {
        const std::string& type = t->get_ref<const std::string&>();
        if (type == "array" && !value.is_array()) return false;
        if (type == "object" && !value.is_object()) return false;
        if (type == "string" && !value.is_string()) return false;
        if (type == "boolean" && !value.is_boolean()) return false;
        if (type == "number" && !value.is_number()) return false;
        if (type == "integer") {
            if (!value.is_number()) return false;
            const double v = value.get<double>();
            if (v - std::trunc(v) != 0.0) return false;
        }
    }
    if (auto m = schema.find("minimum"); m != schema.end() && m->is_number() && value.is_number()) {
        if (value.get<double>() < m->get<double>()) return false;
    }
    if (value.is_array()) {
        if (auto m = schema.find("minItems"); m != schema.end() && m->is_number_unsigned()) {
            if (value.size() < m->get<std::uint64_t>()) return false;
        }
        if (auto m = schema.find("maxItems"); m != schema.end() && m->is_number_unsigned()) {
            if (value.size() > m->get<std::uint64_t>()) return false;
        }
        if (auto items = schema.find("items"); items != schema.end() && !items->is_null()) {
            for (const json& element : value)
                if (!matches_schema(element, *items)) return false;
        }
    }
    return true;
}

json json_result(const json& reply) {
    std::string text;
    try {
        text = reply.dump(2, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception&) {
        text.clear();
    }
    return json{{"content", json::array({json{{"type", "text"}, {"text", std::move(text)}}})}};
}

json error_result(std::string_view message) {
    return json{{"content", json::array({json{{"type", "text"}, {"text", message}}})}, {"isError", true}};
}

bool contains_ignore_case(std::string_view haystack, std::string_view needle) {
    return doc::text::ascii_lower(haystack).find(needle) != std::string::npos;
}

bool command_matches(const json& entry, std::string_view needle) {
    if (!entry.is_object()) return false;
    for (const char* key : {"id", "label"}) {
        auto it = entry.find(key);
        if (it != entry.end() && it->is_string() && contains_ignore_case(it->get_ref<const std::string&>(), needle))
            return true;
    }
    if (auto it = entry.find("aliases"); it != entry.end() && it->is_array()) {
        for (const json& alias : *it)
            if (alias.is_string() && contains_ignore_case(alias.get_ref<const std::string&>(), needle)) return true;
    }
    return false;
}

json filter_commands(const json& arguments, json reply) {
    auto f = arguments.find("filter");
    if (f == arguments.end() || !f->is_string() || !reply.is_array()) return reply;
    const std::string needle = doc::text::ascii_lower(f->get_ref<const std::string&>());
    json kept = json::array();
    for (json& entry : reply)
        if (command_matches(entry, needle)) kept.push_back(std::move(entry));
    return kept;
}

std::expected<json, std::string> call(Backend& backend, std::string_view name, const json& arguments) {
    const json catalog = definitions(true);
    const json* found = nullptr;
    for (const json& t : catalog["tools"]) {
        if (t["name"].is_string() && t["name"].get_ref<const std::string&>() == name) {
            found = &t;
            break;
        }
    }
    if (found == nullptr) return std::unexpected(fmt::format("unknown tool `{}`", name));
    const json schema = found->value("inputSchema", json(nullptr));

    json args = json::object();
    if (arguments.is_object()) {
        args = arguments;
    } else if (!arguments.is_null()) {
        return std::unexpected(fmt::format("`arguments` of `{}` must be an object", name));
    }
    if (schema.is_object()) {
        if (auto req = schema.find("required"); req != schema.end() && req->is_array()) {
            for (const json& r : *req) {
                if (!r.is_string()) continue;
                const std::string& key = r.get_ref<const std::string&>();
                auto it = args.find(key);
                if (it == args.end() || it->is_null()) return std::unexpected(fmt::format("`{}` needs `{}`", name, key));
            }
        }
        if (auto props = schema.find("properties"); props != schema.end() && props->is_object()) {
            for (const auto& [key, prop] : props->items()) {
                auto it = args.find(key);
                if (it == args.end() || it->is_null()) continue;
                if (!matches_schema(*it, prop))
                    return std::unexpected(fmt::format("`{}` of `{}` must match {}", key, name,
                                                       prop.dump(-1, ' ', false, json::error_handler_t::replace)));
            }
        }
    }

    std::string method;
    json params;
    if (name == "command_line") {
        method = "cmdline.input", params = args;
    } else if (name == "script") {
        method = "cmdline.script", params = args;
    } else if (name == "execute") {
        auto p = args.find("params");
        method = "engine.execute", params = json{{"command", args["command"]}, {"params", p != args.end() ? *p : json::object()}};
    } else if (name == "list_commands") {
        method = "engine.commands", params = json::object();
    } else if (name == "inspect_drawing") {
        method = "drawing.inspect", params = args;
    } else if (name == "query_entities") {
        method = "engine.execute", params = json{{"command", "entities"}, {"params", args}};
    } else if (name == "render") {
        method = "ui.render", params = args;
    } else if (name == "find_text") {
        method = "engine.execute", params = json{{"command", "texts"}, {"params", args}};
    } else if (name == "new_drawing") {
        method = "engine.execute", params = json{{"command", "new"}, {"params", args}};
    } else if (name == "open") {
        method = "app.open", params = args;
    } else if (name == "save") {
        method = "app.save", params = args;
    } else if (name == "cancel") {
        method = "cmdline.key", params = json{{"key", "escape"}};
    } else if (name == "screenshot") {
        method = "ui.screenshot", params = args;
    } else if (name == "ui_inspect") {
        method = "ui.inspect", params = json::object();
    } else {
        method = "ui.pointer", params = args;
    }

    auto reply = backend.call(method, std::move(params));
    if (!reply) return error_result(reply.error());
    if (name == "list_commands") return json_result(filter_commands(args, std::move(*reply)));
    if (name == "render" && reply->is_object()) {
        if (auto png = reply->find("pngBase64"); png != reply->end() && png->is_string())
            return json{{"content", json::array({json{{"type", "image"}, {"data", *png}, {"mimeType", "image/png"}}})}};
    }
    return json_result(*reply);
}

}  // namespace plandrix::mcp::tools
