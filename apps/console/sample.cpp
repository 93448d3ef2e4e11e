#include <fmt/format.h>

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

}  // namespace

RunResult write_output(engine::Session& session, const std::string& path, Output& out) {
    const std::string ext = lower_extension(path);
    if (ext == "dxf" || ext.empty() || ext == "dwg" || ext == "dwt") {
        // Drawing files go through the engine's save, which writes beside the
        // target and renames, and answers DWG with its own clear error.
        auto saved = session.run_command_json("saveas", nlohmann::json{{"path", path}});
        if (!saved) return std::unexpected(CliError::command(saved.error()));
        (void)out;
        return {};
    }
    if (ext == "svg" || ext == "png" || ext == "pdf")
        return std::unexpected(CliError{fmt::format("{}: {} images are not written by this build yet", path, ext)});
    return std::unexpected(CliError{fmt::format("unsupported file type `{}`", ext)});
}

std::expected<doc::Document, CliError> sample_document(SampleName name) {
    (void)name;
    return std::unexpected(CliError{"the sample drawings are not part of this build yet"});
}

RunResult run_sample(const SampleArgs& args, Output& out) {
    auto drawing = sample_document(args.name);
    if (!drawing) return std::unexpected(drawing.error());
    engine::Session session;
    session.open_document(std::move(*drawing), args.name == SampleName::Bracket ? "Bracket" : "Floor plan", std::nullopt);
    if (auto written = write_output(session, args.output, out); !written) return written;
    std::error_code ec;
    const auto size = std::filesystem::file_size(args.output, ec);
    out.note(fmt::format("wrote {} ({} bytes)", args.output, ec ? 0 : size));
    return {};
}

}  // namespace plandrix::console
