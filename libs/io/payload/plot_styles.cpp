#include "io/payload/plot_styles.hpp"

#include <array>

#include <fmt/format.h>

#include "io/payload/kept.hpp"

namespace plandrix::io::payload {

using nlohmann::json;

namespace {

constexpr std::array<std::string_view, 5> kEnd{"object", "butt", "square", "round", "diamond"};
constexpr std::array<std::string_view, 5> kJoin{"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFill{"object",         "solid",     "checkerboard", "crosshatch",
                                                 "diamonds",       "horizontalBars", "slantLeft", "slantRight",
                                                 "squareDots",     "verticalBars"};
constexpr std::array<std::string_view, 2> kKind{"colorDependent", "named"};

// An enumeration by its exact name, or as {"name": null}.
template <class E, std::size_t N>
Read<E> read_enum(const json& v, const std::array<std::string_view, N>& names) {
    const std::string* name = nullptr;
    if (v.is_string()) name = &v.get_ref<const std::string&>();
    if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) name = &v.begin().key();
    if (name)
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == *name) return static_cast<E>(i);
    return std::unexpected(PayloadError{fmt::format("unknown variant {}", v.dump())});
}

template <class E, std::size_t N>
auto enum_reader(const std::array<std::string_view, N>& names) {
    return [&names](const json& v) { return read_enum<E>(v, names); };
}

void write_style(JsonWriter& w, const doc::PlotStyle& s) {
    w.begin_object().key("name").string(s.name);
    if (!s.description.empty()) w.key("description").string(s.description);
    if (s.color) {
        w.key("color");
        write_hex_color(w, s.color);
    }
    if (s.grayscale) w.key("grayscale").boolean(true);
    if (s.screening <= 99) w.key("screening").u64(s.screening);
    if (s.linetype) w.key("linetype").string(*s.linetype);
    if (s.lineweight) w.key("lineweight").u64(*s.lineweight);
    if (s.end != doc::EndStyle::Object) w.key("end").string(kEnd[static_cast<std::size_t>(s.end)]);
    if (s.join != doc::JoinStyle::Object) w.key("join").string(kJoin[static_cast<std::size_t>(s.join)]);
    if (s.fill != doc::FillStyle::Object) w.key("fill").string(kFill[static_cast<std::size_t>(s.fill)]);
    w.end_object();
}

template <class T, class F>
auto nullable(F read) {
    return [read](const json& v) -> Read<std::optional<T>> {
        if (v.is_null()) return std::optional<T>{};
        auto x = read(v);
        if (!x) return std::unexpected(x.error());
        return std::optional<T>{std::move(*x)};
    };
}

Read<doc::PlotStyle> read_style(const json& v) {
    auto r = RecordReader::open(v,
                                {"name", "description", "color", "grayscale", "screening", "linetype",
                                 "lineweight", "end", "join", "fill"},
                                0);
    if (!r) return std::unexpected(r.error());
    doc::PlotStyle s;
    PAYLOAD_TRY(s.name, member_or(*r, "name", s.name, read_string));
    PAYLOAD_TRY(s.description, member_or(*r, "description", s.description, read_string));
    PAYLOAD_TRY(s.color, member_or(*r, "color", s.color, read_hex_color));
    PAYLOAD_TRY(s.grayscale, member_or(*r, "grayscale", s.grayscale, read_bool));
    std::uint64_t screening = s.screening;
    PAYLOAD_TRY(screening, member_or(*r, "screening", screening, [](const json& x) { return read_unsigned(x, 255); }));
    s.screening = static_cast<std::uint8_t>(screening);
    PAYLOAD_TRY(s.linetype, member_or(*r, "linetype", s.linetype, nullable<std::string>(read_string)));
    std::optional<std::uint64_t> lineweight;
    PAYLOAD_TRY(lineweight, member_or(*r, "lineweight", lineweight, nullable<std::uint64_t>([](const json& x) {
                                          return read_unsigned(x, 65535);
                                      })));
    if (lineweight) s.lineweight = static_cast<std::uint16_t>(*lineweight);
    PAYLOAD_TRY(s.end, member_or(*r, "end", s.end, enum_reader<doc::EndStyle>(kEnd)));
    PAYLOAD_TRY(s.join, member_or(*r, "join", s.join, enum_reader<doc::JoinStyle>(kJoin)));
    PAYLOAD_TRY(s.fill, member_or(*r, "fill", s.fill, enum_reader<doc::FillStyle>(kFill)));
    return s;
}

Read<doc::PlotStyleTable> read_table(const json& v) {
    auto r = RecordReader::open(v, {"name", "description", "kind", "styles"}, 0);
    if (!r) return std::unexpected(r.error());
    doc::PlotStyleTable t;
    PAYLOAD_TRY(t.name, member_or(*r, "name", t.name, read_string));
    PAYLOAD_TRY(t.description, member_or(*r, "description", t.description, read_string));
    PAYLOAD_TRY(t.kind, member_or(*r, "kind", t.kind, enum_reader<doc::PlotStyleKind>(kKind)));
    if (const json* styles = r->find("styles")) {
        if (!styles->is_array()) return std::unexpected(PayloadError{"`styles` must be an array"});
        for (const json& s : *styles) {
            doc::PlotStyle style;
            PAYLOAD_TRY(style, read_style(s));
            t.styles.push_back(std::move(style));
        }
    }
    return t;
}

}  // namespace

std::optional<std::string> plot_styles_payload(const std::vector<doc::PlotStyleTable>& tables) {
    if (tables.empty()) return std::nullopt;
    JsonWriter w;
    w.begin_object().key("version").u64(1).key("tables").begin_array();
    for (const auto& t : tables) {
        w.begin_object().key("name").string(t.name).key("description").string(t.description);
        w.key("kind").string(t.kind == doc::PlotStyleKind::Named ? "named" : "colorDependent");
        w.key("styles").begin_array();
        for (const auto& s : t.styles) write_style(w, s);
        w.end_array().end_object();
    }
    w.end_array().end_object();
    return w.take();
}

Read<std::vector<doc::PlotStyleTable>> parse_plot_styles(std::string_view text) {
    json root;
    PAYLOAD_TRY(root, parse_json(text));
    auto r = RecordReader::open(root, {"version", "tables"}, 1);
    if (!r) return std::unexpected(r.error());
    const json* version = nullptr;
    PAYLOAD_TRY(version, r->need("version"));
    std::uint64_t v = 0;
    PAYLOAD_TRY(v, read_unsigned(*version, 0xFFFFFFFFu));
    std::vector<doc::PlotStyleTable> tables;
    if (const json* list = r->find("tables")) {
        if (!list->is_array()) return std::unexpected(PayloadError{"`tables` must be an array"});
        for (const json& t : *list) {
            doc::PlotStyleTable table;
            PAYLOAD_TRY(table, read_table(t));
            tables.push_back(std::move(table));
        }
    }
    if (v != 1) return std::unexpected(PayloadError{fmt::format("version {} is not 1", v)});
    if (tables.size() > kMaxPlotStyleTables)
        return std::unexpected(PayloadError{fmt::format("{} plot style tables, at most {}", tables.size(), kMaxPlotStyleTables)});
    return tables;
}

PayloadOutcome read_plot_styles(doc::Document& document, std::string_view text) {
    auto tables = parse_plot_styles(text);
    if (!tables) {
        PayloadOutcome out;
        keep_refused(document, "PLANDRIX_PLOTSTYLES", std::string(text), "PLANDRIX_PLOTSTYLES",
                     tables.error().message);
        out.warning = document.warnings.back();
        return out;
    }
    std::vector<doc::PlotStyleTable> kept;
    for (auto& t : *tables) {
        t.normalize();
        if (!t.name.empty()) kept.push_back(std::move(t));
    }
    document.plot_style_tables = std::move(kept);
    return {true, std::nullopt};
}

}  // namespace plandrix::io::payload
