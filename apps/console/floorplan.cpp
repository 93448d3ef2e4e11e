// The floor-plan sample: two rooms in inches, 30 by 20 feet outside, on five
// layers, with a door, two windows, room names, a dimension and furniture.

#include <numbers>

#include "runners.hpp"

namespace plandrix::console {

namespace {

doc::Layer plan_layer(const char* name, std::uint8_t color, std::uint16_t lineweight) {
    doc::Layer layer;
    layer.name = name;
    layer.color = doc::Color::index(color);
    layer.linetype = "Continuous";
    layer.lineweight = doc::Lineweight{doc::Lineweight::Mm100{lineweight}};
    return layer;
}

doc::LwPolyline closed_polyline(std::initializer_list<doc::Vec2> points) {
    doc::LwPolyline pl;
    for (const doc::Vec2& p : points) pl.vertices.push_back(doc::PolyVertex{p});
    pl.closed = true;
    return pl;
}

doc::Text room_name(const char* value, double x, double y) {
    doc::Text text;
    text.insert = {x, y, 0};
    text.height = 9;
    text.value = value;
    return text;
}

}  // namespace

doc::Document build_floorplan_drawing() {
    doc::Document d;
    d.header = doc::Header::imperial_defaults();
    for (doc::Linetype& lt : doc::builtin_linetypes()) d.linetypes.push_back(std::move(lt));
    d.layers.push_back(plan_layer("A-WALL", 7, 50));
    d.layers.push_back(plan_layer("A-DOOR", 3, 25));
    d.layers.push_back(plan_layer("A-GLAZ", 4, 18));
    d.layers.push_back(plan_layer("A-ANNO", 2, 18));
    d.layers.push_back(plan_layer("A-FURN", 8, 13));
    d.header.set("LUNITS", doc::HeaderValue(doc::HeaderValue::Int{4}));
    d.header.set("LUPREC", doc::HeaderValue(doc::HeaderValue::Int{4}));

    const auto add = [&](const char* layer, doc::EntityKind kind) {
        doc::Common common;
        common.layer = layer;
        (void)d.add_entity(doc::Space::model(), std::move(common), std::move(kind));
    };
    add("A-WALL", closed_polyline({{0, 0}, {360, 0}, {360, 240}, {0, 240}}));
    add("A-WALL", closed_polyline({{6, 6}, {354, 6}, {354, 234}, {6, 234}}));
    add("A-WALL", closed_polyline({{168, 6}, {172, 6}, {172, 234}, {168, 234}}));
    add("A-DOOR", doc::Line{{172, 72, 0}, {208, 72, 0}});
    add("A-DOOR", doc::Arc{{172, 72, 0}, 36, 0, std::numbers::pi / 2});
    for (double feet : {5.0, 20.0}) {
        const double x = feet * 12;
        for (double y : {0.0, 6.0, 3.0}) add("A-GLAZ", doc::Line{{x, y, 0}, {x + 48, y, 0}});
    }
    add("A-ANNO", doc::Boxed<doc::Text>(room_name("LIVING ROOM", 60, 120)));
    add("A-ANNO", doc::Boxed<doc::Text>(room_name("BEDROOM", 228, 120)));
    doc::Dimension dim;
    dim.kind.value = doc::DimKind::Linear{0.0};
    dim.style = "Standard";
    dim.p13 = {0, 0, 0};
    dim.p14 = {360, 0, 0};
    dim.defpt = {180, -36, 0};
    add("A-ANNO", doc::Boxed<doc::Dimension>(std::move(dim)));
    add("A-FURN", closed_polyline({{240, 168}, {300, 168}, {300, 228}, {240, 228}}));
    add("A-FURN", doc::Circle{{84, 168, 0}, 24});
    return d;
}

}  // namespace plandrix::console
