#include "io/dxf_raw/capture.hpp"

#include <algorithm>
#include <map>

#include "doc/text.hpp"
#include "io/dxf_raw/merge_parts.hpp"
#include "io/dxf_raw/walk.hpp"

namespace plandrix::io::dxf_raw {

namespace {

constexpr std::size_t kMaxKept = 1'000'000;
constexpr std::size_t kMaxAcdsGroups = 0x4000000;
constexpr std::size_t kMaxXdataGroups = 16'384;
constexpr int kMaxRepetitions = 64;
constexpr std::size_t kMaxWalk = 64;

// Extension-dictionary entries a save rebuilds by itself.
bool is_rebuilt_entry(std::string_view name) {
    const std::string key = name_key(name);
    return key == "ACDBCONTEXTDATAMANAGER" || key == "ACAD_DIMASSOC" || key == "ACAD_SORTENTS";
}

// Named-object-dictionary entries the model writes itself.
bool is_modelled_root_entry(std::string_view name) {
    static const std::unordered_set<std::string> modelled{
        "ACAD_GROUP",      "ACAD_LAYOUT",     "ACAD_SCALELIST",    "ACAD_MLINESTYLE",   "ACAD_TABLESTYLE",
        "ACAD_IMAGE_DICT", "ACAD_IMAGE_VARS", "ACAD_MLEADERSTYLE", "ACAD_PLOTSTYLENAME"};
    const std::string key = name_key(name);
    return key.starts_with("PLANDRIX") || modelled.contains(key);
}

std::vector<RawTag> converted(const GroupView& groups) {
    std::vector<RawTag> out;
    out.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) out.push_back(groups.tag(i));
    return out;
}


// Replaces an entity's extended data wherever it is stored, copying shared
// groups first; false when no space holds the handle.
bool set_xdata(doc::Store& store, doc::Handle h, const std::vector<RawTag>& xdata) {
    if (!store.contains(h)) return false;
    return store.update(h, [&](doc::Entity& e) { e.common.xdata = xdata; });
}

void apply_xdata(doc::Document& document, std::map<std::uint64_t, std::vector<RawTag>>& pending) {
    auto visit = [&](doc::Store& store, const doc::Store& view) {
        if (pending.empty()) return;
        std::vector<doc::Handle> hits;
        for (const doc::Entity& e : view.iter())
            if (pending.contains(e.handle.value)) hits.push_back(e.handle);
        for (const doc::Handle h : hits) {
            auto it = pending.find(h.value);
            if (it == pending.end()) continue;
            if (set_xdata(store, h, it->second)) pending.erase(it);
        }
    };
    visit(document.model, document.model);
    for (doc::DrawingLayout& layout : document.layouts) visit(layout.entities, layout.entities);
    for (auto& [name, block] : document.blocks) {
        if (pending.empty()) break;
        bool any = false;
        for (const doc::Entity& e : block->entities.iter())
            if (pending.contains(e.handle.value)) any = true;
        if (!any) continue;
        doc::Block& own = doc::make_mut(block);
        visit(own.entities, own.entities);
    }
}

}  // namespace

OwnerLists collect_owner_lists(const std::vector<SectionRecord>& objects, const std::vector<RecordHeader>& headers) {
    OwnerLists lists;
    for (std::size_t r = 0; r < objects.size(); ++r) {
        if (!headers[r].handle) continue;
        const GroupView& g = objects[r].groups;
        for (std::size_t i = 0; i < g.size(); ++i) {
            if (g.code(i) > 999) break;
            if (g.code(i) != 360) continue;
            auto& list = lists[normalize_handle_text(g.text(i))];
            if (std::find(list.begin(), list.end(), *headers[r].handle) == list.end())
                list.push_back(*headers[r].handle);
        }
    }
    return lists;
}

bool KeepRule::is_kept_extension_dictionary(std::size_t index) {
    if (auto it = memory.find(index); it != memory.end()) return it->second;
    bool answer = false;
    if (index < objects.size()) {
        const RecordHeader& h = headers[index];
        if (h.handle && h.owner && !contains_text(object_index, *h.owner)) {
            const auto x = xdictionaries.find(*h.owner);
            if (x != xdictionaries.end() && x->second == *h.handle)
                answer = contains_text(entities, *h.owner) || symbols.contains(*h.owner);
        }
    }
    memory.emplace(index, answer);
    return answer;
}

std::vector<bool> KeepRule::object_keep_flags(const std::vector<bool>& previous) {
    const std::size_t n = objects.size();
    std::vector<signed char> flags(n, -1);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < n; ++start) {
        if (flags[start] >= 0) continue;
        path.clear();
        std::size_t cur = start;
        bool result = false;
        for (;;) {
            if (cur < n && flags[cur] >= 0) {
                result = flags[cur] != 0;
                break;
            }
            if (std::find(path.begin(), path.end(), cur) != path.end() || path.size() >= kMaxWalk) break;
            path.push_back(cur);
            if (cur >= n) break;
            const RecordHeader& h = headers[cur];
            if (!h.handle) break;
            std::optional<std::string> owner;
            if (h.owner && *h.owner != "0") {
                owner = h.owner;
            } else if (auto lists = owner_lists.find(*h.handle); lists != owner_lists.end() && !lists->second.empty()) {
                for (const std::string& o : lists->second) {
                    const auto oi = find_text(object_index, o);
                    if (oi != object_index.end() && oi->second < previous.size() && previous[oi->second]) {
                        owner = o;
                        break;
                    }
                }
                if (!owner) owner = lists->second.front();
            }
            if (!owner) break;
            const auto self = find_text(object_index, *h.handle);
            if (self == object_index.end() || self->second != cur) break;
            if (root_handle && *owner == *root_handle) {
                const auto entry = std::find_if(root_entries.begin(), root_entries.end(),
                                                [&](const auto& e) { return e.second == *h.handle; });
                result = entry != root_entries.end() && !is_modelled_root_entry(entry->first);
                break;
            }
            if (const auto oi = find_text(object_index, *owner); oi != object_index.end()) {
                if (is_kept_extension_dictionary(oi->second)) {
                    bool rebuilt = false;
                    for (const auto& [name, handle] : dictionary_entries(objects[oi->second].groups))
                        if (handle == *h.handle) {
                            rebuilt = is_rebuilt_entry(name);
                            break;
                        }
                    if (rebuilt) break;
                }
                cur = oi->second;
                continue;
            }
            if (is_kept_extension_dictionary(cur)) {
                const auto entries = dictionary_entries(objects[cur].groups);
                result = std::any_of(entries.begin(), entries.end(),
                                     [](const auto& e) { return !is_rebuilt_entry(e.first); });
                break;
            }
            const auto e = find_text(entities, *owner);
            result = e != entities.end() && e->second;
            break;
        }
        for (const std::size_t p : path)
            if (p < n) flags[p] = result ? 1 : 0;
    }
    return std::vector<bool>(flags.begin(), flags.end());
}

RawExtras record_extras(std::string_view record_type, const GroupView& groups, bool entity_mode, bool unmodelled,
                        const KeptHandles& kept_handles) {
    RawExtras x;
    const RecordHeader h = read_record_header(groups);
    if (h.xdictionary)
        if (auto v = valid_handle(*h.xdictionary); v && kept_handles.contains(*v)) {
            x.has_xdictionary = true;
            x.xdictionary = *v;
        }
    for (const std::string& r : h.reactors)
        if (auto v = valid_handle(r); v && kept_handles.contains(*v)) x.reactors.push_back(*v);

    // Extended data, one application block at a time.
    std::size_t i = 0;
    while (i < groups.size() && groups.code(i) != 1001) ++i;
    while (i < groups.size()) {
        std::size_t end = i + 1;
        while (end < groups.size() && groups.code(end) != 1001) ++end;
        const std::string app = name_key(groups.text(i));
        const bool own = (app == "ACAD" && (record_type == "DIMSTYLE" || record_type == "DIMENSION")) ||
                         app == "PLANDRIX" || app == "ACADANNOTATIVE" || app == "ACCMTRANSPARENCY" ||
                         app == "ACAECLAYERSTANDARD";
        bool fits = !own && x.xdata.size() + (end - i) <= kMaxXdataGroups;
        int depth = 0;
        for (std::size_t j = i + 1; fits && j < end; ++j) {
            if (groups.code(j) < 1000) fits = false;
            else if (groups.code(j) == 1002) {
                const std::string t = groups.text(j);
                const std::string_view v = dxf::trim(t);
                if (v == "{") ++depth;
                else if (v == "}" && --depth < 0) fits = false;
            }
        }
        if (fits && depth == 0)
            for (std::size_t j = i; j < end; ++j) x.xdata.push_back(groups.tag(j));
        i = end;
    }

    if (unmodelled) return x;
    std::size_t from = groups.size(), to = groups.size();
    if (entity_mode) {
        for (std::size_t j = 0; j < groups.size() && groups.code(j) <= 999; ++j)
            if (groups.code(j) == 100 && dxf::trim(groups.text(j)) == "AcDbEntity") {
                from = j + 1;
                to = from;
                while (to < groups.size() && groups.code(to) != 100 && groups.code(to) <= 999) ++to;
                break;
            }
    } else if (record_type == "LAYER") {
        from = 0;
        to = 0;
        while (to < groups.size() && groups.code(to) <= 999) ++to;
    }
    std::optional<std::string> c420, c430;
    for (std::size_t j = from; j < to; ++j) {
        const std::int32_t code = groups.code(j);
        if (code == 420 && !c420) c420 = groups.text(j);
        else if (code == 430 && !c430) c430 = groups.text(j);
        else if (code == 284 || code == 347) x.extra_groups.push_back(groups.tag(j));
    }
    if (c420 && c430 && !dxf::trim(*c430).empty()) x.true_color = std::pair{*c420, *c430};
    return x;
}

void capture(const std::vector<dxf::Section>& sections, doc::Document& document) {
    auto section_records = [&](std::string_view name) {
        for (const dxf::Section& s : sections)
            if (s.name == name) return split_records(GroupView(s.groups));
        return std::vector<SectionRecord>{};
    };
    const std::vector<SectionRecord> classes = section_records("CLASSES");
    const std::vector<SectionRecord> tables = section_records("TABLES");
    const std::vector<SectionRecord> blocks = section_records("BLOCKS");
    const std::vector<SectionRecord> entity_records = section_records("ENTITIES");
    const std::vector<SectionRecord> objects = section_records("OBJECTS");

    EntityHandleMap entities;
    for_each_document_entity(document, [&](const doc::Entity& e) {
        entities.try_emplace(e.handle.value, doc::holds_alternative<doc::Unknown>(e.kind));
    });
    const SymbolIndex symbols = index_symbol_records(tables, blocks, objects);

    std::unordered_map<std::string, std::string> xdictionaries;
    auto add_xdictionary = [&](const SectionRecord& r) {
        const RecordHeader h = read_record_header(r.groups);
        if (h.handle && h.xdictionary) xdictionaries.try_emplace(*h.handle, *h.xdictionary);
    };
    for (const SectionRecord& r : tables) add_xdictionary(r);
    for (const SectionRecord& r : blocks)
        if (r.record_type != "ENDBLK") add_xdictionary(r);
    for (const SectionRecord& r : entity_records) add_xdictionary(r);

    std::vector<RecordHeader> headers;
    headers.reserve(objects.size());
    for (const SectionRecord& r : objects) headers.push_back(read_record_header(r.groups));
    ObjectIndex object_index;
    object_index.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (const auto v = headers[i].handle ? valid_handle(*headers[i].handle) : std::nullopt; v && !entities.contains(*v))
            object_index.try_emplace(*v, i);

    std::optional<std::string> root_handle;
    std::vector<std::pair<std::string, std::string>> root_entries;
    if (!objects.empty() &&
        (objects.front().record_type == "DICTIONARY" || objects.front().record_type == "ACDBDICTIONARYWDFLT")) {
        root_handle = headers.front().handle;
        root_entries = dictionary_entries(objects.front().groups);
    }
    const OwnerLists owner_lists = collect_owner_lists(objects, headers);

    KeepRule rule{objects, headers, object_index, owner_lists, root_handle, root_entries,
                  entities, xdictionaries, symbols};
    std::vector<bool> flags = rule.object_keep_flags({});
    const bool shared_children =
        std::any_of(owner_lists.begin(), owner_lists.end(), [](const auto& l) { return l.second.size() >= 2; });
    for (int round = 0; shared_children && round < kMaxRepetitions; ++round) {
        std::vector<bool> next = rule.object_keep_flags(flags);
        const bool same = next == flags;
        flags = std::move(next);
        if (same) break;
    }

    RawSections raw;
    KeptHandles kept_handles{.index = &object_index, .kept = std::vector<bool>(objects.size(), false)};
    const auto kept_count = static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
    raw.objects.reserve(std::min(kept_count, kMaxKept));
    for (std::size_t i = 0; i < objects.size() && raw.objects.size() < kMaxKept; ++i) {
        if (!flags[i]) continue;
        const RecordHeader& h = headers[i];
        const auto handle = h.handle ? valid_handle(*h.handle) : std::nullopt;
        if (!handle) continue;
        std::vector<RawTag> tags = converted(objects[i].groups);
        if (h.owner && !contains_text(object_index, *h.owner)) {
            const auto x = xdictionaries.find(*h.owner);
            if (x != xdictionaries.end() && x->second == *h.handle &&
                (contains_text(entities, *h.owner) || symbols.contains(*h.owner))) {
                std::vector<RawTag> kept;
                kept.reserve(tags.size());
                for (std::size_t t = 0; t < tags.size(); ++t) {
                    if (tags[t].code == 3 && is_rebuilt_entry(tags[t].value) && t + 1 < tags.size() &&
                        (tags[t + 1].code == 350 || tags[t + 1].code == 360)) {
                        ++t;
                        continue;
                    }
                    kept.push_back(std::move(tags[t]));
                }
                tags = std::move(kept);
            }
        }
        if (root_handle && h.owner && *h.owner == *root_handle) {
            const std::string key = hex(*handle);
            const auto entry = std::find_if(root_entries.begin(), root_entries.end(),
                                            [&](const auto& e) { return e.second == key; });
            if (entry != root_entries.end()) raw.nod_entries.emplace_back(entry->first, *handle);
        }
        kept_handles.kept[i] = true;
        raw.objects.push_back({objects[i].record_type, std::move(tags), doc::Handle{*handle}});
    }

    // Extras of modelled entities; their foreign extended data moves into
    // the entities themselves.
    std::map<std::uint64_t, std::vector<RawTag>> pending;
    auto entity_extras = [&](const SectionRecord& r) {
        const RecordHeader h = read_record_header(r.groups);
        if (!h.handle) return;
        const auto e = find_text(entities, *h.handle);
        if (e == entities.end()) return;
        RawExtras x = record_extras(r.record_type, r.groups, true, e->second, kept_handles);
        const auto handle = valid_handle(*h.handle);
        if (!handle) return;
        if (!x.xdata.empty()) pending.try_emplace(*handle, std::move(x.xdata));
        x.xdata.clear();
        if (x.carries_something()) raw.entity_extras.try_emplace(*handle, std::move(x));
    };
    for (const SectionRecord& r : blocks)
        if (r.record_type != "BLOCK" && r.record_type != "ENDBLK") entity_extras(r);
    for (const SectionRecord& r : entity_records) entity_extras(r);
    if (!pending.empty()) apply_xdata(document, pending);

    auto symbol_extras = [&](const SectionRecord& r, bool entity_mode) {
        const RecordHeader h = read_record_header(r.groups);
        if (!h.handle) return;
        const auto s = symbols.find(*h.handle);
        if (s == symbols.end()) return;
        RawExtras x = record_extras(r.record_type, r.groups, entity_mode, false, kept_handles);
        if (x.carries_something()) raw.symbol_extras.try_emplace(s->second, std::move(x));
    };
    for (const SectionRecord& r : tables) symbol_extras(r, false);
    for (const SectionRecord& r : blocks)
        if (r.record_type == "BLOCK") symbol_extras(r, true);

    // The record types in use decide which classes stay when not all can.
    std::unordered_set<std::string> types_in_use;
    const std::string* last_type = nullptr;
    for (const RawRecord& o : raw.objects) {
        if (last_type == nullptr || *last_type != o.record_type) types_in_use.insert(name_key(o.record_type));
        last_type = &o.record_type;
    }
    for_each_document_entity(document, [&](const doc::Entity& e) {
        if (const auto* u = doc::get_if<doc::Unknown>(&e.kind)) types_in_use.insert(name_key(u->dxf_type));
    });
    std::size_t class_records = 0;
    for (const SectionRecord& r : classes) {
        if (r.record_type != "CLASS") continue;
        ++class_records;
        if (raw.class_names.size() < kMaxKept) raw.class_names.push_back(first_name(r.groups, 1).value_or(""));
    }
    auto use_class = [&](std::optional<std::int64_t> n) {
        if (n && *n >= 500 && static_cast<std::uint64_t>(*n - 500) < raw.class_names.size())
            types_in_use.insert(raw.class_names[static_cast<std::size_t>(*n - 500)]);
    };
    for (const RawRecord& o : raw.objects)
        if (is_proxy_type(o.record_type))
            use_class(proxy_class_number(o.tags));
    for_each_document_entity(document, [&](const doc::Entity& e) {
        const auto* u = doc::get_if<doc::Unknown>(&e.kind);
        if (u == nullptr || !is_proxy_type(u->dxf_type)) return;
        use_class(proxy_class_number(u->tags));
    });
    raw.all_classes_kept = class_records <= kMaxKept;
    for (const SectionRecord& r : classes) {
        if (r.record_type != "CLASS" || raw.classes.size() >= kMaxKept) continue;
        if (!raw.all_classes_kept) {
            const auto name = first_name(r.groups, 1);
            if (!name || !types_in_use.contains(*name)) continue;
        }
        raw.classes.push_back(converted(r.groups));
    }

    // Symbol records that kept content points to.
    // The index holds valid handles only, so it is looked up by value.
    std::unordered_map<std::uint64_t, const SymbolKey*> symbol_values;
    for (const auto& [text, key] : symbols)
        if (const auto v = valid_handle(text)) symbol_values.emplace(*v, &key);
    auto reference = [&](std::int32_t code, std::string_view text) {
        if (!is_handle_code(code) || symbol_values.empty()) return;
        const auto v = valid_handle(text);
        if (!v) return;
        const auto s = symbol_values.find(*v);
        if (s != symbol_values.end() && !kept_handles.contains(*v)) raw.referenced_symbols.insert_or_assign(*v, *s->second);
    };
    for (const RawRecord& o : raw.objects)
        for (const RawTag& t : o.tags) reference(t.code, t.value);
    auto from_extras = [&](const RawExtras& x) {
        for (const RawTag& t : x.xdata) reference(t.code, t.value);
        for (const RawTag& t : x.extra_groups) reference(t.code, t.value);
    };
    for (const auto& [h, x] : raw.entity_extras) from_extras(x);
    for (const auto& [k, x] : raw.symbol_extras) from_extras(x);
    for_each_document_entity(document, [&](const doc::Entity& e) {
        for (const RawTag& t : e.common.xdata) reference(t.code, t.value);
    });
    for_each_document_entity(document, [&](const doc::Entity& e) {
        if (const auto* u = doc::get_if<doc::Unknown>(&e.kind))
            for (const RawTag& t : u->tags) reference(t.code, t.value);
    });

    for (const dxf::Section& s : sections) {
        if (!doc::text::iequals(s.name, "ACDSDATA")) continue;
        const std::size_t n = std::min<std::size_t>(s.groups.size(), kMaxAcdsGroups);
        raw.acds_data.reserve(n);
        for (std::size_t i = 0; i < n; ++i) raw.acds_data.push_back({s.groups.code(i), s.groups.to_text(i)});
        break;
    }

    const bool anything = !raw.objects.empty() || !raw.nod_entries.empty() || !raw.entity_extras.empty() ||
                          !raw.symbol_extras.empty() || !raw.referenced_symbols.empty() || !raw.classes.empty() ||
                          !raw.class_names.empty() || !raw.acds_data.empty();
    if (!anything) return;
    for (const dxf::Section& s : sections) {
        if (!doc::text::iequals(s.name, "HEADER")) continue;
        for (std::size_t i = 0; i < s.groups.size(); ++i) {
            if (s.groups.code(i) != 9 || !doc::text::iequals(dxf::trim(s.groups.to_text(i)), "$ACADVER")) continue;
            if (i + 1 < s.groups.size() && s.groups.code(i + 1) != 9)
                raw.acadver = std::string(dxf::trim(s.groups.to_text(i + 1)));
            break;
        }
        break;
    }
    document.raw_sections = doc::make_shared_record<RawSections>(std::move(raw));
}

}  // namespace plandrix::io::dxf_raw
