#include "io/payload/entity_updates.hpp"

#include <algorithm>

#include "doc/text.hpp"
#include "io/payload/annotation.hpp"

namespace plandrix::io::payload {

namespace {

// The record of one kind inside an entity being changed, or null. Written
// once here so that the boxed form of the larger kinds changes only this.
template <class T>
T* kind_for_update(doc::EntityKind& kind) {
    return doc::get_if<T>(&kind);
}

bool is_mleader_placeholder(const doc::EntityKind& kind) {
    const auto* u = std::get_if<doc::Unknown>(&kind);
    return u && (doc::text::iequals(u->dxf_type, "MULTILEADER") || doc::text::iequals(u->dxf_type, "MLEADER"));
}

}  // namespace

bool set_entity_xdata(doc::Store& store, doc::Handle h, std::vector<doc::RawTag> xdata) {
    return store.update(h, [&](doc::Entity& e) { e.common.xdata = std::move(xdata); });
}

bool set_table_style(doc::Store& store, doc::Handle h, std::optional<std::string> style, double text_height) {
    return store.update(h, [&](doc::Entity& e) {
        if (auto* t = kind_for_update<doc::Table>(e.kind)) {
            if (style) t->style = std::move(*style);
            t->text_height = text_height;
        }
    });
}

bool set_mleader(doc::Store& store, doc::Handle h, doc::MLeader mleader) {
    return store.update(h, [&](doc::Entity& e) {
        if (kind_for_update<doc::MLeader>(e.kind) || is_mleader_placeholder(e.kind)) e.kind = std::move(mleader);
    });
}

bool set_anno_scales(doc::Store& store, doc::Handle h, std::vector<doc::AnnoScale> scales) {
    return store.update(h, [&](doc::Entity& e) {
        if (is_annotative_kind(e.kind)) e.common.anno_scales = std::move(scales);
    });
}

bool set_insert_clip(doc::Store& store, doc::Handle h, const doc::ClipBoundary& clip) {
    return store.update(h, [&](doc::Entity& e) {
        if (auto* i = kind_for_update<doc::Insert>(e.kind)) i->clip = clip;
    });
}

void apply_sort_order(doc::Store& store, const SortTable& table) {
    struct Keyed {
        std::uint64_t key;
        std::size_t position;
        doc::Shared<doc::Entity> record;
    };
    std::vector<Keyed> order;
    order.reserve(store.len());
    std::size_t pos = 0;
    for (const auto& group : store.groups()) {
        for (const doc::Shared<doc::Entity>& rec : group->entities) {
            const std::uint64_t h = rec->handle.value;
            auto it = table.find(h);
            order.push_back({it == table.end() ? h : it->second, pos++, rec});
        }
    }
    // Position breaks ties, so a plain sort gives the stable order.
    std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        const bool az = a.key == 0, bz = b.key == 0;
        if (az != bz) return bz;
        if (a.key != b.key) return a.key < b.key;
        return a.position < b.position;
    });
    doc::Store sorted;
    for (Keyed& k : order) sorted.insert_record(std::move(k.record));
    store = std::move(sorted);
}

}  // namespace plandrix::io::payload
