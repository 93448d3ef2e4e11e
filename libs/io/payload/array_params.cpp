#include "io/payload/array_params.hpp"

namespace plandrix::io::payload {

using nlohmann::json;

namespace {

Read<std::uint32_t> read_u32(const json& v) {
    auto x = read_unsigned(v, 0xFFFFFFFFu);
    if (!x) return std::unexpected(x.error());
    return static_cast<std::uint32_t>(*x);
}

Read<double> read_number(const json& v) { return read_f64(v); }

template <class T, class F>
Read<T> required(const RecordReader& r, std::string_view key, F&& read) {
    auto v = r.need(key);
    if (!v) return std::unexpected(v.error());
    return read(**v);
}

Read<doc::RectArray> read_rect(const RecordReader& r) {
    doc::RectArray a;
    PAYLOAD_TRY(a.cols, required<std::uint32_t>(r, "cols", read_u32));
    PAYLOAD_TRY(a.rows, required<std::uint32_t>(r, "rows", read_u32));
    PAYLOAD_TRY(a.col_spacing, required<double>(r, "colSpacing", read_number));
    PAYLOAD_TRY(a.row_spacing, required<double>(r, "rowSpacing", read_number));
    PAYLOAD_TRY(a.axis_angle, member_or(r, "axisAngle", 0.0, read_number));
    PAYLOAD_TRY(a.row_elevation, member_or(r, "rowElevation", 0.0, read_number));
    return a;
}

Read<doc::PolarArray> read_polar(const RecordReader& r) {
    doc::PolarArray a;
    PAYLOAD_TRY(a.center, required<doc::Vec2>(r, "center", read_vec2));
    PAYLOAD_TRY(a.items, required<std::uint32_t>(r, "items", read_u32));
    PAYLOAD_TRY(a.fill, required<double>(r, "fill", read_number));
    PAYLOAD_TRY(a.rotate, required<bool>(r, "rotate", read_bool));
    PAYLOAD_TRY(a.rows, member_or(r, "rows", std::uint32_t{1}, read_u32));
    PAYLOAD_TRY(a.row_spacing, member_or(r, "rowSpacing", 0.0, read_number));
    PAYLOAD_TRY(a.row_elevation, member_or(r, "rowElevation", 0.0, read_number));
    return a;
}

Read<doc::ReplacedItem> read_replaced(const json& v) {
    auto r = RecordReader::open(v, {"i", "j", "level", "block"}, 4);
    if (!r) return std::unexpected(r.error());
    doc::ReplacedItem item;
    PAYLOAD_TRY(item.i, required<std::uint32_t>(*r, "i", read_u32));
    PAYLOAD_TRY(item.j, required<std::uint32_t>(*r, "j", read_u32));
    PAYLOAD_TRY(item.level, member_or(*r, "level", std::uint32_t{0}, read_u32));
    PAYLOAD_TRY(item.block, required<std::string>(*r, "block", read_string));
    return item;
}

}  // namespace

void write_array_kind(JsonWriter& w, const doc::ArrayKind& kind) {
    w.begin_object();
    if (const auto* r = std::get_if<doc::RectArray>(&kind)) {
        w.key("type").string("rect");
        w.key("cols").u64(r->cols).key("rows").u64(r->rows);
        w.key("colSpacing").f64(r->col_spacing).key("rowSpacing").f64(r->row_spacing);
        w.key("axisAngle").f64(r->axis_angle).key("rowElevation").f64(r->row_elevation);
    } else {
        const auto& p = std::get<doc::PolarArray>(kind);
        w.key("type").string("polar").key("center");
        write_vec2(w, p.center);
        w.key("items").u64(p.items).key("fill").f64(p.fill).key("rotate").boolean(p.rotate);
        w.key("rows").u64(p.rows).key("rowSpacing").f64(p.row_spacing).key("rowElevation").f64(p.row_elevation);
    }
    w.end_object();
}

Read<doc::ArrayKind> read_array_kind(const json& v) {
    // The type is decided first, wherever it stands; the array form puts it
    // first and the members after it.
    const json* type = nullptr;
    json members;
    if (v.is_object()) {
        auto it = v.find("type");
        if (it != v.end()) type = &*it;
        members = v;
    } else if (v.is_array() && !v.empty()) {
        type = &v[0];
        members = json(std::vector<json>(v.begin() + 1, v.end()));
    }
    if (!type) return std::unexpected(PayloadError{"missing field `type`"});
    if (*type == "rect") {
        auto r = RecordReader::open(members, {"cols", "rows", "colSpacing", "rowSpacing", "axisAngle", "rowElevation"}, 4);
        if (!r) return std::unexpected(r.error());
        auto a = read_rect(*r);
        if (!a) return std::unexpected(a.error());
        return doc::ArrayKind{*a};
    }
    if (*type == "polar") {
        auto r = RecordReader::open(members, {"center", "items", "fill", "rotate", "rows", "rowSpacing", "rowElevation"}, 4);
        if (!r) return std::unexpected(r.error());
        auto a = read_polar(*r);
        if (!a) return std::unexpected(a.error());
        return doc::ArrayKind{*a};
    }
    return std::unexpected(PayloadError{"unknown array type " + type->dump()});
}

std::string serialize(const doc::ArrayParams& p) {
    JsonWriter w;
    w.begin_object().key("source").string(p.source).key("kind");
    write_array_kind(w, p.kind);
    w.key("levels").u64(p.levels).key("levelSpacing").f64(p.level_spacing);
    if (!p.replaced.empty()) {
        w.key("replaced").begin_array();
        for (const auto& item : p.replaced)
            w.begin_object().key("i").u64(item.i).key("j").u64(item.j).key("level").u64(item.level).key("block").string(
                item.block).end_object();
        w.end_array();
    }
    w.end_object();
    return w.take();
}

Read<doc::ArrayParams> array_params_from_json(std::string_view text) {
    json root;
    PAYLOAD_TRY(root, parse_json(text));
    auto r = RecordReader::open(root, {"source", "kind", "levels", "levelSpacing", "replaced"}, 2);
    if (!r) return std::unexpected(r.error());
    doc::ArrayParams p;
    PAYLOAD_TRY(p.source, required<std::string>(*r, "source", read_string));
    PAYLOAD_TRY(p.kind, required<doc::ArrayKind>(*r, "kind", read_array_kind));
    PAYLOAD_TRY(p.levels, member_or(*r, "levels", std::uint32_t{1}, read_u32));
    PAYLOAD_TRY(p.level_spacing, member_or(*r, "levelSpacing", 0.0, read_number));
    if (const json* list = r->find("replaced")) {
        if (!list->is_array()) return std::unexpected(PayloadError{"`replaced` must be an array"});
        for (const json& item : *list) {
            doc::ReplacedItem ri;
            PAYLOAD_TRY(ri, read_replaced(item));
            p.replaced.push_back(std::move(ri));
        }
    }
    return p;
}

}  // namespace plandrix::io::payload
