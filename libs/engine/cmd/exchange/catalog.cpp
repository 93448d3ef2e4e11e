#include <array>

#include "doc/text.hpp"
#include "engine/cmd/draw/image_attach.hpp"
#include "engine/cmd/exchange/exchange.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::exchange {

namespace {

constexpr std::array<std::string_view, 6> kRasterExtensions{"png", "jpg", "jpeg", "bmp", "tif", "tiff"};

// The extension of the path's last component, lowered; none when the name
// has no point or only a leading one.
std::optional<std::string> last_extension(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return doc::text::ascii_lower(name.substr(dot + 1));
}

}  // namespace

std::expected<nlohmann::json, CommandError> attach(Session& session, const nlohmann::json& params) {
    if (params.is_object()) {
        const auto it = params.find("path");
        if (it != params.end() && it->is_string()) {
            const auto ext = last_extension(it->get<std::string>());
            if (ext && std::find(kRasterExtensions.begin(), kRasterExtensions.end(), *ext) != kRasterExtensions.end())
                return draw::image_attach_run(session, params);
        }
    }
    return std::unexpected(CommandError::plain(
        "ATTACH is not available yet for this file: only raster images (PNG, JPEG, BMP, TIFF; see IMAGEATTACH) can be "
        "attached, PDF/DWF/DGN underlays can't be shown yet"));
}

std::expected<nlohmann::json, CommandError> share(Session&, const nlohmann::json&) {
    return std::unexpected(CommandError::plain(
        "SHARE is not available yet: there is no online service to share through; EXPORT or PUBLISH the drawing and "
        "send the file"));
}

std::expected<nlohmann::json, CommandError> orbit3d(Session&, const nlohmann::json&) {
    return std::unexpected(CommandError::plain("3DORBIT is not available yet: Plandrix draws in 2D (plan view) only"));
}

CommandList commands() {
    const auto row = [](std::string name, std::string label, bool in_file_menu, std::vector<std::string> aliases,
                        std::string params_doc, CommandRun run, bool records_undo) {
        CommandSpec spec;
        spec.name = std::move(name);
        spec.label = std::move(label);
        if (in_file_menu) spec.menu_path = {"File", spec.label};
        spec.aliases = std::move(aliases);
        spec.params_doc = std::move(params_doc);
        spec.guard = &require_document;
        spec.run = std::move(run);
        spec.records_undo = records_undo;
        return spec;
    };
    CommandList list;
    list.push_back(row("import", "Import...", true, {"imp"},
                       "{path | data: base64, name?: \"x.dwg\"} (DXF or DWG), at?: [x,y] (default 0,0), scale?: "
                       "(default 1) \u2192 {imported, handles, layers, styles, blocks}",
                       &import_drawing, true));
    list.push_back(row("export", "Export...", true, {"exp"},
                       "{path? (else returns base64 `data`), format?: dxf|dwg|svg|png|pdf (default: the path's "
                       "extension)} \u2192 {format, bytes, path? | data}",
                       &export_drawing, false));
    list.push_back(row("preview", "Plot Preview", true, {"pre"},
                       "{layout?: current|\"Model\", paper?, landscape?, fit?, scale?, lineweights?, plotTransparency?, "
                       "width?: pixels (default 1200)} \u2192 {data: base64 PNG, width, height, layout, paper}",
                       &preview, false));
    list.push_back(row("publish", "Batch Publish...", true, {},
                       "{path?: \"NAME.pdf\" (writes NAME-<sheet>.pdf per sheet; else returns base64 `data` per sheet), "
                       "layouts?: [name | \"Model\"] (default: Model if it has objects, then every layout in tab order)} "
                       "\u2192 {sheets: [{layout, bytes, path? | data}]}",
                       &publish, false));
    list.push_back(row("pdfbook", "Sheet Books to PDF...", true, {"printpdf", "pdfb"},
                       "{path?: \"DIR/NAME^NAME2.pdf\" (default: the drawing's file; a `^` splits the name into one "
                       "book name per row of frames; else returns base64 `data` per book), names?: [book names], "
                       "frameHeight?: mm (default 297), unit?: mm per drawing unit (default 1)} \u2192 {books: [{name, "
                       "pages, bytes, path? | data}], skipped}: closed polylines of the frame height in model space are "
                       "sheet frames; each row (same lower edge, bottom to top) is one PDF, its frames left to right "
                       "one page each on the paper (ISO A-series, either orientation) they match",
                       &pdfbook, false));
    list.push_back(row("attach", "Attach", false, {},
                       "{path: image file, \u2026} as IMAGEATTACH; other file types are not available yet", &attach,
                       true));
    list.push_back(row("share", "Share", false, {}, "not available yet", &share, false));
    list.push_back(row("3dorbit", "Orbit", false, {"3do", "orbit"}, "not available yet", &orbit3d, false));
    return list;
}

}  // namespace plandrix::engine::cmd::exchange
