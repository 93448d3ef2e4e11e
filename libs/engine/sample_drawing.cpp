#include "engine/sample_drawing.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "doc/linetype.hpp"

namespace plandrix::engine {

namespace {

using doc::Vec2;
using doc::Vec3;

struct LayerRow {
    const char* name;
    std::uint8_t color;
    const char* linetype;
    std::uint16_t lineweight;  // hundredths of a millimetre
};

constexpr LayerRow kLayers[] = {
    {"Outline", 7, "Continuous", 50}, {"Center", 1, "CENTER", 18},  {"Hidden", 2, "HIDDEN", 25},
    {"Dimensions", 4, "Continuous", 18}, {"Hatch", 8, "Continuous", 13}, {"Notes", 3, "Continuous", 18},
    {"Title", 7, "Continuous", 35},
};

Vec3 at(double x, double y) { return Vec3{x, y, 0.0}; }

doc::LwPolyline closed_polyline(std::vector<std::pair<Vec2, double>> vertices) {
    doc::LwPolyline pl;
    pl.closed = true;
    for (const auto& [p, bulge] : vertices) {
        doc::PolyVertex v;
        v.p = p;
        v.bulge = bulge;
        pl.vertices.push_back(v);
    }
    return pl;
}

doc::LwPolyline rectangle(double x1, double y1, double x2, double y2) {
    return closed_polyline({{{x1, y1}, 0}, {{x2, y1}, 0}, {{x2, y2}, 0}, {{x1, y2}, 0}});
}

// A pattern hatch of one outer loop around the rectangle.
doc::Hatch rectangle_hatch(double x1, double y1, double x2, double y2) {
    doc::Hatch h;
    h.pattern = "ANSI31";
    h.scale = 1.0;
    h.angle = 0.0;
    doc::HatchLoop loop;
    loop.outer = true;
    loop.vertices = rectangle(x1, y1, x2, y2).vertices;
    h.loops.push_back(std::move(loop));
    return h;
}

doc::Dimension dimension(doc::DimKind kind) {
    doc::Dimension d;
    d.kind = kind;
    d.style = "Standard";
    return d;
}

doc::Dimension linear(double rotation, Vec2 p13, Vec2 p14, Vec2 defpt) {
    doc::Dimension d = dimension(doc::DimKind{doc::DimKind::Linear{rotation}});
    d.p13 = at(p13.x, p13.y);
    d.p14 = at(p14.x, p14.y);
    d.defpt = at(defpt.x, defpt.y);
    return d;
}

doc::Text text(std::string value, Vec2 p, double height) {
    doc::Text t;
    t.insert = at(p.x, p.y);
    t.height = height;
    t.value = std::move(value);
    t.style = "Standard";
    return t;
}

}  // namespace

doc::Document build_sample_drawing() {
    doc::Document d;
    d.header = doc::Header::imperial_defaults();
    for (doc::Linetype& lt : doc::builtin_linetypes()) d.linetypes.push_back(std::move(lt));
    for (const LayerRow& row : kLayers) {
        doc::Layer layer;
        layer.name = row.name;
        layer.color = doc::Color::index(row.color);
        layer.linetype = row.linetype;
        layer.lineweight = doc::Lineweight{doc::Lineweight::Mm100{row.lineweight}};
        d.layers.push_back(std::move(layer));
    }
    d.header.set("LTSCALE", doc::HeaderValue::Real{0.5});
    d.header.set("CLAYER", doc::HeaderValue::Text{"Outline"});
    doc::DimStyle& style = d.dim_styles.front();
    style.arrow_size = 0.12;
    style.ext_offset = 0.06;
    style.ext_extend = 0.1;
    style.text_height = 0.14;
    style.text_gap = 0.05;
    style.decimals = 2;
    style.text_above = 1;

    auto add = [&](const char* layer, doc::EntityKind kind) {
        doc::Common common;
        common.layer = layer;
        (void)d.add_entity(doc::Space::model(), std::move(common), std::move(kind));
    };

    const double b = 0.41421356237309503;  // tan 22.5°: quarter arcs
    add("Outline", closed_polyline({{{1.5, 1}, 0}, {{8.5, 1}, b}, {{9, 1.5}, 0}, {{9, 5.5}, b},
                                    {{8.5, 6}, 0}, {{1.5, 6}, b}, {{1, 5.5}, 0}, {{1, 1.5}, b}}));
    for (const Vec2 c : {Vec2{2, 2}, Vec2{8, 2}, Vec2{2, 5}, Vec2{8, 5}}) {
        add("Outline", doc::Circle{at(c.x, c.y), 0.3125});
        add("Center", doc::Line{at(c.x - 0.55, c.y), at(c.x + 0.55, c.y)});
        add("Center", doc::Line{at(c.x, c.y - 0.55), at(c.x, c.y + 0.55)});
    }
    add("Outline", doc::Circle{at(5, 3.5), 1.5});
    add("Outline", doc::Circle{at(5, 3.5), 0.875});
    add("Hidden", doc::Circle{at(5, 3.5), 1.125});
    add("Center", doc::Line{at(3.1, 3.5), at(6.9, 3.5)});
    add("Center", doc::Line{at(5, 1.6), at(5, 5.4)});
    add("Outline", closed_polyline({{{4, 1.5}, 0}, {{6, 1.5}, 1}, {{6, 1.9}, 0}, {{4, 1.9}, 1}}));
    add("Outline", rectangle(11, 1, 11.5, 6));
    add("Outline", rectangle(11.5, 2, 13, 5));
    add("Outline", doc::Line{at(11, 2.625), at(13, 2.625)});
    add("Outline", doc::Line{at(11, 4.375), at(13, 4.375)});
    add("Center", doc::Line{at(10.6, 3.5), at(13.4, 3.5)});
    add("Hatch", rectangle_hatch(11, 4.375, 11.5, 6));
    add("Hatch", rectangle_hatch(11, 1, 11.5, 2.625));
    add("Hatch", rectangle_hatch(11.5, 4.375, 13, 5));
    add("Hatch", rectangle_hatch(11.5, 2, 13, 2.625));

    add("Dimensions", linear(0, {1, 1}, {9, 1}, {5, 0.35}));
    add("Dimensions", linear(std::acos(-1.0) / 2, {1, 1}, {1, 6}, {0.3, 3.5}));
    add("Dimensions", linear(0, {2, 5}, {8, 5}, {5, 6.6}));
    add("Dimensions", linear(0, {11, 6}, {13, 5}, {12, 6.6}));
    doc::Dimension diameter = dimension(doc::DimKind{doc::DimKind::Diameter{}});
    diameter.defpt = at(6.045060064020748, 4.576034136349284);
    diameter.p15 = at(3.954939935979252, 2.4239658636507158);
    add("Dimensions", std::move(diameter));
    doc::Dimension radius = dimension(doc::DimKind{doc::DimKind::Radius{}});
    radius.defpt = at(8, 2);
    radius.p15 = at(8.239013183526403, 1.7986819727382215);
    radius.text = "4X <>";
    add("Dimensions", std::move(radius));

    add("Notes", text("SECTION A-A", {10.8, -0.3}, 0.16));
    add("Notes", text("FRONT VIEW", {4.1, -0.3}, 0.16));
    doc::MText notes;
    notes.insert = at(14.2, 6.2);
    notes.height = 0.12;
    notes.width = 3.4;
    notes.attach = 1;
    notes.line_spacing = 1.0;
    notes.style = "Standard";
    notes.contents =
        "NOTES:\\P1. MATERIAL: 6061-T6 ALUMINUM.\\P2. BREAK ALL SHARP EDGES 0.02 MAX.\\P3. BORE %%c1.750 THRU, "
        "H7.\\P4. FINISH: CLEAR ANODIZE.";
    add("Notes", std::move(notes));

    add("Title", rectangle(14, -0.5, 18, 1.5));
    add("Title", doc::Line{at(14, 0.7), at(18, 0.7)});
    add("Title", doc::Line{at(14, 0.1), at(18, 0.1)});
    add("Title", doc::Line{at(16, -0.5), at(16, 0.1)});
    add("Title", text("MOUNTING BRACKET", {14.15, 1.0}, 0.22));
    add("Title", text("PLANDRIX SAMPLE  DWG NO. PX-0001", {14.15, 0.32}, 0.12));
    add("Title", text("SCALE 1:1", {14.15, -0.28}, 0.12));
    add("Title", text("SHEET 1 OF 1", {16.15, -0.28}, 0.12));
    add("Title", rectangle(-0.5, -0.5, 18, 7.5));
    return d;
}

}  // namespace plandrix::engine
