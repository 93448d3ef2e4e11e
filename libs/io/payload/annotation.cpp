#include "io/payload/annotation.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/handle.hpp"
#include "doc/text.hpp"

namespace plandrix::io::payload {

using nlohmann::json;

namespace {

// Kind indices in the entity variant's fixed order.
constexpr std::size_t kText = 11, kMText = 12, kInsert = 14, kDimension = 15, kMLeader = 18, kHatch = 19;

Read<doc::AnnoScale> read_scale(const json& v) {
    auto r = RecordReader::open(v, {"name", "paperUnits", "drawingUnits"}, 3);
    if (!r) return std::unexpected(r.error());
    doc::AnnoScale s;
    const json* x = nullptr;
    PAYLOAD_TRY(x, r->need("name"));
    PAYLOAD_TRY(s.name, read_string(*x));
    PAYLOAD_TRY(x, r->need("paperUnits"));
    PAYLOAD_TRY(s.paper_units, read_f64(*x));
    PAYLOAD_TRY(x, r->need("drawingUnits"));
    PAYLOAD_TRY(s.drawing_units, read_f64(*x));
    return s;
}

Read<AnnoObject> read_object(const json& v) {
    auto r = RecordReader::open(v, {"handle", "scales"}, 2);
    if (!r) return std::unexpected(r.error());
    AnnoObject o;
    const json* x = nullptr;
    PAYLOAD_TRY(x, r->need("handle"));
    PAYLOAD_TRY(o.handle, read_string(*x));
    PAYLOAD_TRY(x, r->need("scales"));
    if (!x->is_array()) return std::unexpected(PayloadError{"`scales` must be an array"});
    for (const json& s : *x) {
        doc::AnnoScale scale;
        PAYLOAD_TRY(scale, read_scale(s));
        o.scales.push_back(std::move(scale));
    }
    return o;
}

void collect(const doc::Store& store, std::vector<AnnoObject>& out) {
    for (const doc::Entity& e : store.iter()) {
        if (!is_annotative_kind(e.kind) || e.common.anno_scales.empty()) continue;
        AnnoObject o;
        o.handle = e.handle.to_hex();
        for (const doc::AnnoScale& s : e.common.anno_scales) o.scales.push_back(s);
        out.push_back(std::move(o));
    }
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

}  // namespace

bool is_annotative_kind(const doc::EntityKind& kind) {
    const std::size_t i = kind.index();
    return i == kText || i == kMText || i == kInsert || i == kDimension || i == kMLeader || i == kHatch;
}

std::string write_annotation_payload(const AnnoPayload& p) {
    JsonWriter w;
    w.begin_object().key("version").u64(1).key("cannoscale");
    if (p.cannoscale)
        w.string(*p.cannoscale);
    else
        w.null();
    w.key("annoallvisible");
    if (p.annoallvisible)
        w.i64(*p.annoallvisible);
    else
        w.null();
    w.key("blocks").begin_array();
    for (const auto& b : p.blocks) w.string(b);
    w.end_array().key("objects").begin_array();
    for (const auto& o : p.objects) {
        w.begin_object().key("handle").string(o.handle).key("scales").begin_array();
        for (const auto& s : o.scales)
            w.begin_object()
                .key("name")
                .string(s.name)
                .key("paperUnits")
                .f64(s.paper_units, 1.0)
                .key("drawingUnits")
                .f64(s.drawing_units, 1.0)
                .end_object();
        w.end_array().end_object();
    }
    w.end_array().end_object();
    return w.take();
}

std::optional<std::string> annotation_payload(const doc::Document& d) {
    AnnoPayload p;
    const doc::HeaderValue* canno = d.header.get("CANNOSCALE");
    const auto* text = canno ? std::get_if<doc::HeaderValue::Text>(&canno->value) : nullptr;
    p.cannoscale = text ? text->value : "1:1";
    const doc::HeaderValue* all = d.header.get("ANNOALLVISIBLE");
    p.annoallvisible = all && all->as_i64() ? *all->as_i64() : 1;
    for (const auto& [name, block] : d.blocks)
        if (block->annotative) p.blocks.push_back(name);
    collect(d.model, p.objects);
    for (const auto& layout : d.layouts) collect(layout.entities, p.objects);
    if (p.cannoscale == "1:1" && p.annoallvisible == 1 && p.blocks.empty() && p.objects.empty()) return std::nullopt;
    return write_annotation_payload(p);
}

Read<AnnoPayload> read_annotation_payload(std::string_view text) {
    json root;
    PAYLOAD_TRY(root, parse_json(text));
    auto r = RecordReader::open(root, {"version", "cannoscale", "annoallvisible", "blocks", "objects"}, 1);
    if (!r) return std::unexpected(r.error());
    AnnoPayload p;
    const json* x = nullptr;
    PAYLOAD_TRY(x, r->need("version"));
    std::uint64_t version = 0;
    PAYLOAD_TRY(version, read_unsigned(*x, 0xFFFFFFFFu));
    if (const json* c = r->find("cannoscale"); c && !c->is_null()) {
        PAYLOAD_TRY(p.cannoscale, read_string(*c));
    }
    if (const json* a = r->find("annoallvisible"); a && !a->is_null()) {
        PAYLOAD_TRY(p.annoallvisible,
                    read_signed(*a, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
    }
    if (const json* b = r->find("blocks")) {
        if (!b->is_array()) return std::unexpected(PayloadError{"`blocks` must be an array"});
        for (const json& name : *b) {
            std::string s;
            PAYLOAD_TRY(s, read_string(name));
            p.blocks.push_back(std::move(s));
        }
    }
    if (const json* o = r->find("objects")) {
        if (!o->is_array()) return std::unexpected(PayloadError{"`objects` must be an array"});
        for (const json& item : *o) {
            AnnoObject obj;
            PAYLOAD_TRY(obj, read_object(item));
            p.objects.push_back(std::move(obj));
        }
    }
    if (version != 1) return std::unexpected(PayloadError{fmt::format("version {} is not 1", version)});
    if (p.objects.size() > kMaxAnnoObjects || p.blocks.size() > kMaxAnnoBlocks)
        return std::unexpected(PayloadError{"too many annotative objects or blocks"});
    return p;
}

std::vector<doc::AnnoScale> retained_anno_scales(const std::vector<doc::AnnoScale>& scales) {
    std::vector<doc::AnnoScale> kept;
    for (const auto& s : scales) {
        if (kept.size() >= kMaxAnnoScalesPerObject) break;
        const double q = s.drawing_units / s.paper_units;
        if (!(std::isfinite(s.paper_units) && s.paper_units > 0.0 && std::isfinite(s.drawing_units) &&
              s.drawing_units > 0.0 && std::isfinite(q) && q > 0.0) ||
            blank(s.name))
            continue;
        bool seen = false;
        for (const auto& k : kept) seen = seen || doc::text::iequals(k.name, s.name);
        if (!seen) kept.push_back(s);
    }
    return kept;
}

void read_annotation_scales(doc::Document& d, const AnnoPayload& p) {
    if (p.cannoscale && !blank(*p.cannoscale) && p.cannoscale->size() < 256)
        d.header.set("CANNOSCALE", doc::HeaderValue::Text{*p.cannoscale});
    if (p.annoallvisible) d.header.set("ANNOALLVISIBLE", doc::HeaderValue::Int{*p.annoallvisible != 0 ? 1 : 0});
    for (const auto& name : p.blocks) {
        for (auto& [block_name, block] : d.blocks) {
            if (!doc::text::iequals(block_name, name)) continue;
            if (!block->annotative) doc::make_mut(block).annotative = true;
            break;
        }
    }
    for (const auto& o : p.objects) {
        const auto h = doc::Handle::parse_hex(o.handle);
        if (!h) continue;
        const doc::Handle handle{*h};
        const std::vector<doc::AnnoScale> scales = retained_anno_scales(o.scales);
        auto apply = [&](doc::Store& store) {
            const auto* rec = store.get(handle);
            if (!rec) return false;
            if (is_annotative_kind((*rec)->kind)) store.update(handle, [&](doc::Entity& e) { e.common.anno_scales = scales; });
            return true;
        };
        if (apply(d.model)) continue;
        for (auto& layout : d.layouts)
            if (apply(layout.entities)) break;
    }
}

}  // namespace plandrix::io::payload
