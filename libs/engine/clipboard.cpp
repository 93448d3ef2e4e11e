#include "engine/clipboard.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "doc/text.hpp"
#include "doc/transform.hpp"
#include "engine/cmd/exchange/merge_tables.hpp"
#include "engine/file_hooks.hpp"
#include "engine/registry.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

using doc::Document;
using doc::Entity;

std::string upper(std::string_view s) { return doc::text::ascii_upper(s); }

// The visit of nested blocks stops after this many objects.
constexpr std::size_t kMaxWalkedObjects = 5000000;

// The names the objects use, in ASCII upper case.
struct UsedNames {
    std::set<std::string> layers;
    std::set<std::string> linetypes;
    std::set<std::string> text_styles;
    std::set<std::string> dim_styles;
    std::set<std::string> mleader_styles;
    std::set<std::string> table_styles;
    // As the objects spell them.
    std::vector<std::string> blocks;
    std::set<std::string> blocks_seen;

    void block(const std::string& name) {
        if (blocks_seen.insert(upper(name)).second) blocks.push_back(name);
    }
    void note(const Entity& e) {
        layers.insert(upper(e.common.layer));
        linetypes.insert(upper(e.common.linetype));
        // Kind by kind rather than one generic visit, so that a kind whose
        // record changes shape fails to compile here instead of being skipped.
        const doc::EntityKind& k = e.kind;
        if (const auto* t = doc::get_if<doc::Text>(&k)) text_styles.insert(upper(t->style));
        if (const auto* t = doc::get_if<doc::MText>(&k)) text_styles.insert(upper(t->style));
        if (const auto* i = doc::get_if<doc::Insert>(&k)) block(i->block);
        if (const auto* d = doc::get_if<doc::Dimension>(&k)) {
            dim_styles.insert(upper(d->style));
            if (d->block) block(*d->block);
        }
        if (const auto* l = doc::get_if<doc::Leader>(&k)) dim_styles.insert(upper(l->style));
        if (const auto* t = doc::get_if<doc::Tolerance>(&k)) dim_styles.insert(upper(t->style));
        if (const auto* m = doc::get_if<doc::MLeader>(&k)) mleader_styles.insert(upper(m->style));
        if (const auto* t = doc::get_if<doc::Table>(&k)) table_styles.insert(upper(t->style));
    }
};

template <class T>
void keep_used(std::vector<T>& into, const std::vector<T>& from, const std::set<std::string>& used) {
    for (const T& entry : from) {
        if (used.contains(upper(entry.name))) into.push_back(entry);
    }
}

bool is_anonymous(const doc::Block& block) { return block.anonymous || (!block.name.empty() && block.name[0] == '*'); }

bool is_space_block(std::string_view name) {
    const std::string u = upper(name);
    return u.starts_with("*MODEL_SPACE") || u.starts_with("*PAPER_SPACE");
}

std::expected<doc::Handle, CommandError> next_handle(Document& target) {
    if (target.handle_seed == Document::kExhaustedSeed) {
        return std::unexpected(CommandError::plain("the drawing has no free handles left"));
    }
    return doc::Handle{target.handle_seed++};
}

// Adds a ready object to a space of the target, creating its layer.
std::expected<doc::Handle, CommandError> place(Document& target, const doc::Space& space, Entity entity) {
    doc::Store* store = target.store(space);
    if (store == nullptr) return std::unexpected(CommandError::plain("the drawing has no such space"));
    target.ensure_layer(entity.common.layer);
    const doc::Handle h = entity.handle;
    store->insert(std::move(entity));
    return h;
}

// Pastes work on a copy of the drawing (entities stay shared), so a failure
// half way leaves the drawing untouched; the clipboard's definitions come in
// first.
std::expected<BlockRenames, CommandError> import_clipboard_definitions(Document& target, const Clipboard& clipboard) {
    if (!clipboard.definitions) return BlockRenames{};
    return import_definitions(target, *clipboard.definitions);
}

}  // namespace

Document clipboard_definitions(const Document& source, const std::vector<Entity>& objects) {
    UsedNames used;
    for (const Entity& e : objects) used.note(e);
    std::size_t walked = 0;
    for (std::size_t i = 0; i < used.blocks.size() && walked < kMaxWalkedObjects; ++i) {
        const doc::Shared<doc::Block> block = source.find_block(used.blocks[i]);
        if (block == nullptr) continue;
        for (const Entity& e : block->entities.iter()) {
            if (++walked > kMaxWalkedObjects) break;
            used.note(e);
        }
    }
    for (const doc::Layer& layer : source.layers) {
        if (used.layers.contains(upper(layer.name))) used.linetypes.insert(upper(layer.linetype));
    }
    for (const doc::Linetype& lt : source.linetypes) {
        if (!used.linetypes.contains(upper(lt.name))) continue;
        for (const auto& element : lt.pattern) {
            if (element.style) used.text_styles.insert(upper(*element.style));
        }
    }
    for (const doc::DimStyle& s : source.dim_styles) {
        if (used.dim_styles.contains(upper(s.name))) used.text_styles.insert(upper(s.text_style));
    }
    for (const doc::MLeaderStyle& s : source.mleader_styles) {
        if (used.mleader_styles.contains(upper(s.name))) used.text_styles.insert(upper(s.text_style));
    }

    Document defs;
    defs.header = source.header;
    defs.layers.clear();
    defs.linetypes.clear();
    defs.text_styles.clear();
    defs.dim_styles.clear();
    defs.mleader_styles.clear();
    defs.table_styles.clear();
    defs.blocks.clear();
    keep_used(defs.layers, source.layers, used.layers);
    keep_used(defs.linetypes, source.linetypes, used.linetypes);
    keep_used(defs.text_styles, source.text_styles, used.text_styles);
    keep_used(defs.dim_styles, source.dim_styles, used.dim_styles);
    keep_used(defs.mleader_styles, source.mleader_styles, used.mleader_styles);
    keep_used(defs.table_styles, source.table_styles, used.table_styles);
    for (const std::string& name : used.blocks) {
        if (doc::Shared<doc::Block> block = source.find_block(name)) defs.blocks[block->name] = block;
    }
    return defs;
}

BlockRenames import_block_names(const Document& target, const Document& source) {
    std::set<std::string> in_use;
    for (const auto& [name, block] : target.blocks) in_use.insert(upper(name));
    std::map<std::string, std::uint64_t> counters;
    BlockRenames renames;
    for (const auto& [name, block] : source.blocks) {
        if (block == nullptr || is_space_block(name)) continue;
        if (!in_use.contains(upper(name))) {
            renames[name] = name;
            in_use.insert(upper(name));
            continue;
        }
        if (!is_anonymous(*block)) continue;
        const std::size_t digit = name.find_first_of("0123456789");
        const std::string prefix = name.substr(0, digit);
        std::uint64_t& counter = counters.try_emplace(upper(prefix), 1).first->second;
        for (; counter <= 1000000; ++counter) {
            const std::string candidate = prefix + std::to_string(counter);
            if (!in_use.contains(upper(candidate))) {
                renames[name] = candidate;
                in_use.insert(upper(candidate));
                ++counter;
                break;
            }
        }
    }
    return renames;
}

std::expected<Entity, CommandError> copy_entity_into(Document& target, const Entity& entity,
                                                     const BlockRenames& renames) {
    Entity copy = entity;
    auto handle = next_handle(target);
    if (!handle) return std::unexpected(std::move(handle.error()));
    copy.handle = *handle;
    auto renamed = [&](std::string& name) {
        if (const auto it = renames.find(name); it != renames.end()) name = it->second;
    };
    if (auto* insert = doc::get_if<doc::Insert>(&copy.kind)) renamed(insert->block);
    if (auto* dim = doc::get_if<doc::Dimension>(&copy.kind)) {
        // The handles the associations name belong to the source.
        dim->assoc.clear();
        if (dim->block) renamed(*dim->block);
    }
    return copy;
}

std::expected<BlockRenames, CommandError> import_definitions(Document& target, const Document& definitions) {
    cmd::exchange::merge_missing(target.layers, definitions.layers);
    cmd::exchange::merge_missing(target.linetypes, definitions.linetypes);
    cmd::exchange::merge_missing(target.text_styles, definitions.text_styles);
    cmd::exchange::merge_missing(target.dim_styles, definitions.dim_styles);
    cmd::exchange::merge_missing(target.mleader_styles, definitions.mleader_styles);
    cmd::exchange::merge_missing(target.table_styles, definitions.table_styles);
    BlockRenames renames = import_block_names(target, definitions);
    for (const auto& [from, to] : renames) {
        const auto found = definitions.blocks.find(from);
        if (found == definitions.blocks.end() || found->second == nullptr) continue;
        doc::Block block = *found->second;
        block.name = to;
        block.entities = doc::Store();
        for (const Entity& e : found->second->entities.iter()) {
            auto ready = copy_entity_into(target, e, renames);
            if (!ready) return std::unexpected(std::move(ready.error()));
            target.ensure_layer(ready->common.layer);
            block.entities.insert(std::move(*ready));
        }
        target.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    }
    return renames;
}

std::optional<std::string> guard_paste(const Session& session) {
    if (session.current_document() == nullptr) return "no drawing open";
    if (session.clipboard.objects.empty()) return "the clipboard is empty";
    return std::nullopt;
}

std::optional<std::string> guard_paste_original(const Session& session) {
    if (auto why = guard_paste(session)) return why;
    if (session.clipboard.source == ClipboardSource::Drawing &&
        session.clipboard.source_document == session.current_document()->identity) {
        return "the clipboard holds objects from this drawing; Paste to Original Coordinates pastes into another "
               "drawing";
    }
    return std::nullopt;
}

// --- The session's clipboard --------------------------------------------------

std::uint64_t Session::set_clipboard(std::vector<Entity> objects, doc::Vec2 base, doc::Shared<Document> definitions,
                                     ClipboardSource source, std::uint64_t source_document) {
    const std::uint64_t serial = clipboard.source == ClipboardSource::Empty ? 1 : clipboard.serial + 1;
    clipboard = Clipboard{std::move(objects), base, source, source_document, std::move(definitions), serial};
    return serial;
}

std::expected<void, CommandError> Session::copy_objects(std::vector<Entity> objects, doc::Vec2 base) {
    const DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    auto defs = doc::make_shared_record<Document>(clipboard_definitions(*entry->model, objects));
    set_clipboard(std::move(objects), base, std::move(defs), ClipboardSource::Drawing, entry->identity);
    return {};
}

std::expected<std::vector<doc::Handle>, CommandError> Session::paste_clipboard(const geom::Affine2& transform) {
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    const doc::Space space = target_space();
    Document target = *entry->model;
    auto imported = import_clipboard_definitions(target, clipboard);
    if (!imported) return std::unexpected(std::move(imported.error()));
    const BlockRenames renames = std::move(*imported);
    std::vector<doc::Handle> pasted;
    pasted.reserve(clipboard.objects.size());
    for (const Entity& object : clipboard.objects) {
        auto ready = copy_entity_into(target, object, renames);
        if (!ready) return std::unexpected(std::move(ready.error()));
        doc::transform(ready->kind, transform);
        auto placed = place(target, space, std::move(*ready));
        if (!placed) return std::unexpected(std::move(placed.error()));
        pasted.push_back(*placed);
    }
    entry->model = doc::make_shared_record<Document>(std::move(target));
    set_selection(pasted);
    return pasted;
}

std::expected<doc::Handle, CommandError> Session::paste_as_block(doc::Vec2 at) {
    if (clipboard.objects.empty()) return std::unexpected(CommandError::invalid_params("pasteblock", "the clipboard is empty"));
    DocumentEntry* entry = current_document();
    if (entry == nullptr) return std::unexpected(CommandError::no_document());
    Document target = *entry->model;
    auto imported = import_clipboard_definitions(target, clipboard);
    if (!imported) return std::unexpected(std::move(imported.error()));
    const BlockRenames renames = std::move(*imported);
    std::optional<std::string> name;
    for (std::uint64_t k = 0; k < 1000000 && !name; ++k) {
        const std::string candidate =
            fmt::format("A$C{:08X}", static_cast<std::uint32_t>((target.handle_seed + k) & 0xFFFFFFFFu));
        if (target.find_block(candidate) == nullptr) name = candidate;
    }
    if (!name) return std::unexpected(CommandError::invalid_params("pasteblock", "no free block name"));

    doc::Block block = doc::Block::named(*name);
    block.base = doc::Vec3{clipboard.base_point.x, clipboard.base_point.y, 0.0};
    for (const Entity& object : clipboard.objects) {
        auto ready = copy_entity_into(target, object, renames);
        if (!ready) return std::unexpected(std::move(ready.error()));
        target.ensure_layer(ready->common.layer);
        block.entities.insert(std::move(*ready));
    }
    target.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));

    doc::Insert reference;
    reference.block = *name;
    reference.insert = doc::Vec3{at.x, at.y, 0.0};
    auto placed = target.add_entity(target_space(), current_properties(), std::move(reference));
    if (!placed) return std::unexpected(CommandError::from_error(placed.error()));
    entry->model = doc::make_shared_record<Document>(std::move(target));
    set_selection({*placed});
    return *placed;
}

std::optional<std::string> Session::clipboard_text() const {
    if (clipboard.objects.empty() || clipboard.objects.size() > Clipboard::kMaxTextObjects) return std::nullopt;
    const std::optional<file_hooks::FileHooks> hooks = file_hooks::installed();
    if (!hooks || !hooks->save) return std::nullopt;
    Document drawing;
    drawing.header = doc::Header::imperial_defaults();
    BlockRenames renames;
    if (clipboard.definitions) {
        drawing.header = clipboard.definitions->header;
        auto imported = import_definitions(drawing, *clipboard.definitions);
        if (!imported) return std::nullopt;
        renames = std::move(*imported);
    }
    drawing.header.set("INSBASE", doc::HeaderValue::Point{doc::Vec3{clipboard.base_point.x, clipboard.base_point.y, 0.0}});
    for (const Entity& object : clipboard.objects) {
        auto ready = copy_entity_into(drawing, object, renames);
        if (!ready || !place(drawing, doc::Space::model(), std::move(*ready))) return std::nullopt;
    }
    auto bytes = hooks->save(drawing, "clipboard.dxf", file_hooks::SaveRequest{});
    if (!bytes) return std::nullopt;
    std::string text = std::move(*bytes);
    if (doc::text::to_valid_utf8(text) != text) return std::nullopt;
    return text;
}

bool Session::load_clipboard_text(std::string_view text) {
    if (text.size() > Clipboard::kMaxTextBytes) return false;
    auto line_at = [&](std::size_t& pos) {
        const std::size_t nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        return doc::text::trim(line);
    };
    std::size_t pos = 0;
    if (line_at(pos) != "0" || line_at(pos) != "SECTION") return false;
    const std::optional<file_hooks::FileHooks> hooks = file_hooks::installed();
    if (!hooks || !hooks->open) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    auto drawing = hooks->open(std::span<const std::uint8_t>(data, text.size()), "clipboard.dxf");
    if (!drawing) return false;
    const std::uint64_t count = drawing->model.len();
    if (count < 1 || count > Clipboard::kMaxTextObjects) return false;
    doc::Vec2 base{0.0, 0.0};
    if (const doc::HeaderValue* v = drawing->header.get("INSBASE")) {
        if (const auto* p = std::get_if<doc::HeaderValue::Point>(&v->value);
            p != nullptr && std::isfinite(p->value.x) && std::isfinite(p->value.y)) {
            base = doc::Vec2{p->value.x, p->value.y};
        }
    }
    std::vector<Entity> objects;
    objects.reserve(count);
    for (const Entity& e : drawing->model.iter()) objects.push_back(e);
    auto defs = doc::make_shared_record<Document>(clipboard_definitions(*drawing, objects));
    set_clipboard(std::move(objects), base, std::move(defs), ClipboardSource::External, 0);
    return true;
}

}  // namespace plandrix::engine
