#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/exchange/exchange.hpp"
#include "engine/json_params.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/loss_census.hpp"
#include "engine/file_hooks.hpp"
#include "engine/plot_hooks.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::exchange {

namespace {

constexpr std::array<std::string_view, 5> kFormats{"dxf", "dwg", "svg", "png", "pdf"};

CommandError invalid(std::string message) { return CommandError::invalid_params("export", std::move(message)); }

// The text after the last "." of the path's file name, lowered; none for a
// name that only begins with a dot, for ".." and for a name without one.
std::optional<std::string> file_extension(std::string_view path) {
    const std::size_t cut = path.find_last_of('/');
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return std::nullopt;
    return doc::text::ascii_lower(name.substr(dot + 1));
}

// A drawing of release 2000 is written as DWG 2004.
std::optional<std::string> dwg_release(const doc::Document& drawing) {
    const std::string own = doc::text::ascii_upper(doc::text::trim(drawing.header.get_str("ACADVER", "")));
    if (own.size() < 3 || own.compare(0, 2, "AC") != 0) return std::nullopt;
    std::string_view digits(own);
    digits.remove_prefix(own[2] == '+' ? 3 : 2);
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    if (n <= 1017) return std::string("AC1018");
    return std::nullopt;
}

}  // namespace

void report_created_folder(Session& session, nlohmann::json& result, const std::optional<std::string>& folder) {
    if (!folder) return;
    session.history(fmt::format("Created the folder {}, which did not exist. Check the path if you did not mean to.",
                                *folder));
    if (result.is_object()) result["createdFolder"] = *folder;
}

std::expected<nlohmann::json, CommandError> export_drawing(Session& session, const nlohmann::json& params) {
    const auto files = file_hooks::installed();
    if (!files) return std::unexpected(invalid(std::string(file_hooks::kNotAvailable)));
    const std::optional<std::string> path = optional_text(str_param(params, "path"));
    std::optional<std::string> format;
    if (auto given = optional_text(str_param(params, "format"))) {
        std::string_view text = doc::text::trim(*given);
        while (!text.empty() && text.front() == '.') text.remove_prefix(1);
        format = doc::text::ascii_lower(text);
    } else if (path) {
        format = file_extension(*path);
    }
    if (!format || std::find(kFormats.begin(), kFormats.end(), *format) == kFormats.end())
        return std::unexpected(
            invalid("`format` must be dxf, dwg, svg, png or pdf (or give a `path` with one of those extensions)"));
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());

    const std::string target = "export." + *format;
    std::string bytes;
    if (*format == "dxf" || *format == "dwg") {
        file_hooks::SaveRequest request;
        if (*format == "dwg") request.version = dwg_release(*entry->model);
        auto encoded = files->save(*entry->model, target, request);
        if (!encoded) return std::unexpected(invalid(encoded.error()));
        bytes = std::move(*encoded);
    } else {
        const auto plots = plot_hooks::installed();
        if (!plots || !plots->export_file) return std::unexpected(invalid(std::string(file_hooks::kNotAvailable)));
        auto encoded = plots->export_file(*entry->model, target, std::nullopt);
        if (!encoded) return std::unexpected(invalid(encoded.error()));
        bytes.assign(encoded->begin(), encoded->end());
    }

    nlohmann::json result;
    std::optional<std::string> created;
    if (path) {
        created = file::resolved_path_text(*path);
        if (auto written = file::save_document_to_path(*path, bytes); !written)
            return std::unexpected(invalid(fmt::format("{}: {}", *path, written.error().message())));
        result = {{"path", *path},
                  {"format", *format},
                  {"bytes", bytes.size()},
                  {"message", fmt::format("Exported to {}", *path)}};
    } else {
        result = {{"data", file::base64_encode(bytes)}, {"format", *format}, {"bytes", bytes.size()}};
    }
    report_created_folder(session, result, created);
    file::report_losses_for_path(session, result, *entry->model, target);
    return result;
}

}  // namespace plandrix::engine::cmd::exchange
