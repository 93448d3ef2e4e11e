#include "engine/cmd/exchange/exchange.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "doc/document.hpp"
#include "doc/handle.hpp"
#include "doc/text.hpp"
#include "doc/transform.hpp"
#include "engine/clipboard.hpp"
#include "engine/cmd/exchange/merge_tables.hpp"
#include "engine/cmd/file/atomic.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/cmd/file/read_file.hpp"
#include "engine/file_hooks.hpp"
#include "engine/json_params.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::exchange {
namespace {

constexpr std::string_view kName = "import";

CommandError invalid(std::string message) { return CommandError::invalid_params(std::string(kName), std::move(message)); }

// The last component of a file name, "/" and "\" both separating and a
// trailing separator ignored; empty for "..", a bare root or drive.
std::string display_name(std::string_view name) {
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
    const std::size_t cut = name.find_last_of("/\\");
    std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (last == ".." || (last.size() == 2 && last[1] == ':')) return {};
    return doc::text::to_valid_utf8(last);
}

std::expected<double, CommandError> scale_param(const nlohmann::json& params) {
    const auto it = params.find("scale");
    if (it == params.end()) return 1.0;
    const CommandError bad = invalid("`scale` must be a non-zero number");
    if (!it->is_number()) return std::unexpected(bad);
    const double s = it->get<double>();
    const double magnitude = std::fabs(s);
    if (!std::isfinite(s) || magnitude < 1e-9 || magnitude > 1e9) return std::unexpected(bad);
    return s;
}

struct Source {
    std::vector<std::uint8_t> bytes;
    std::string name;
};

std::expected<Source, CommandError> source_param(const nlohmann::json& params) {
    if (const auto path = params.find("path"); path != params.end() && path->is_string()) {
        const std::string p = path->get<std::string>();
        auto bytes = file::read_regular_file(p, file::kOpenLimit);
        if (!bytes) return std::unexpected(invalid(fmt::format("{}: {}", p, bytes.error())));
        return Source{std::move(*bytes), p};
    }
    if (const auto data = params.find("data"); data != params.end() && data->is_string()) {
        auto bytes = file::base64_decode(data->get<std::string>());
        if (!bytes) return std::unexpected(invalid("invalid base64"));
        const auto name = params.find("name");
        return Source{std::move(*bytes),
                      name != params.end() && name->is_string() ? name->get<std::string>() : "import.dxf"};
    }
    return std::unexpected(invalid("`path` or `data` (base64) is required"));
}

}  // namespace

std::expected<nlohmann::json, CommandError> import_drawing(Session& session, const nlohmann::json& params) {
    const std::optional<file_hooks::FileHooks> hooks = file_hooks::installed();
    if (!hooks || !hooks->open) return std::unexpected(invalid(std::string(file_hooks::kNotAvailable)));
    if (!params.is_object() || params.empty()) return std::unexpected(invalid("`path` or `data` (base64) is required"));

    doc::Vec2 at{0.0, 0.0};
    if (const auto it = params.find("at"); it != params.end()) {
        const std::optional<doc::Vec2> p = parse_point_value(*it);
        if (!p) return std::unexpected(invalid("`at` must be a point [x, y]"));
        at = *p;
    }
    const auto scale = scale_param(params);
    if (!scale) return std::unexpected(scale.error());
    auto source = source_param(params);
    if (!source) return std::unexpected(source.error());

    auto read = hooks->open(source->bytes, source->name);
    if (!read) return std::unexpected(invalid(std::move(read.error())));
    const doc::Document& other = *read;
    const std::string file_name = display_name(source->name);

    const bool placed = *scale != 1.0 || at.x != 0.0 || at.y != 0.0;
    const geom::Affine2 placement{*scale, 0.0, 0.0, *scale, at.x, at.y};

    DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Space space = session.target_space();

    // Everything happens on a copy (entities stay shared), which replaces the
    // model only when the whole import went through.
    doc::Document target = *entry->model;
    const std::uint64_t layers = merge_missing_layers(target, other);
    const std::uint64_t styles = merge_missing_linetypes(target, other) + merge_missing_text_styles(target, other) +
                                 merge_missing_dim_styles(target, other) + merge_missing_mleader_styles(target, other) +
                                 merge_missing_table_styles(target, other);
    // The tables are in; this brings the block definitions under the names
    // they take here.
    auto renames = import_definitions(target, other);
    if (!renames) return std::unexpected(std::move(renames.error()));

    doc::Store* store = target.store(space);
    if (store == nullptr) return std::unexpected(invalid(fmt::format("no such space {}", doc::space_text(space))));
    std::vector<doc::Handle> handles;
    handles.reserve(other.model.len());
    nlohmann::json handle_texts = nlohmann::json::array();
    for (const doc::Entity& object : other.model.iter()) {
        // Each copy takes the next handle of this drawing; running out fails
        // the import rather than giving two objects one handle.
        auto copy = copy_entity_into(target, object, *renames);
        if (!copy) return std::unexpected(std::move(copy.error()));
        if (placed) doc::transform(copy->kind, placement);
        target.ensure_layer(copy->common.layer);
        handles.push_back(copy->handle);
        handle_texts.push_back(copy->handle.to_hex());
        store->insert(std::move(*copy));
    }
    const std::size_t blocks = renames->size();
    entry->model = doc::make_shared_record<doc::Document>(std::move(target));
    session.set_selection(handles);

    return nlohmann::json{{"blocks", blocks},
                          {"handles", std::move(handle_texts)},
                          {"imported", handles.size()},
                          {"layers", layers},
                          {"message", fmt::format("{} objects imported from {}", handles.size(), file_name)},
                          {"styles", styles}};
}

}  // namespace plandrix::engine::cmd::exchange
