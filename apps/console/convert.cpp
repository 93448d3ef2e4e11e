// The convert subcommand, the output writer that convert, run and sample
// share, and the framing of image outputs.

#include <filesystem>
#include <limits>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "doc/extents.hpp"
#include "doc/text.hpp"
#include "dxf/version.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "io/export_png.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

#include "runners.hpp"

namespace plandrix::console {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::string count_list(const std::map<std::string, std::uint64_t>& counts) {
    std::string out;
    for (const auto& [name, n] : counts) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{}: {}", name, n);
    }
    return out;
}

// The release a DWG of this drawing is written in: its own, never below
// AC1018.
dxf::DxfVersion dwg_release(const doc::Document& drawing) {
    const dxf::DxfVersion own = io::save_version(drawing, std::nullopt);
    return own == dxf::DxfVersion::AC1015 ? dxf::DxfVersion::AC1018 : own;
}

// Seam: the note listing the object types a DWG of `release` cannot hold
// comes with the engine's DWG loss census; until it lands, no note.
std::optional<std::string> dwg_unsaved_note(const doc::Document&, dxf::DxfVersion) { return std::nullopt; }

}  // namespace

std::vector<std::string> read_note_lines(const doc::Document& drawing, std::string_view input) {
    std::vector<std::string> lines;
    for (const std::string& note : drawing.warnings) lines.push_back(fmt::format("{}: {}", input, note));
    return lines;
}

std::optional<std::string> skipped_records_line(const doc::Document& drawing, std::string_view input) {
    std::uint64_t total = 0;
    for (const auto& [name, n] : drawing.left_out) total = saturating_add(total, n);
    if (total == 0) return std::nullopt;
    return fmt::format("{}: {} {} could not be read and are left out ({})", input, total,
                       total == 1 ? "record" : "records", count_list(drawing.left_out));
}

std::optional<std::string> undrawn_entities_note(const doc::Document& drawing, std::string_view input) {
    std::map<std::string, std::uint64_t> by_type;
    std::uint64_t total = 0;
    std::uint64_t ole = 0;
    for (const doc::Entity& entity : drawing.model.iter()) {
        const auto* unknown = doc::get_if<doc::Unknown>(&entity.kind);
        if (unknown == nullptr) continue;
        if (unknown->is_ole2frame() && doc::extents::ole_frame_corners(unknown->tags)) {
            ole = saturating_add(ole, 1);
            continue;
        }
        std::uint64_t& n = by_type[unknown->dxf_type];
        n = saturating_add(n, 1);
        total = saturating_add(total, 1);
    }
    std::vector<std::string> lines;
    if (total != 0)
        lines.push_back(fmt::format("{}: {} {} not drawn ({})", input, total, total == 1 ? "entity" : "entities",
                                    count_list(by_type)));
    if (ole != 0)
        lines.push_back(fmt::format("{}: {} OLE {} shown as the frame only (the OLE content is not drawn)", input, ole,
                                    ole == 1 ? "object" : "objects"));
    if (lines.empty()) return std::nullopt;
    return fmt::format("{}", fmt::join(lines, "\n"));
}

Framing framing_of(const FramingArgs& args) {
    if (args.window) return Framing{Framing::Mode::Window, *args.window};
    if (args.view == ViewChoice::Extents) return Framing{Framing::Mode::Extents, {}};
    if (args.view == ViewChoice::Current) return Framing{Framing::Mode::Current, {}};
    return Framing{};
}

std::optional<std::array<double, 4>> current_view_rectangle(const engine::Session& session) {
    const engine::DocumentEntry* current = session.current_document();
    if (current == nullptr) return std::nullopt;
    const engine::View& view = current->views.model;
    const double h = view.height;
    const double w = session.viewport_width * h / std::max(session.viewport_height, 1.0);
    const double cx = view.centre.x, cy = view.centre.y;
    const double x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
    return std::array{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

std::expected<std::optional<std::array<double, 4>>, NoModelView> frame_image(
    const engine::Session& session, const Framing& framing, const std::vector<ViewSnapshot>* snapshots) {
    switch (framing.mode) {
        case Framing::Mode::Window:
            return framing.window;
        case Framing::Mode::Extents:
            return std::nullopt;
        case Framing::Mode::Current:
            if (auto r = current_view_rectangle(session)) return r;
            return std::unexpected(NoModelView{});
        case Framing::Mode::Auto:
            break;
    }
    if (snapshots == nullptr) return std::nullopt;
    const engine::DocumentEntry* current = session.current_document();
    if (current == nullptr) return std::nullopt;
    for (const ViewSnapshot& snap : *snapshots) {
        if (snap.document != current->identity) continue;
        if (snap.view && *snap.view == current->views.model) return std::nullopt;
        return current_view_rectangle(session);
    }
    return std::nullopt;
}

std::expected<std::optional<std::filesystem::path>, std::string> write_output_file(const std::string& path,
                                                                                    std::string_view bytes) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (auto canonical = std::filesystem::canonical(target, ec); !ec) target = canonical;
    const std::optional<std::filesystem::path> created = engine::cmd::file::resolve_output_path(target);
    if (auto saved = engine::cmd::file::save_document_to_path(target, bytes); !saved)
        return std::unexpected(fmt::format("{}: {}", path, saved.error().message()));
    return created;
}

void report_created_folder(const std::optional<std::filesystem::path>& folder, Output& out) {
    if (folder) out.note(fmt::format("created the folder {}, which did not exist", folder->string()));
}

std::expected<std::string, CliError> export_by_extension(const doc::Document& drawing, const std::string& path,
                                                         const std::optional<std::array<double, 4>>& window) {
    const std::string ext = io::path_extension(path);
    if (ext == "dxf" || ext.empty()) {
        auto bytes = io::dxf_bytes(drawing, {});
        if (!bytes) return std::unexpected(CliError{bytes.error().message()});
        return std::move(*bytes);
    }
    if (io::is_export_image(ext)) {
        auto bytes = io::export_image(drawing, ext, window);
        if (!bytes) return std::unexpected(CliError{bytes.error().message()});
        return std::string(bytes->begin(), bytes->end());
    }
    return std::unexpected(CliError{fmt::format("unsupported file type `{}`", ext)});
}

RunResult write_drawing(const doc::Document& drawing, const std::string& path,
                        const std::optional<std::array<double, 4>>& window, Output& out) {
    const std::string ext = io::path_extension(path);
    if (ext == "dwg" || ext == "dwt") {
        // The DWG bridge converts and writes the file itself.
        const std::optional<std::filesystem::path> created =
            engine::cmd::file::resolve_output_path(std::filesystem::path(path));
        if (auto saved = io::save_dwg(drawing, path, dwg_release(drawing)); !saved)
            return std::unexpected(CliError{saved.error().message()});
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        report_created_folder(created, out);
        out.note(fmt::format("wrote {} ({} bytes)", path, ec ? 0 : size));
        // The note names what the drawing's own release cannot hold, without
        // the AC1018 floor of the file written.
        if (auto note = dwg_unsaved_note(drawing, io::save_version(drawing, std::nullopt))) out.note(*note);
        return {};
    }
    auto bytes = export_by_extension(drawing, path, window);
    if (!bytes) return std::unexpected(bytes.error());
    auto written = write_output_file(path, *bytes);
    if (!written) return std::unexpected(CliError{written.error()});
    report_created_folder(*written, out);
    out.note(fmt::format("wrote {} ({} bytes)", path, bytes->size()));
    return {};
}

RunResult write_output(engine::Session& session, const std::string& path,
                       const std::optional<std::array<double, 4>>& window, Output& out) {
    const engine::DocumentEntry* current = session.current_document();
    if (current == nullptr) return std::unexpected(CliError::command(engine::CommandError::no_document()));
    return write_drawing(*current->model, path, window, out);
}

RunResult run_convert(const ConvertArgs& args, Output& out) {
    const Framing framing = framing_of(args.framing);
    engine::Session session;
    if (auto opened = open_file(session, args.input); !opened) return opened;
    const doc::Document& drawing = *session.current_document()->model;
    for (const std::string& line : read_note_lines(drawing, args.input)) out.note(line);
    if (auto line = skipped_records_line(drawing, args.input)) out.note(*line);
    if (io::is_export_image(io::path_extension(args.output)))
        if (auto note = undrawn_entities_note(drawing, args.input)) out.note(*note);
    auto window = frame_image(session, framing, nullptr);
    if (!window) return std::unexpected(CliError{"--view current: the drawing has no model-space view"});
    return write_output(session, args.output, *window, out);
}

}  // namespace plandrix::console
