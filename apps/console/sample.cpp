#include <fmt/format.h>

#include "engine/cmd/file/atomic.hpp"
#include "engine/sample_drawing.hpp"
#include "io/save.hpp"

#include "runners.hpp"

namespace plandrix::console {

namespace {

std::string lower_extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// The bytes of the file the extension names: DXF text for dxf or none, DWG
// (through the DWG bridge) for dwg and dwt.
std::expected<std::string, CliError> export_by_extension(const doc::Document& drawing, const std::string& path) {
    const std::string ext = lower_extension(path);
    if (ext == "dxf" || ext.empty()) {
        auto bytes = io::dxf_bytes(drawing, {});
        if (!bytes) return std::unexpected(CliError{bytes.error().message()});
        return std::move(*bytes);
    }
    if (ext == "svg" || ext == "png" || ext == "pdf")
        return std::unexpected(CliError{fmt::format("{}: {} images are not written by this build yet", path, ext)});
    return std::unexpected(CliError{fmt::format("unsupported file type `{}`", ext)});
}

RunResult write_bytes(const doc::Document& drawing, const std::string& path, Output& out, std::size_t* written) {
    const std::string ext = lower_extension(path);
    if (ext == "dwg" || ext == "dwt") {
        // The DWG bridge converts and writes the file itself.
        if (auto saved = io::save_dwg(drawing, path, io::save_version(drawing, std::nullopt)); !saved)
            return std::unexpected(CliError{saved.error().message()});
        std::error_code ec;
        if (written != nullptr) *written = static_cast<std::size_t>(std::filesystem::file_size(path, ec));
        return {};
    }
    auto bytes = export_by_extension(drawing, path);
    if (!bytes) return std::unexpected(bytes.error());
    if (auto saved = engine::cmd::file::save_document_to_path(path, *bytes); !saved)
        return std::unexpected(CliError{fmt::format("{}: {}", path, saved.error().message())});
    (void)out;
    if (written != nullptr) *written = bytes->size();
    return {};
}

}  // namespace

RunResult write_output(engine::Session& session, const std::string& path, Output& out) {
    const engine::DocumentEntry* current = session.current_document();
    if (current == nullptr) return std::unexpected(CliError::command(engine::CommandError::no_document()));
    return write_bytes(*current->model, path, out, nullptr);
}

std::expected<doc::Document, CliError> sample_document(SampleName name) {
    if (name == SampleName::Floorplan) return build_floorplan_drawing();
    return engine::build_sample_drawing();
}

RunResult run_sample(const SampleArgs& args, Output& out) {
    auto drawing = sample_document(args.name);
    if (!drawing) return std::unexpected(drawing.error());
    std::size_t size = 0;
    if (auto written = write_bytes(*drawing, args.output, out, &size); !written) return written;
    out.note(fmt::format("wrote {} ({} bytes)", args.output, size));
    return {};
}

}  // namespace plandrix::console
