#include "engine/cmd/draw/catalog.hpp"

#include <utility>

#include "engine/cmd/draw/circle.hpp"
#include "engine/cmd/draw/ellipse.hpp"
#include "engine/cmd/draw/image_attach.hpp"
#include "engine/cmd/draw/image_list.hpp"
#include "engine/cmd/draw/line.hpp"
#include "engine/cmd/draw/pline.hpp"
#include "engine/cmd/draw/text.hpp"

namespace plandrix::engine::draw {

namespace {

// Every draw row shares the guard, records one undo step and never runs
// transparently; only the names, texts and the two functions differ.
CommandSpec draw_row(std::string name, std::string label, std::vector<std::string> menu_path,
                     std::vector<std::string> aliases, std::string params_doc, CommandFactory factory,
                     CommandRun run) {
    CommandSpec row;
    row.name = std::move(name);
    row.label = std::move(label);
    row.menu_path = std::move(menu_path);
    row.aliases = std::move(aliases);
    row.params_doc = std::move(params_doc);
    row.factory = std::move(factory);
    row.guard = &document_open_guard;
    row.run = std::move(run);
    row.records_undo = true;
    row.transparent = false;
    return row;
}

}  // namespace

nlohmann::json handle_json(doc::Handle handle) { return nlohmann::json{{"handle", handle.to_hex()}}; }

std::optional<std::string> document_open_guard(const Session& session) { return require_document(session); }

// The rows keep this order; a command's row is added here, at its place,
// once the command exists:
//   line, pline, circle, arc, rectang, polygon, ellipse, point,
//   point.multiple, xline, ray, spline, donut, solid, text, mtext;
// then the raster image rows imageattach and image.
CommandList commands() {
    CommandList rows;
    // 1. line
    rows.push_back(draw_row("line", "Line", {"Draw", "Line"}, {"l"}, "{points: [[x,y],...], closed?: bool}",
                            &make_line_command, &line_run));
    // 2. pline
    rows.push_back(draw_row("pline", "Polyline", {"Draw", "Polyline"}, {"pl"},
                            "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width?}",
                            &make_pline_command, &pline_run));
    // 3. circle
    rows.push_back(draw_row("circle", "Circle", {"Draw", "Circle", "Center, Radius"}, {"c"},
                            "{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}", &make_circle_command,
                            &circle_run));
    // 4. arc
    // 5. rectang
    // 6. polygon
    // 7. ellipse
    rows.push_back(draw_row("ellipse", "Ellipse", {"Draw", "Ellipse", "Center"}, {"el"},
                            "{center, major: [dx,dy], ratio, start?, end? (degrees)} | {isocircle: {center, radius | "
                            "diameter, plane?}}",
                            &make_ellipse_command, &ellipse_run));
    // 8. point
    // 9. point.multiple
    // 10. xline
    // 11. ray
    // 12. spline
    // 13. donut
    // 14. solid
    // 15. text
    rows.push_back(draw_row("text", "Single Line Text", {"Draw", "Text", "Single Line Text"}, {"dt", "dtext"},
                            "{at, text, height?, rotation? (degrees), justify?: L|C|R|M|TL|TC|TR|ML|MC|MR|BL|BC|BR}",
                            &make_text_command, &text_run));
    // 16. mtext
    // Raster images, after the sixteen: JSON runs only.
    rows.push_back(draw_row("imageattach", "Raster Image Reference...", {}, {"iat"},
                            "{path: PNG/JPEG/BMP/TIFF file (saved as given; a relative path is relative to this "
                            "drawing's folder), data?: base64 file contents (instead of reading `path`), at?: [x,y] "
                            "lower-left corner (default 0,0), scale?: number (default 1: the image is one drawing unit "
                            "wide), width?: width in drawing units (instead of `scale`), rotation? (degrees), name? "
                            "(default: the file name)} → {name, handle, path, pixels: [w, h], size: [w, h]}",
                            nullptr, &cmd::draw::image_attach_run));
    CommandSpec image_list = draw_row("image", "Raster Images", {}, {"im"},
                                      "{} → {images: [{name, path, foundAt, status: Loaded|Not Found|Not loaded, "
                                      "references, pixels?: [w, h]}]}",
                                      nullptr, &cmd::draw::image_list_run);
    image_list.records_undo = false;
    rows.push_back(std::move(image_list));
    return rows;
}

}  // namespace plandrix::engine::draw
