#include "io/payload/layer_states.hpp"

#include <fmt/format.h>

#include "io/payload/kept.hpp"

namespace plandrix::io::payload {

using nlohmann::json;


void write_layer(JsonWriter& w, const doc::Layer& l) {
    w.begin_object();
    w.key("name").string(l.name);
    w.key("color");
    write_color(w, l.color);
    w.key("linetype").string(l.linetype);
    w.key("lineweight");
    write_lineweight(w, l.lineweight);
    w.key("on").boolean(l.on);
    w.key("frozen").boolean(l.frozen);
    w.key("locked").boolean(l.locked);
    w.key("plot").boolean(l.plot);
    w.key("transparency").u64(l.transparency);
    w.key("description").string(l.description);
    w.key("plotStyle").string(l.plot_style);
    w.key("vpFreezeNew").boolean(l.vp_freeze_new);
    w.end_object();
}

Read<doc::Layer> read_layer(const json& v) {
    auto r = RecordReader::open(v,
                                {"name", "color", "linetype", "lineweight", "on", "frozen", "locked", "plot",
                                 "transparency", "description", "plotStyle", "vpFreezeNew"},
                                0);
    if (!r) return std::unexpected(r.error());
    doc::Layer l;
    PAYLOAD_TRY(l.name, member_or(*r, "name", l.name, read_string));
    PAYLOAD_TRY(l.color, member_or(*r, "color", l.color, read_color));
    PAYLOAD_TRY(l.linetype, member_or(*r, "linetype", l.linetype, read_string));
    PAYLOAD_TRY(l.lineweight, member_or(*r, "lineweight", l.lineweight, read_lineweight));
    PAYLOAD_TRY(l.on, member_or(*r, "on", l.on, read_bool));
    PAYLOAD_TRY(l.frozen, member_or(*r, "frozen", l.frozen, read_bool));
    PAYLOAD_TRY(l.locked, member_or(*r, "locked", l.locked, read_bool));
    PAYLOAD_TRY(l.plot, member_or(*r, "plot", l.plot, read_bool));
    std::uint64_t transparency = l.transparency;
    PAYLOAD_TRY(transparency, member_or(*r, "transparency", transparency,
                                        [](const json& x) { return read_unsigned(x, 255); }));
    l.transparency = static_cast<std::uint8_t>(transparency);
    PAYLOAD_TRY(l.description, member_or(*r, "description", l.description, read_string));
    PAYLOAD_TRY(l.plot_style, member_or(*r, "plotStyle", l.plot_style, read_string));
    PAYLOAD_TRY(l.vp_freeze_new, member_or(*r, "vpFreezeNew", l.vp_freeze_new, read_bool));
    return l;
}

namespace {

Read<doc::LayerState> read_state(const json& v) {
    auto r = RecordReader::open(v, {"name", "layers"}, 2);
    if (!r) return std::unexpected(r.error());
    doc::LayerState s;
    const json* name = nullptr;
    PAYLOAD_TRY(name, r->need("name"));
    PAYLOAD_TRY(s.name, read_string(*name));
    const json* layers = nullptr;
    PAYLOAD_TRY(layers, r->need("layers"));
    if (!layers->is_array()) return std::unexpected(PayloadError{"`layers` must be an array"});
    s.layers.reserve(layers->size());
    for (const json& l : *layers) {
        doc::Layer layer;
        PAYLOAD_TRY(layer, read_layer(l));
        s.layers.push_back(std::move(layer));
    }
    return s;
}

}  // namespace

std::optional<std::string> layer_states_payload(const std::vector<doc::LayerState>& states) {
    if (states.empty()) return std::nullopt;
    JsonWriter w;
    w.begin_object().key("version").u64(1).key("states").begin_array();
    for (const auto& s : states) {
        w.begin_object().key("name").string(s.name).key("layers").begin_array();
        for (const auto& l : s.layers) write_layer(w, l);
        w.end_array().end_object();
    }
    w.end_array().end_object();
    return w.take();
}

Read<std::vector<doc::LayerState>> parse_layer_states(std::string_view text) {
    json root;
    PAYLOAD_TRY(root, parse_json(text));
    auto r = RecordReader::open(root, {"version", "states"}, 1);
    if (!r) return std::unexpected(r.error());
    const json* version = nullptr;
    PAYLOAD_TRY(version, r->need("version"));
    std::uint64_t v = 0;
    PAYLOAD_TRY(v, read_unsigned(*version, 0xFFFFFFFFu));
    std::vector<doc::LayerState> states;
    if (const json* list = r->find("states")) {
        if (!list->is_array()) return std::unexpected(PayloadError{"`states` must be an array"});
        for (const json& s : *list) {
            doc::LayerState state;
            PAYLOAD_TRY(state, read_state(s));
            states.push_back(std::move(state));
        }
    }
    if (v != 1) return std::unexpected(PayloadError{fmt::format("version {} is not 1", v)});
    if (states.size() > kMaxLayerStates)
        return std::unexpected(PayloadError{fmt::format("{} layer states, at most {}", states.size(), kMaxLayerStates)});
    return states;
}

PayloadOutcome read_layer_states(doc::Document& document, std::string_view text) {
    auto states = parse_layer_states(text);
    if (!states) {
        PayloadOutcome out;
        keep_refused(document, "PLANDRIX_LAYERSTATES", std::string(text), "PLANDRIX_LAYERSTATES",
                     states.error().message);
        out.warning = document.warnings.back();
        return out;
    }
    document.layer_states = std::move(*states);
    return {true, std::nullopt};
}

}  // namespace plandrix::io::payload
