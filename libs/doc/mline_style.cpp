#include "doc/mline_style.hpp"

#include <array>

#include "doc/json_read.hpp"

namespace plandrix::doc {

using nlohmann::json;
using json_read::assign;

json MLineElement::to_json() const {
    return json{{"offset", json_read::real_value(offset)}, {"color", color.serialize()}, {"linetype", linetype}};
}

std::expected<MLineElement, JsonError> MLineElement::from_json(const json& j) {
    static constexpr std::array<std::string_view, 3> kKeys{"offset", "color", "linetype"};
    auto read_field = [](MLineElement& e, std::size_t i, const json& v) {
        switch (i) {
            case 0: return assign(e.offset, json_read::read_f64(v));
            case 1: return assign(e.color, Color::from_json(v));
            default: return assign(e.linetype, json_read::read_string(v));
        }
    };
    return json_read::read_into(MLineElement{}, j, kKeys, "a multiline element", read_field);
}

json MLineCaps::to_json() const {
    return json{{"line", line},
                {"outerArc", outer_arc},
                {"innerArcs", inner_arcs},
                {"angle", json_read::real_value(angle)}};
}

std::expected<MLineCaps, JsonError> MLineCaps::from_json(const json& j) {
    static constexpr std::array<std::string_view, 4> kKeys{"line", "outerArc", "innerArcs", "angle"};
    auto read_field = [](MLineCaps& c, std::size_t i, const json& v) {
        switch (i) {
            case 0: return assign(c.line, json_read::read_bool(v));
            case 1: return assign(c.outer_arc, json_read::read_bool(v));
            case 2: return assign(c.inner_arcs, json_read::read_bool(v));
            default: return assign(c.angle, json_read::read_f64(v));
        }
    };
    return json_read::read_into(MLineCaps{}, j, kKeys, "multiline caps", read_field);
}

json MLineStyle::to_json() const {
    json els = json::array();
    for (const MLineElement& e : elements) els.push_back(e.to_json());
    return json{{"name", name},
                {"description", description},
                {"elements", std::move(els)},
                {"startCaps", start_caps.to_json()},
                {"endCaps", end_caps.to_json()},
                {"joints", joints},
                {"fill", fill ? fill->serialize() : json(nullptr)}};
}

std::expected<MLineStyle, JsonError> MLineStyle::from_json(const json& j) {
    static constexpr std::array<std::string_view, 7> kKeys{"name",    "description", "elements", "startCaps",
                                                          "endCaps", "joints",      "fill"};
    auto read_field = [](MLineStyle& s, std::size_t i, const json& v) {
        switch (i) {
            case 0: return assign(s.name, json_read::read_string(v));
            case 1: return assign(s.description, json_read::read_string(v));
            case 2: return assign(s.elements, json_read::read_list<MLineElement>(v, &MLineElement::from_json));
            case 3: return assign(s.start_caps, MLineCaps::from_json(v));
            case 4: return assign(s.end_caps, MLineCaps::from_json(v));
            case 5: return assign(s.joints, json_read::read_bool(v));
            default: return assign(s.fill, json_read::read_optional<Color>(v, &Color::from_json));
        }
    };
    return json_read::read_into(MLineStyle{}, j, kKeys, "a multiline style", read_field);
}

}  // namespace plandrix::doc
