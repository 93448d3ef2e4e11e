#include "engine/cmd/file/census.hpp"

#include <filesystem>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "doc/raw_sections.hpp"
#include "doc/text.hpp"
#include "engine/cmd/file/commands.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::file {
namespace {

bool is_solid_type(std::string_view type) {
    return doc::text::iequals(type, "BODY") || doc::text::iequals(type, "REGION") || doc::text::iequals(type, "3DSOLID");
}

bool keeps_data_store(dxf::DxfVersion v) { return v == dxf::DxfVersion::AC1027 || v == dxf::DxfVersion::AC1032; }

// Calls `visit` with every unmodelled entity of model space, of each layout's
// paper space and of each block definition that `block_counts` accepts.
template <class BlockFilter, class Visit>
void for_each_unknown(const doc::Document& drawing, BlockFilter block_counts, Visit visit) {
    auto walk = [&](const doc::Store& store) {
        for (const doc::Entity& e : store.iter()) {
            if (const auto* u = doc::get_if<doc::Unknown>(&e.kind)) visit(e, *u);
        }
    };
    walk(drawing.model);
    for (const doc::DrawingLayout& layout : drawing.layouts) walk(layout.entities);
    for (const auto& [name, block] : drawing.blocks) {
        if (block != nullptr && block_counts(*block)) walk(block->entities);
    }
}

// The class a proxy record names by its group 91 (500 and up) among the
// captured class names.
bool proxy_class_known(const doc::dxf_raw::RawSections* raw, const std::vector<doc::RawTag>& tags) {
    if (raw == nullptr) return false;
    for (const doc::RawTag& t : tags) {
        if (t.code != 91) continue;
        std::uint64_t number = 0;
        const std::string_view v = doc::text::trim(t.value);
        if (v.empty()) return false;
        for (char c : v) {
            if (c < '0' || c > '9' || number > 1000000000) return false;
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return number >= 500 && number - 500 < raw->class_names.size();
    }
    return false;
}

// The drawing's own release; AC1032 when missing, not text or unknown.
dxf::DxfVersion drawing_version(const doc::Document& drawing) {
    const doc::HeaderValue* v = drawing.header.get("ACADVER");
    const auto* text = v != nullptr ? std::get_if<doc::HeaderValue::Text>(&v->value) : nullptr;
    const dxf::DxfVersion version = text != nullptr ? dxf::version_from_acadver(text->value) : dxf::DxfVersion::Unknown;
    return version == dxf::DxfVersion::Unknown ? dxf::DxfVersion::AC1032 : version;
}

void set_not_saved(Session& session, nlohmann::json& result, const LossCensus& census, std::string line) {
    session.history(std::move(line));
    if (result.is_object()) result["notSaved"] = census.to_json();
}

}  // namespace

void LossCensus::add(std::string_view name, std::uint64_t n) {
    auto it = counts_.find(name);
    if (it == counts_.end()) it = counts_.emplace(std::string(name), 0).first;
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - it->second;
    it->second += n < room ? n : room;
}

std::string LossCensus::list() const {
    std::string out;
    for (const auto& [name, count] : counts_) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{} {}", count, name);
    }
    return out;
}

nlohmann::json LossCensus::to_json() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, count] : counts_) out[name] = count;
    return out;
}

LossCensus dwg_loss_census(const doc::Document& drawing, dxf::DxfVersion version) {
    LossCensus census;
    const doc::dxf_raw::RawSections* raw = drawing.raw_sections.get();
    const bool data_store = keeps_data_store(version);
    // Built once, searched per solid.
    const std::set<std::uint64_t> asm_data =
        raw != nullptr && data_store ? doc::dxf_raw::asm_data_handles(raw->acds_data) : std::set<std::uint64_t>{};
    const std::set<std::uint64_t> none;
    for_each_unknown(drawing, [](const doc::Block&) { return true; }, [&](const doc::Entity& e, const doc::Unknown& u) {
        const std::string_view type = u.dxf_type;
        if (is_solid_type(type)) {
            const bool kept = data_store ? asm_data.contains(e.handle.value)
                                         : doc::dxf_raw::has_inline_modeler_geometry(u, e.handle, none);
            if (!kept) census.add(type);
        } else if (type == "OLE2FRAME") {
        } else if (doc::text::iequals(type, "ACAD_PROXY_ENTITY")) {
            if (!(data_store && proxy_class_known(raw, u.tags))) census.add(type);
        } else {
            census.add(type);
        }
    });
    if (raw != nullptr) {
        for (const doc::dxf_raw::RawRecord& object : raw->objects) {
            if (!doc::text::iequals(object.record_type, "ACAD_PROXY_OBJECT")) continue;
            if (!(data_store && proxy_class_known(raw, object.tags))) census.add("ACAD_PROXY_OBJECT");
        }
    }
    return census;
}

LossCensus dxf_loss_census(const doc::Document& drawing) {
    LossCensus census;
    const doc::dxf_raw::RawSections* raw = drawing.raw_sections.get();
    const std::set<std::uint64_t> asm_data =
        raw != nullptr ? doc::dxf_raw::asm_data_handles(raw->acds_data) : std::set<std::uint64_t>{};
    const auto ordinary = [](const doc::Block& b) {
        return !b.xref_path.has_value() && b.name.find('|') == std::string::npos;
    };
    for_each_unknown(drawing, ordinary, [&](const doc::Entity& e, const doc::Unknown& u) {
        if (is_solid_type(u.dxf_type) && !asm_data.contains(e.handle.value)) census.add(doc::text::ascii_upper(u.dxf_type));
    });
    return census;
}

namespace {

LossCensus census_for_path(const doc::Document& drawing, std::string_view path) {
    const std::string ext = extension_of(path);
    dxf::DxfVersion version = drawing_version(drawing);
    if (ext != "dxf" && version == dxf::DxfVersion::AC1015) version = dxf::DxfVersion::AC1018;
    if (ext == "dxf") return keeps_data_store(version) ? dxf_loss_census(drawing) : LossCensus{};
    if (ext == "dwg" || ext == "dwt") return dwg_loss_census(drawing, version);
    return {};
}

}  // namespace

LossCensus loss_census_for_path(const Session& session, std::string_view path) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return {};
    return census_for_path(*entry->model, path);
}

std::optional<std::string> dwg_loss_message(const LossCensus& census) {
    if (census.empty()) return std::nullopt;
    return "Not saved in the DWG file (its writer can't write these object types yet; DXF keeps them, solids only "
           "when saved as 2010 or earlier): " +
           census.list();
}

void report_dwg_losses(Session& session, nlohmann::json& result, const LossCensus& census) {
    if (auto message = dwg_loss_message(census)) set_not_saved(session, result, census, std::move(*message));
}

namespace {

void report_dxf_losses_of(Session& session, nlohmann::json& result, const doc::Document& drawing) {
    const LossCensus census = dxf_loss_census(drawing);
    if (census.empty()) return;
    set_not_saved(session, result, census,
                  "Not saved in the DXF file (2013 and later keep ACIS geometry in a data store these entities have "
                  "no record in; save as 2010 or earlier to keep them): " +
                      census.list());
}

}  // namespace

void report_dxf_losses(Session& session, nlohmann::json& result) {
    if (const DocumentEntry* entry = session.current_document()) report_dxf_losses_of(session, result, *entry->model);
}

void report_losses_for_path(Session& session, nlohmann::json& result, const doc::Document& drawing,
                            std::string_view path) {
    if (extension_of(path) != "dxf") {
        report_dwg_losses(session, result, census_for_path(drawing, path));
        return;
    }
    if (!keeps_data_store(drawing_version(drawing))) return;
    report_dxf_losses_of(session, result, drawing);
}

void report_losses_for_path(Session& session, nlohmann::json& result, std::string_view path) {
    if (const DocumentEntry* entry = session.current_document()) {
        // A copy of the shared pointer: the report may not outlive a change.
        const doc::Shared<doc::Document> drawing = entry->model;
        report_losses_for_path(session, result, *drawing, path);
    }
}

}  // namespace plandrix::engine::cmd::file
