#include "engine/result_check.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "doc/curves.hpp"
#include "doc/entity_json.hpp"
#include "doc/store.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

// The groups of a store by id, built once the order of the groups no longer
// matches the other store's.
class GroupFinder {
public:
    explicit GroupFinder(const doc::Store* store) : store_(store) {}

    // The group of `store_` with the id of `group`, which stands at position
    // `pos` of its own store; null when there is none. Most groups are the
    // very same shared group at the same position, which the pointers alone
    // tell without touching the group.
    const doc::EntityGroup* matching(std::size_t pos, const doc::Shared<doc::EntityGroup>& group) {
        if (store_ == nullptr) return nullptr;
        const auto& groups = store_->groups();
        if (pos < groups.size() && groups[pos] == group) return group.get();
        if (pos < groups.size() && groups[pos]->id == group->id) return groups[pos].get();
        if (by_id_.empty()) {
            for (const auto& g : groups) by_id_.emplace(g->id, g.get());
        }
        const auto it = by_id_.find(group->id);
        return it == by_id_.end() ? nullptr : it->second;
    }

private:
    const doc::Store* store_;
    std::unordered_map<doc::GroupId, const doc::EntityGroup*> by_id_;
};

// The first record of `now` that `before` does not hold as the same record
// and whose geometry is not finite.
std::optional<doc::Handle> first_non_finite_in(const doc::Document& doc, const doc::Store& now,
                                               const doc::Store* before) {
    // A chunk of groups still shared with the snapshot holds only records the
    // command did not touch; skipping those keeps the check proportional to
    // what changed, not to the size of the drawing.
    std::unordered_set<const doc::GroupChunk*> kept_chunks;
    if (before != nullptr)
        for (std::size_t c = 0; c < before->chunk_count(); ++c) kept_chunks.insert(before->chunk(c).get());
    GroupFinder finder(before);
    const auto& groups = now.groups();
    std::size_t end = 0;
    for (std::size_t c = 0; c < now.chunk_count(); ++c) {
        const doc::GroupChunk& chunk = *now.chunk(c);
        const std::size_t first = end;
        end += chunk.groups.size();
        if (kept_chunks.contains(&chunk)) continue;
        for (std::size_t i = first; i < end; ++i) {
            const doc::EntityGroup* old = finder.matching(i, groups[i]);
            if (old == groups[i].get()) continue;
            // Records that only moved within their group (a draw-order move
            // shifts the whole group) are found here, not one store lookup
            // each.
            std::unordered_set<const doc::Entity*> old_records;
            if (old != nullptr)
                for (const doc::Shared<doc::Entity>& r : old->entities) old_records.insert(r.get());
            for (std::size_t k = 0; k < groups[i]->entities.size(); ++k) {
                const doc::Shared<doc::Entity>& record = groups[i]->entities[k];
                if (old != nullptr && k < old->entities.size() && old->entities[k] == record) continue;
                if (old_records.contains(record.get())) continue;
                if (before != nullptr) {
                    const doc::Shared<doc::Entity>* kept = before->get(record->handle);
                    if (kept != nullptr && *kept == record) continue;
                }
                if (has_non_finite_values(doc, *record)) return record->handle;
            }
        }
    }
    return std::nullopt;
}

const doc::Store* layout_store(const doc::Document& d, std::size_t pos, const std::string& name) {
    if (pos < d.layouts.size() && d.layouts[pos].name == name) return &d.layouts[pos].entities;
    for (const doc::DrawingLayout& layout : d.layouts)
        if (layout.name == name) return &layout.entities;
    return nullptr;
}

}  // namespace

bool has_non_finite_geometry(const doc::Entity& entity) { return !doc::entity_all_finite(entity); }

bool has_non_finite_values(const doc::Document& doc, const doc::Entity& entity) {
    if (!doc::entity_all_finite(entity)) return true;
    // Finite numbers can still make a box that is not (a reference whose
    // scales multiply past the largest real).
    const doc::Extents box = doc.entity_extents(entity);
    if (box.is_empty()) return false;
    return !box.min.is_finite() || !box.max.is_finite();
}

std::optional<doc::Handle> first_non_finite_change(const doc::Document& snapshot, const doc::Document& current) {
    if (auto h = first_non_finite_in(current, current.model, &snapshot.model)) return h;
    for (std::size_t i = 0; i < current.layouts.size(); ++i) {
        const doc::DrawingLayout& layout = current.layouts[i];
        if (auto h = first_non_finite_in(current, layout.entities, layout_store(snapshot, i, layout.name))) return h;
    }
    for (const auto& [name, block] : current.blocks) {
        const auto old = snapshot.blocks.find(name);
        if (old != snapshot.blocks.end() && old->second == block) continue;
        const doc::Store* before = old != snapshot.blocks.end() ? &old->second->entities : nullptr;
        if (auto h = first_non_finite_in(current, block->entities, before)) return h;
    }
    return std::nullopt;
}

std::expected<void, CommandError> check_result_coordinates(Session& session, FindDocument find,
                                                           std::uint64_t identity,
                                                           const doc::Shared<doc::Document>& snapshot,
                                                           const std::vector<doc::Handle>& selection,
                                                           std::string_view command) {
    DocumentEntry* entry =
        find == FindDocument::ByIdentity ? session.document_by_identity(identity) : session.current_document();
    if (entry == nullptr || snapshot == nullptr || entry->model == snapshot || entry->model == nullptr) return {};
    const std::optional<doc::Handle> bad = first_non_finite_change(*snapshot, *entry->model);
    if (!bad) return {};
    entry->model = snapshot;
    entry->selection = selection;
    return std::unexpected(CommandError::invalid_params(
        std::string(command), "the result is too large: object " + bad->to_hex() +
                                  " would get infinite or undefined coordinates. Nothing was changed"));
}

std::vector<doc::Handle> handle_list_of(const doc::Entity& entity) { return {entity.handle}; }

CommandError option_input_error() { return CommandError::plain("Invalid option keyword."); }

CommandError distance_input_error() { return CommandError::plain("Requires numeric distance or second point."); }

void trim_extend_prompt(Session& session, bool extend) {
    session.message(extend ? "Select boundary edges ..." : "Select cutting edges ...");
    session.set_selection({});
}

nlohmann::json point_to_json(doc::Vec2 p) {
    auto coordinate = [](double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); };
    return nlohmann::json::array({coordinate(p.x), coordinate(p.y)});
}

std::string file_stem_of(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

}  // namespace plandrix::engine
