#include "io/dxf_write/roundtrip_prep.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "io/dxf_read/record_filters.hpp"
#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_raw {

namespace {

std::string upper(std::string_view s) { return io::dxf_write::GroupWriter::upper(s); }

std::optional<std::uint64_t> entry_handle(const doc::RawTag& tag) {
    if (tag.code != 350 && tag.code != 360) return std::nullopt;
    return doc::Handle::parse_hex(tag.value);
}

}  // namespace

KeptIndex kept_record_index(const std::vector<RawRecord>& records) {
    KeptIndex index;
    for (std::size_t i = 0; i < records.size(); ++i) index.try_emplace(records[i].handle.value, i);
    return index;
}

void xdictionary_handles(RawSections& raw, const KeptIndex& index, doc::Handle h,
                         std::unordered_set<doc::Handle>& drop) {
    auto extras = raw.entity_extras.find(h.value);
    if (extras == raw.entity_extras.end() || !extras->second.has_xdictionary) return;
    const std::uint64_t dict = extras->second.xdictionary;
    std::vector<std::uint64_t> list;
    bool now_empty = false;
    if (auto it = index.find(dict); it != index.end() && it->second < raw.objects.size()) {
        std::vector<doc::RawTag>& tags = raw.objects[it->second].tags;
        std::optional<std::uint64_t> filter;
        std::vector<doc::RawTag> kept;
        kept.reserve(tags.size());
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code == 3 && upper(tags[i].value) == "ACAD_FILTER" && i + 1 < tags.size() &&
                (tags[i + 1].code == 350 || tags[i + 1].code == 360)) {
                if (!filter) filter = doc::Handle::parse_hex(tags[i + 1].value);
                ++i;
                continue;
            }
            kept.push_back(std::move(tags[i]));
        }
        tags = std::move(kept);
        if (filter) list.push_back(*filter);
        now_empty = std::none_of(tags.begin(), tags.end(), [](const doc::RawTag& t) { return t.code == 3; });
    }
    for (std::size_t i = 0; i < list.size() && i < 4096; ++i) {
        const auto it = index.find(list[i]);
        if (it == index.end() || it->second >= raw.objects.size()) continue;
        const RawRecord& q = raw.objects[it->second];
        if (upper(q.record_type) == "DICTIONARY") {
            for (std::size_t k = 0; k + 1 < q.tags.size(); ++k)
                if (q.tags[k].code == 3)
                    if (auto eh = entry_handle(q.tags[k + 1])) list.push_back(*eh);
        }
        if (q.tags.size() >= 2) {
            for (std::size_t k = 0; k + 1 < q.tags.size(); ++k) {
                if (q.tags[k].code == 102 && upper(dxf::trim(q.tags[k].value)) == "{ACAD_XDICTIONARY" &&
                    q.tags[k + 1].code == 360) {
                    if (auto xh = doc::Handle::parse_hex(q.tags[k + 1].value)) list.push_back(*xh);
                    break;
                }
            }
        }
    }
    if (now_empty) {
        list.push_back(dict);
        extras->second.has_xdictionary = false;
        extras->second.xdictionary = 0;
        if (!extras->second.carries_something()) raw.entity_extras.erase(extras);
    }
    for (std::uint64_t h : list) drop.insert(doc::Handle{h});
}

}  // namespace plandrix::io::dxf_raw

namespace plandrix::io::dxf_write {

namespace {

using doc::RawTag;
using doc::dxf_raw::RawExtras;
using doc::dxf_raw::RawRecord;

std::string hex(std::uint64_t v) { return GroupWriter::handle_text(v); }

void reactor_head(std::vector<RawTag>& t, std::uint64_t handle, std::uint64_t owner) {
    t.push_back({5, hex(handle)});
    t.push_back({102, "{ACAD_REACTORS"});
    t.push_back({330, hex(owner)});
    t.push_back({102, "}"});
}

doc::Vec2 mapped(const ReferenceClip& r, const doc::Vec2& p) {
    return {(r.a * p.x + r.c * p.y) + r.e, (r.b * p.x + r.d * p.y) + r.f};
}

RawRecord spatial_filter(const ReferenceClip& r, std::uint64_t s, std::uint64_t f, std::optional<std::uint64_t> xdict) {
    RawRecord rec{"SPATIAL_FILTER", {}, doc::Handle{s}};
    auto& t = rec.tags;
    reactor_head(t, s, f);
    if (xdict) {
        t.push_back({102, "{ACAD_XDICTIONARY"});
        t.push_back({360, hex(*xdict)});
        t.push_back({102, "}"});
    }
    t.push_back({330, hex(f)});
    t.push_back({100, "AcDbFilter"});
    t.push_back({100, "AcDbSpatialFilter"});
    t.push_back({70, std::to_string(r.points.size())});
    for (const auto& p : r.points) {
        const doc::Vec2 q = mapped(r, p);
        t.push_back({10, raw_real(q.x)});
        t.push_back({20, raw_real(q.y)});
    }
    for (const auto& [code, v] : {std::pair{210, "0"}, {220, "0"}, {230, "1"}, {11, "0"}, {21, "0"}, {31, "0"}})
        t.push_back({code, v});
    t.push_back({71, r.enabled ? "1" : "0"});
    t.push_back({72, "0"});
    t.push_back({73, "0"});
    const double g = 1.0 / (r.a * r.d - r.b * r.c);
    const double i00 = r.d * g, i01 = (-r.c) * g, i10 = (-r.b) * g, i11 = r.a * g;
    const double tx = -(r.e * i00 + r.f * i01), ty = -(r.e * i10 + r.f * i11);
    for (const std::string& v : {raw_real(i00), raw_real(i01), std::string("0"), raw_real(tx), raw_real(i10),
                                 raw_real(i11), std::string("0"), raw_real(ty), std::string("0"), std::string("0"),
                                 std::string("1"), std::string("0")})
        t.push_back({40, v});
    for (const char* v : {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"}) t.push_back({40, v});
    return rec;
}

RawRecord inverted_clip_record(const ReferenceClip& r, std::uint64_t handle, std::uint64_t owner) {
    RawRecord rec{"XRECORD", {}, doc::Handle{handle}};
    auto& t = rec.tags;
    reactor_head(t, handle, owner);
    t.push_back({330, hex(owner)});
    t.push_back({100, "AcDbXrecord"});
    t.push_back({280, "1"});
    for (const char* marker : {"ACAD_INVERTEDCLIP_ROUNDTRIP", "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE"}) {
        t.push_back({102, marker});
        for (const auto& p : r.points) {
            const doc::Vec2 q = mapped(r, p);
            t.push_back({10, raw_real(q.x)});
            t.push_back({20, raw_real(q.y)});
            t.push_back({30, "0"});
        }
    }
    return rec;
}

}  // namespace

std::string raw_real(double v) {
    char buf[512];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buf, end);
}

doc::dxf_raw::RawRecord dictionary_record(std::uint64_t handle, std::uint64_t owner) {
    RawRecord rec{"DICTIONARY", {}, doc::Handle{handle}};
    reactor_head(rec.tags, handle, owner);
    rec.tags.push_back({330, hex(owner)});
    rec.tags.push_back({100, "AcDbDictionary"});
    rec.tags.push_back({280, "1"});
    rec.tags.push_back({281, "1"});
    return rec;
}

void collect_reference_clip(const doc::Document& document, std::vector<ReferenceClip>& list,
                            const doc::Entity& entity) {
    const auto* ins = io::dxf_write::kind_of<doc::Insert>(entity.kind);
    if (ins == nullptr || !ins->clip || ins->clip->polygon().size() < 3) return;
    const auto block = document.find_block(ins->block);
    if (!block) return;
    ReferenceClip r;
    r.points = ins->clip->points;
    r.enabled = ins->clip->enabled;
    r.inverted = ins->clip->inverted;
    r.handle = entity.handle;
    const double cr = std::cos(ins->rotation), sr = std::sin(ins->rotation);
    r.a = ins->scale.x * cr;
    r.b = ins->scale.x * sr;
    r.c = -ins->scale.y * sr;
    r.d = ins->scale.y * cr;
    r.e = ins->insert.x - (r.a * block->base.x + r.c * block->base.y);
    r.f = ins->insert.y - (r.b * block->base.x + r.d * block->base.y);
    list.push_back(std::move(r));
}

std::optional<doc::Document> prepare_round_trip_records(const doc::Document& document) {
    std::vector<ReferenceClip> clips;
    for (const doc::Entity& e : document.model.iter()) collect_reference_clip(document, clips, e);
    for (const auto& layout : document.layouts)
        for (const doc::Entity& e : layout.entities.iter()) collect_reference_clip(document, clips, e);
    for (const auto& [name, block] : document.blocks) {
        if (block->xref_path) continue;
        for (const doc::Entity& e : block->entities.iter()) collect_reference_clip(document, clips, e);
    }
    if (clips.empty()) return std::nullopt;

    doc::Document copy = document;
    doc::dxf_raw::RawSections& raw = doc::make_mut(copy.raw_sections);
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    std::uint64_t top = document.handle_seed;
    for (const auto& r : raw.objects) top = std::max(top, r.handle.value);
    std::uint64_t n = top == kAllOnes ? kAllOnes : top + 1;

    dxf_raw::KeptIndex index = dxf_raw::kept_record_index(raw.objects);
    std::unordered_set<doc::Handle> drop;
    auto append = [&](RawRecord rec) {
        index.insert_or_assign(rec.handle.value, raw.objects.size());
        raw.objects.push_back(std::move(rec));
    };
    for (const ReferenceClip& r : clips) {
        const double det = r.a * r.d - r.b * r.c;
        if (!std::isfinite(det) || std::fabs(det) < 1e-300) continue;
        if (n > 0xFFFFFFFFFFF9ull) break;
        dxf_raw::xdictionary_handles(raw, index, r.handle, drop);

        std::optional<std::uint64_t> x;
        if (auto it = raw.entity_extras.find(r.handle.value);
            it != raw.entity_extras.end() && it->second.has_xdictionary) {
            const std::uint64_t old = it->second.xdictionary;
            if (index.contains(old) && !drop.contains(doc::Handle{old})) x = old;
        }
        if (!x) {
            x = n++;
            append(dictionary_record(*x, r.handle.value));
            RawExtras& extras = raw.entity_extras[r.handle.value];
            extras.has_xdictionary = true;
            extras.xdictionary = *x;
        }
        const std::uint64_t f = n, s = n + 1;
        const std::optional<std::uint64_t> dd = r.inverted ? std::optional(n + 2) : std::nullopt;
        const std::uint64_t rr = n + 3;
        n += r.inverted ? 4 : 2;

        if (auto it = index.find(*x); it != index.end() && it->second < raw.objects.size()) {
            raw.objects[it->second].tags.push_back({3, "ACAD_FILTER"});
            raw.objects[it->second].tags.push_back({360, hex(f)});
        }
        RawRecord fd = dictionary_record(f, *x);
        fd.tags.push_back({3, "SPATIAL"});
        fd.tags.push_back({360, hex(s)});
        append(std::move(fd));
        append(spatial_filter(r, s, f, dd));
        if (dd) {
            RawRecord xd = dictionary_record(*dd, s);
            xd.tags.push_back({3, "ACAD_XREC_ROUNDTRIP"});
            xd.tags.push_back({360, hex(rr)});
            append(std::move(xd));
            append(inverted_clip_record(r, rr, *dd));
        }
    }
    dxf_read::remove_objects_by_handle(raw.objects, drop);
    copy.handle_seed = std::max(copy.handle_seed, n);
    return copy;
}

}  // namespace plandrix::io::dxf_write
