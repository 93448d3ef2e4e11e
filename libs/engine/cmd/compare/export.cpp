#include "engine/cmd/compare/export.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "engine/cmd/compare/fingerprint.hpp"
#include "engine/cmd/exchange/merge_tables.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::compare {

namespace {

namespace fs = std::filesystem;

bool relative_path(const std::optional<std::string>& path) {
    return path && !doc::text::trim(*path).empty() && !fs::path(*path).is_absolute();
}

// Whether a block of the current drawing holds a path that the current
// folder would change.
bool needs_rebase(const doc::Block& block) {
    if (relative_path(block.xref_path)) return true;
    for (const doc::Entity& e : block.entities.iter()) {
        if (const auto* image = doc::get_if<doc::Image>(&e.kind); image != nullptr && relative_path(image->path))
            return true;
        if (const auto* table = doc::get_if<doc::Table>(&e.kind);
            table != nullptr && table->data_link && relative_path(table->data_link->path))
            return true;
    }
    return false;
}

// The prefix of an anonymous name: its leading run of "*" and ASCII letters.
std::string anonymous_prefix(const std::string& name) {
    std::size_t n = 0;
    while (n < name.size() && (name[n] == '*' || std::isalpha(static_cast<unsigned char>(name[n])) != 0)) ++n;
    return name.substr(0, n);
}

}  // namespace

std::string add_group(doc::Document& drawing, const std::string& requested, const std::vector<OverlayEntity>& objects,
                      const BlockRenames& renames, const std::optional<std::string>& folder,
                      RecolourContext& context) {
    std::unordered_set<std::string> layers;
    for (const doc::Layer& l : drawing.layers) layers.insert(doc::text::ascii_upper(l.name));
    std::vector<doc::Handle> members;
    for (const OverlayEntity& object : objects) {
        const std::string& layer = object.entity->common.layer.str();
        if (layers.insert(doc::text::ascii_upper(layer)).second) {
            doc::Layer fresh;
            fresh.name = layer;
            drawing.layers.push_back(std::move(fresh));
        }
        doc::Entity copy = copy_entity(drawing, *object.entity, renames);
        rebase_entity_paths(copy.kind, folder);
        recolour_entity(drawing, copy, object.colour, context, 0);
        members.push_back(copy.handle);
        drawing.model.insert(std::move(copy));
    }
    const std::size_t k = drawing.groups.size();
    std::string name = requested;
    for (std::size_t n = 1; n <= k + 1; ++n) {
        const std::string candidate = n == 1 ? requested : fmt::format("{}_{}", requested, n);
        if (std::none_of(drawing.groups.begin(), drawing.groups.end(),
                         [&](const doc::ObjectGroup& g) { return doc::text::iequals(g.name, candidate); })) {
            name = candidate;
            break;
        }
    }
    if (!members.empty()) {
        doc::ObjectGroup group;
        group.name = name;
        group.selectable = true;
        group.members = std::move(members);
        drawing.groups.push_back(std::move(group));
    }
    return name;
}

ExportedDrawing build(const doc::Document& current, const Comparison& comparison, const ExportFolders& folders) {
    ExportedDrawing out;
    const doc::Document& other = *comparison.other_model;
    doc::Document base = current;

    if (folders.current) {
        std::vector<doc::Shared<doc::Block>> rebased;
        for (const auto& [name, block] : base.blocks) {
            if (!needs_rebase(*block)) continue;
            doc::Block copy = *block;
            rebase_block_paths(copy, folders.current);
            rebased.push_back(doc::make_shared_record<doc::Block>(std::move(copy)));
        }
        for (auto& block : rebased) base.insert_block(std::move(block));
    }

    base.model = doc::Store();
    for (doc::DrawingLayout& layout : base.layouts) layout.entities = doc::Store();
    base.groups.clear();
    base.constraints.clear();
    base.parametric.settings.bar_exceptions.clear();
    base.parametric.settings.dim_exceptions.clear();
    base.handle_seed = std::max(base.handle_seed, other.handle_seed);

    exchange::merge_missing_layers(base, other);
    exchange::merge_missing_linetypes(base, other);
    exchange::merge_missing_text_styles(base, other);
    exchange::merge_missing_dim_styles(base, other);
    exchange::merge_missing_mleader_styles(base, other);
    exchange::merge_missing_table_styles(base, other);
    exchange::merge_missing_mline_styles(base, other);

    const DiffResult result = diff(current, other, comparison.space);
    out.truncated = result.truncated;
    std::unordered_set<std::uint64_t> current_side, other_side;
    for (doc::Handle h : result.added) current_side.insert(h.value);
    for (doc::Handle h : result.removed) other_side.insert(h.value);
    for (const ChangedPair& pair : result.changed) {
        current_side.insert(pair.current.value);
        other_side.insert(pair.other.value);
    }

    std::vector<OverlayEntity> current_objects, other_objects;
    if (const doc::Store* store = space_store(current, comparison.space)) {
        for (auto& e : space_entities(*store, kRecordLimit)) {
            const doc::Color colour = current_side.contains(e->handle.value) ? doc::Color::true_color(kCurrentColour)
                                                                              : doc::Color::index(kCommonColourIndex);
            current_objects.push_back(OverlayEntity{std::move(e), colour});
        }
    }
    if (const doc::Store* store = space_store(other, comparison.space)) {
        for (auto& e : entities_in_set(*store, other_side))
            other_objects.push_back(OverlayEntity{std::move(e), doc::Color::true_color(kComparedColour)});
    }
    out.current_count = current_objects.size();
    out.compared_count = other_objects.size();

    // The blocks the other side needs that the base lacks or holds in
    // another form.
    FingerprintContext base_prints(FingerprintMode::Export, base);
    FingerprintContext other_prints(FingerprintMode::Export, other, folders.other);
    RecolourContext context;
    std::vector<doc::Shared<doc::Block>> to_copy;
    std::vector<std::string> stack;
    for (const OverlayEntity& o : other_objects)
        for (std::string& name : referenced_blocks(o.entity->kind)) stack.push_back(std::move(name));
    std::unordered_set<std::string> examined;
    const auto needs_copy = [&](const doc::Block& block) {
        if (block.anonymous || !base.find_block(block.name)) return true;
        const bool same = block_fingerprint(base_prints, block.name, 0) == block_fingerprint(other_prints, block.name, 0);
        return !(same && base_prints.visits < kBlockVisitLimit && other_prints.visits < kBlockVisitLimit);
    };
    while (!stack.empty()) {
        const std::string name = std::move(stack.back());
        stack.pop_back();
        const std::string key = doc::text::ascii_upper(name);
        if (examined.contains(key)) continue;
        const doc::Shared<doc::Block> block = other.find_block(name);
        if (examined.size() >= kExaminedBlockNames) {
            if (block && needs_copy(*block)) out.blocks_not_copied = true;
            continue;
        }
        examined.insert(key);
        if (!block || !needs_copy(*block)) continue;
        const std::uint64_t count = block->entities.len();
        const std::uint64_t total = context.entity_total > std::numeric_limits<std::uint64_t>::max() - count
                                        ? std::numeric_limits<std::uint64_t>::max()
                                        : context.entity_total + count;
        if (total > kBlockEntityBudget) {
            out.blocks_not_copied = true;
            continue;
        }
        context.entity_total = total;
        for (const doc::Entity& e : block->entities.iter())
            for (std::string& child : referenced_blocks(e.kind)) stack.push_back(std::move(child));
        to_copy.push_back(block);
    }

    // Names for the copies: a block the base lacks keeps its name; one it
    // has gets the first free numbered name.
    std::unordered_set<std::string> used;
    for (const auto& [name, block] : base.blocks) used.insert(doc::text::ascii_upper(name));
    BlockRenames renames;
    for (const auto& block : to_copy) {
        if (base.find_block(block->name)) continue;
        used.insert(doc::text::ascii_upper(block->name));
        renames[doc::text::ascii_upper(block->name)] = block->name;
    }
    std::map<std::pair<bool, std::string>, std::uint64_t> counters;
    for (const auto& block : to_copy) {
        if (!base.find_block(block->name)) continue;
        const bool anonymous = block->anonymous;
        const std::string prefix = anonymous ? anonymous_prefix(block->name) : block->name;
        const auto candidate = [&](std::uint64_t n) {
            if (anonymous) return fmt::format("{}{}", prefix, n);
            return n == 1 ? block->name : fmt::format("{}_{}", block->name, n);
        };
        const std::pair<bool, std::string> key{anonymous, doc::text::ascii_upper(prefix)};
        std::uint64_t n = counters.contains(key) ? counters[key] : 1;
        while (used.contains(doc::text::ascii_upper(candidate(n)))) ++n;
        counters[key] = n + 1;
        const std::string name = candidate(n);
        used.insert(doc::text::ascii_upper(name));
        renames[doc::text::ascii_upper(block->name)] = name;
    }

    for (const auto& block : to_copy) {
        doc::Block copy = *block;
        copy.name = renames.at(doc::text::ascii_upper(block->name));
        copy.entities = doc::Store();
        for (const doc::Entity& e : block->entities.iter()) copy.entities.insert(copy_entity(base, e, renames));
        rebase_block_paths(copy, folders.other);
        base.insert_block(doc::make_shared_record<doc::Block>(std::move(copy)));
    }
    // The recolouring sees the copied blocks as names already taken.
    context.block_names.reset();

    out.compared_group = add_group(base, "COMPARE_COMPARED", other_objects, renames, folders.other, context);
    out.current_group = add_group(base, "COMPARE_CURRENT", current_objects, {}, folders.current, context);
    out.blocks_keep_colours = context.blocks_kept;
    out.drawing = std::move(base);
    return out;
}

std::string name_stem(std::string_view name) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    const std::size_t cut = text.find_last_of('/');
    const std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
    if (last.empty() || last == "..") return std::string(name);
    const std::size_t dot = last.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
    if (stem.empty()) return std::string(name);
    return doc::text::to_valid_utf8(stem);
}

std::optional<std::string> drawing_folder(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    const fs::path p(*path);
    if (!p.has_filename() && !p.has_parent_path()) return std::nullopt;
    if (p == p.root_path()) return std::nullopt;
    fs::path parent = p.parent_path();
    if (parent.empty()) parent = ".";
    std::error_code ec;
    const fs::path full = fs::absolute(parent, ec);
    if (ec) return parent.string();
    fs::path normal = full.lexically_normal();
    // "/work/." normalises to "/work/": the folder is "/work".
    if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
    return normal.string();
}

std::expected<nlohmann::json, CommandError> export_comparison(Session& session, const nlohmann::json&) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const std::optional<std::string> current_folder = drawing_folder(entry->path);
    const Comparison* comparison = owned_comparison(session);
    if (comparison == nullptr)
        return std::unexpected(CommandError::invalid_params("compareexport", "no comparison: run COMPARE first"));
    const std::string title =
        fmt::format("compare_{} vs {}.dwg", name_stem(entry->title), name_stem(comparison->other));
    const ExportFolders folders{current_folder, drawing_folder(comparison->other_source_path)};
    ExportedDrawing built = build(*entry->model, *comparison, folders);

    const std::size_t index = session.open_document(std::move(built.drawing), title, std::nullopt);
    DocumentEntry& opened = session.documents[index];
    opened.saved_model = doc::make_shared_record<doc::Document>(*opened.model);

    std::vector<std::string> notes;
    if (built.truncated) notes.push_back(fmt::format("only the first {} objects of each drawing were compared", kRecordLimit));
    if (built.blocks_not_copied) notes.emplace_back("some blocks of the other drawing were too many or too large to copy");
    if (built.blocks_keep_colours) notes.emplace_back("some blocks keep their own colors");
    const std::string suffix = notes.empty() ? std::string() : fmt::format(" ({})", fmt::join(notes, "; "));
    return nlohmann::json{
        {"index", index},
        {"title", title},
        {"current", built.current_group},
        {"compared", built.compared_group},
        {"counts", {{"current", built.current_count}, {"compared", built.compared_count}}},
        {"truncated", !notes.empty()},
        {"message", fmt::format("The comparison was exported to the new drawing {}{}.", title, suffix)}};
}

}  // namespace plandrix::engine::cmd::compare
