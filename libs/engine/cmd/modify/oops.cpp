#include "engine/cmd/modify/oops.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "doc/text.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::cmd::modify {

namespace {

// The erase memory, keyed by the document's identity, which is unique in
// the process; it is not part of the drawing or of its undo history.
struct EraseMemory {
    std::mutex lock;
    std::map<std::uint64_t, std::vector<ErasedRecord>> by_document;
};

EraseMemory& memory() {
    static EraseMemory m;
    return m;
}

bool in_working_set(const doc::RefEditState& edit, doc::Handle h) {
    return std::ranges::any_of(edit.working_set, [&](const std::optional<doc::Handle>& w) { return w == h; });
}

doc::Store* store_named(doc::Document& document, const std::optional<std::string>& space) {
    return document.store(space ? doc::Space::paper(*space) : doc::Space::model());
}

}  // namespace

std::vector<ErasedRecord> last_erased(const Session& session) {
    const DocumentEntry* entry = session.current_document();
    if (entry == nullptr) return {};
    std::scoped_lock guard(memory().lock);
    const auto it = memory().by_document.find(entry->identity);
    return it == memory().by_document.end() ? std::vector<ErasedRecord>{} : it->second;
}

std::expected<std::size_t, CommandError> erase_entities(Session& session, const std::vector<doc::Handle>& handles) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    doc::Document& document = doc::make_mut(entry->model);
    struct Located {
        doc::Handle handle;
        std::optional<std::string> space;
        doc::Store::Neighbours around;
    };
    // Every neighbour is taken before anything goes.
    std::vector<Located> located;
    for (const doc::Handle h : handles) {
        const std::optional<doc::Space> space = document.space_of(h);
        if (!space) continue;
        std::optional<std::string> name;
        if (const std::string* layout = space->layout_name()) name = *layout;
        const doc::Store* store = store_named(document, name);
        const auto around = store == nullptr ? std::nullopt : store->neighbours(h);
        if (!around) continue;
        located.push_back({h, name, *around});
    }
    std::vector<ErasedRecord> removed;
    for (const Located& l : located) {
        doc::Store* store = store_named(document, l.space);
        auto gone = store == nullptr ? std::nullopt : store->remove(l.handle);
        if (!gone) continue;
        removed.push_back({l.around.before, l.around.after, l.space, std::move(*gone)});
    }
    if (!removed.empty()) {
        const bool keep = !document.refedit ||
                          (!document.refedit->working_set.empty() &&
                           std::ranges::all_of(removed, [&](const ErasedRecord& r) {
                               return in_working_set(*document.refedit, r.entity->handle);
                           }));
        if (keep) {
            std::scoped_lock guard(memory().lock);
            memory().by_document[entry->identity] = removed;
        }
    }
    return removed.size();
}

bool can_restore_erased(const doc::Document& document, const ErasedRecord& record) {
    const doc::Handle h = record.entity->handle;
    if (h.value >= document.handle_seed) return false;
    if (document.space_of(h)) return false;
    if (document.refedit && !in_working_set(*document.refedit, h)) return false;
    if (record.space && document.store(doc::Space::paper(*record.space)) == nullptr) return false;
    if (document.layer(record.entity->common.layer) == nullptr) return false;
    if (const auto* insert = doc::get_if<doc::Insert>(&record.entity->kind))
        return document.find_block(insert->block) != nullptr;
    return true;
}

std::size_t restore_erased(doc::Document& document, const std::vector<ErasedRecord>& records,
                           const std::vector<bool>& restorable) {
    std::map<doc::Handle, std::size_t> by_handle;
    for (std::size_t i = 0; i < records.size(); ++i) by_handle.emplace(records[i].entity->handle, i);
    std::map<std::size_t, std::size_t> successor;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].previous) continue;
        const auto it = by_handle.find(*records[i].previous);
        if (it != by_handle.end()) successor.emplace(it->second, i);
    }
    std::vector<bool> visited(records.size(), false);
    std::size_t count = 0;
    const auto place = [&](std::size_t i) {
        const ErasedRecord& r = records[i];
        if (!restorable[i]) return;
        doc::Store* store = store_named(document, r.space);
        if (store == nullptr) return;
        const doc::Handle h = r.entity->handle;
        store->insert_record(r.entity);
        ++count;
        std::optional<doc::Handle> back = r.previous;
        for (std::size_t step = 0; step <= records.size(); ++step) {
            if (!back) {
                store->send_to_back(h);
                return;
            }
            if (store->contains(*back)) {
                store->move_relative(h, *back, true);
                return;
            }
            const auto it = by_handle.find(*back);
            if (it == by_handle.end()) break;
            back = records[it->second].previous;
        }
        std::optional<doc::Handle> ahead = r.next;
        for (std::size_t step = 0; step <= records.size() && ahead; ++step) {
            if (store->contains(*ahead)) {
                store->move_relative(h, *ahead, false);
                return;
            }
            const auto it = by_handle.find(*ahead);
            if (it == by_handle.end()) return;
            ahead = records[it->second].next;
        }
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool head = !records[i].previous || !by_handle.contains(*records[i].previous);
        if (!head) continue;
        for (std::optional<std::size_t> at = i; at && !visited[*at];) {
            visited[*at] = true;
            place(*at);
            const auto next = successor.find(*at);
            at = next == successor.end() ? std::nullopt : std::optional{next->second};
        }
    }
    return count;
}

}  // namespace plandrix::engine::cmd::modify

namespace plandrix::engine::cmd::modify::oops {

std::expected<nlohmann::json, CommandError> run(Session& session, const nlohmann::json& /*params*/) {
    DocumentEntry* entry = session.current_document();
    if (entry == nullptr || entry->model == nullptr) return std::unexpected(CommandError::no_document());
    const std::vector<ErasedRecord> records = last_erased(session);
    const doc::Document& reader = *entry->model;
    // Objects now held by a block definition stay where they are, unless the
    // block is the one open in the Block Editor.
    std::set<doc::Handle> excluded;
    for (const auto& [name, block] : reader.blocks) {
        if (block == nullptr) continue;
        if (entry->block_editor && doc::text::iequals(name, entry->block_editor->block)) continue;
        for (const ErasedRecord& r : records) {
            if (block->entities.contains(r.entity->handle)) excluded.insert(r.entity->handle);
        }
    }
    std::vector<bool> flags;
    for (const ErasedRecord& r : records)
        flags.push_back(!excluded.contains(r.entity->handle) && can_restore_erased(reader, r));
    if (std::ranges::none_of(flags, [](bool f) { return f; })) return nlohmann::json{{"restored", 0}};
    const std::size_t n = restore_erased(doc::make_mut(entry->model), records, flags);
    return nlohmann::json{{"restored", n}};
}

}  // namespace plandrix::engine::cmd::modify::oops
