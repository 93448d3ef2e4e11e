#include "io/payload/cell_styles.hpp"

#include "doc/text.hpp"

namespace plandrix::io::payload {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxEntries = 64;
constexpr std::string_view kFormats[] = {"general", "decimal", "percent", "text"};

PayloadError refused(std::string message) { return PayloadError{std::move(message)}; }

Read<std::uint8_t> read_u8(const json& v) {
    PAYLOAD_TRY(const std::uint64_t x, read_unsigned(v, 255));
    return static_cast<std::uint8_t>(x);
}

Read<double> read_number(const json& v) { return read_f64(v); }

// A name as a string, or as an object whose single member is the name with
// the value null.
Read<doc::CellFormat> read_format(const json& v) {
    PAYLOAD_TRY(const std::string name, read_variant_name(v));
    for (std::size_t i = 0; i < std::size(kFormats); ++i)
        if (name == kFormats[i]) return static_cast<doc::CellFormat>(i);
    return std::unexpected(refused("unknown variant `" + name + "`, expected one of `general`, `decimal`, `percent`, `text`"));
}

Read<std::optional<doc::Color>> read_fill(const json& v) {
    if (v.is_null()) return std::optional<doc::Color>{};
    PAYLOAD_TRY(const doc::Color c, read_color(v));
    return std::optional<doc::Color>(c);
}

void write_border(JsonWriter& w, const doc::CellBorder& b) {
    w.begin_object().key("visible").boolean(b.visible).key("color");
    write_color(w, b.color);
    w.key("lineweight");
    write_lineweight(w, b.lineweight);
    w.end_object();
}

Read<doc::CellBorder> read_border(const json& v) {
    PAYLOAD_TRY(const RecordReader r, RecordReader::open(v, {"visible", "color", "lineweight"}, 0));
    doc::CellBorder b;
    PAYLOAD_TRY(b.visible, member_or(r, "visible", true, read_bool));
    PAYLOAD_TRY(b.color, member_or(r, "color", doc::Color::by_block(), read_color));
    PAYLOAD_TRY(b.lineweight, member_or(r, "lineweight", doc::Lineweight{doc::Lineweight::ByBlock{}}, read_lineweight));
    return b;
}

Read<doc::CellBorders> read_borders(const json& v) {
    PAYLOAD_TRY(const RecordReader r,
                RecordReader::open(v, {"top", "insideH", "bottom", "left", "insideV", "right"}, 0));
    doc::CellBorders b;
    PAYLOAD_TRY(b.top, member_or(r, "top", doc::CellBorder{}, read_border));
    PAYLOAD_TRY(b.inside_h, member_or(r, "insideH", doc::CellBorder{}, read_border));
    PAYLOAD_TRY(b.bottom, member_or(r, "bottom", doc::CellBorder{}, read_border));
    PAYLOAD_TRY(b.left, member_or(r, "left", doc::CellBorder{}, read_border));
    PAYLOAD_TRY(b.inside_v, member_or(r, "insideV", doc::CellBorder{}, read_border));
    PAYLOAD_TRY(b.right, member_or(r, "right", doc::CellBorder{}, read_border));
    return b;
}

}  // namespace

void write_cell_style(JsonWriter& w, const doc::CellStyle& s) {
    const doc::CellStyle d;
    w.begin_object();
    w.key("name").string(s.name);
    w.key("textStyle").string(s.text_style);
    w.key("textHeight").f64(s.text_height, d.text_height);
    w.key("textColor");
    write_color(w, s.text_color);
    w.key("fill");
    if (s.fill) write_color(w, *s.fill);
    else w.null();
    w.key("align").u64(s.align);
    w.key("marginH").f64(s.margin_h, d.margin_h);
    w.key("marginV").f64(s.margin_v, d.margin_v);
    w.key("borders").begin_object();
    const std::pair<std::string_view, const doc::CellBorder*> borders[] = {
        {"top", &s.borders.top},   {"insideH", &s.borders.inside_h}, {"bottom", &s.borders.bottom},
        {"left", &s.borders.left}, {"insideV", &s.borders.inside_v}, {"right", &s.borders.right}};
    for (const auto& [key, border] : borders) {
        w.key(key);
        write_border(w, *border);
    }
    w.end_object();
    w.key("format").string(kFormats[static_cast<std::size_t>(s.format) % std::size(kFormats)]);
    w.key("precision").u64(s.precision);
    w.key("merge").boolean(s.merge);
    w.end_object();
}

Read<doc::CellStyle> read_cell_style(const json& v) {
    PAYLOAD_TRY(const RecordReader r,
                RecordReader::open(v, {"name", "textStyle", "textHeight", "textColor", "fill", "align", "marginH",
                                       "marginV", "borders", "format", "precision", "merge"},
                                   0));
    const doc::CellStyle d;
    doc::CellStyle s;
    PAYLOAD_TRY(s.name, member_or(r, "name", d.name, read_string));
    PAYLOAD_TRY(s.text_style, member_or(r, "textStyle", d.text_style, read_string));
    PAYLOAD_TRY(s.text_height, member_or(r, "textHeight", d.text_height, read_number));
    PAYLOAD_TRY(s.text_color, member_or(r, "textColor", d.text_color, read_color));
    PAYLOAD_TRY(s.fill, member_or(r, "fill", std::optional<doc::Color>{}, read_fill));
    PAYLOAD_TRY(s.align, member_or(r, "align", d.align, read_u8));
    PAYLOAD_TRY(s.margin_h, member_or(r, "marginH", d.margin_h, read_number));
    PAYLOAD_TRY(s.margin_v, member_or(r, "marginV", d.margin_v, read_number));
    PAYLOAD_TRY(s.borders, member_or(r, "borders", d.borders, read_borders));
    PAYLOAD_TRY(s.format, member_or(r, "format", d.format, read_format));
    PAYLOAD_TRY(s.precision, member_or(r, "precision", d.precision, read_u8));
    PAYLOAD_TRY(s.merge, member_or(r, "merge", d.merge, read_bool));
    return s;
}

std::optional<std::string> cell_styles_text(const doc::TableStyle& style) {
    if (style.cell_styles.empty()) return std::nullopt;
    JsonWriter w;
    w.begin_object().key("v").u64(1).key("styles").begin_array();
    for (const doc::CellStyle& s : style.cell_styles) write_cell_style(w, s);
    w.end_array().end_object();
    return w.take();
}

Read<std::vector<doc::CellStyle>> cell_styles_from_json(std::string_view text) {
    PAYLOAD_TRY(const json value, parse_json(text));
    PAYLOAD_TRY(const RecordReader r, RecordReader::open(value, {"v", "styles"}, 2));
    PAYLOAD_TRY(const json* version, r.need("v"));
    PAYLOAD_TRY(const std::uint64_t v, read_unsigned(*version, 0xFFFFFFFFu));
    PAYLOAD_TRY(const json* list, r.need("styles"));
    if (!list->is_array()) return std::unexpected(refused("`styles` must be an array"));
    std::vector<doc::CellStyle> out;
    out.reserve(std::min(list->size(), kMaxEntries));
    for (const json& item : *list) {
        PAYLOAD_TRY(doc::CellStyle s, read_cell_style(item));
        out.push_back(std::move(s));
    }
    if (v != 1) return std::unexpected(refused("unsupported cell styles version " + std::to_string(v)));
    return out;
}

void apply_cell_styles(const std::vector<doc::CellStyle>& styles, doc::TableStyle& style) {
    style.cell_styles.clear();
    for (std::size_t i = 0; i < styles.size() && i < kMaxEntries; ++i) {
        if (doc::text::trim(styles[i].name).empty()) continue;
        (void)style.set_cell_style(styles[i]);
    }
}

}  // namespace plandrix::io::payload
