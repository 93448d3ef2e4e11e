#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "doc/entity_json.hpp"

namespace plandrix::doc {
namespace {

using nlohmann::json;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The text form must be exactly `expected` (declared order, our number
// layout); the value form must hold the same members, compared as printed
// texts so that an integer written where a real belongs (or the reverse)
// shows up as a difference.
void expect_view(const EntityKind& kind, const char* expected) {
    EXPECT_EQ(entity_kind_text(kind), expected);
    EXPECT_EQ(kind.serialize().dump(), json::parse(expected).dump());
}

TEST(CommonJson, DefaultsLeaveOutEmptyScalesAndXdata) {
    EXPECT_EQ(Common{}.serialize().dump(),
              R"({"color":{"kind":"byLayer"},"extrusion":{"x":0.0,"y":0.0,"z":1.0},"layer":"0",)"
              R"("linetype":"ByLayer","lineweight":"byLayer","ltscale":1.0,"plotStyle":"ByLayer",)"
              R"("thickness":0.0,"transparency":"byLayer","visible":true})");
}

TEST(CommonJson, EveryPropertyForm) {
    Common c;
    c.layer = "Walls";
    c.color = Color::index(1);
    c.lineweight = {Lineweight::Mm100{25}};
    c.transparency = {Transparency::Percent{0}};
    c.thickness = kNan;
    c.anno_scales = {{"1:50", 1, 50}};
    c.xdata = {{1001, "PLANDRIX"}, {-3, "a\"b"}};
    const json j = c.serialize();
    EXPECT_EQ(j["layer"], "Walls");
    EXPECT_EQ(j["lineweight"].dump(), R"({"mm100":25})");
    EXPECT_EQ(j["transparency"].dump(), R"({"percent":0})");
    EXPECT_TRUE(j["thickness"].is_null());
    EXPECT_EQ(j["annoScales"].dump(), R"([{"drawingUnits":50.0,"name":"1:50","paperUnits":1.0}])");
    EXPECT_EQ(j["xdata"].dump(), R"([{"code":1001,"value":"PLANDRIX"},{"code":-3,"value":"a\"b"}])");

    c.anno_scales.clear();
    EXPECT_FALSE(c.serialize().contains("annoScales"));
    EXPECT_TRUE(c.serialize().contains("xdata"));
}

TEST(CommonJson, LineweightAndTransparencyForms) {
    EXPECT_EQ(Lineweight{Lineweight::ByBlock{}}.serialize(), "byBlock");
    EXPECT_EQ(Lineweight{Lineweight::Default{}}.serialize(), "default");
    EXPECT_EQ(Transparency{Transparency::ByBlock{}}.serialize(), "byBlock");
    EXPECT_EQ(Transparency{Transparency::Percent{90}}.serialize().dump(), R"({"percent":90})");
}

TEST(EntityJson, CurveKinds) {
    expect_view(Line{{1, 2, 3}, {4, 5, 6}},
                R"({"type":"line","a":{"x":1.0,"y":2.0,"z":3.0},"b":{"x":4.0,"y":5.0,"z":6.0}})");
    expect_view(Point{{5, 5, 0}, 0}, R"({"type":"point","p":{"x":5.0,"y":5.0,"z":0.0},"angle":0.0})");
    // Angles are the stored radians.
    expect_view(Arc{{0, 0, 0}, 2, 0, std::numbers::pi / 2},
                R"({"type":"arc","center":{"x":0.0,"y":0.0,"z":0.0},"radius":2.0,"start":0.0,)"
                R"("end":1.5707963267948966})");
    expect_view(Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * std::numbers::pi},
                R"({"type":"ellipse","center":{"x":0.0,"y":0.0,"z":0.0},"major":{"x":2.0,"y":0.0,"z":0.0},)"
                R"("ratio":0.5,"start":0.0,"end":6.283185307179586})");
    expect_view(Polyline3d{{{0, 0, 1}}, true},
                R"({"type":"polyline3d","points":[{"x":0.0,"y":0.0,"z":1.0}],"closed":true})");
    expect_view(Helix{.center = {}, .base_radius = 1, .top_radius = 2, .height = 3, .turns = 1.5,
                      .start_angle = 0, .ccw = false, .constrain = HelixConstrain::TurnHeight},
                R"({"type":"helix","center":{"x":0.0,"y":0.0,"z":0.0},"baseRadius":1.0,"topRadius":2.0,)"
                R"("height":3.0,"turns":1.5,"startAngle":0.0,"ccw":false,"constrain":"turnHeight"})");
}

TEST(EntityJson, NonFiniteRealsAreNull) {
    expect_view(Circle{{kNan, 0, 0}, std::numeric_limits<double>::infinity()},
                R"({"type":"circle","center":{"x":null,"y":0.0,"z":0.0},"radius":null})");
}

TEST(EntityJson, RayAndXLineDifferOnlyInType) {
    const RayLine r{{1, 1, 0}, {0, 0, 1}};
    json ray = EntityKind(Ray{r}).serialize();
    json xline = EntityKind(XLine{r}).serialize();
    EXPECT_EQ(ray["type"], "ray");
    EXPECT_EQ(xline["type"], "xLine");
    ray.erase("type");
    xline.erase("type");
    EXPECT_EQ(ray, xline);
    EXPECT_EQ(ray.dump(), R"({"base":{"x":1.0,"y":1.0,"z":0.0},"dir":{"x":0.0,"y":0.0,"z":1.0}})");
}

TEST(EntityJson, LightPolylineKeepsFieldNames) {
    LwPolyline p;
    p.vertices = {{{0, 0}, 1, 0.5, 0.25}, {{1, 0}, 0, 0, 0}};
    p.closed = true;
    p.const_width = 0.1;
    expect_view(p, R"({"type":"lwPolyline","vertices":[)"
                   R"({"p":{"x":0.0,"y":0.0},"bulge":1.0,"start_width":0.5,"end_width":0.25},)"
                   R"({"p":{"x":1.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0}],)"
                   R"("closed":true,"const_width":0.1,"elevation":0.0,"plinegen":false})");
    expect_view(LwPolyline{},
                R"({"type":"lwPolyline","vertices":[],"closed":false,"const_width":0.0,"elevation":0.0,"plinegen":false})");
}

TEST(EntityJson, SplineFitOptions) {
    Spline s;
    s.degree = 3;
    s.knots = {0, 0, 1, 1};
    s.control = {{0, 0}, {1, 1}};
    expect_view(s, R"({"type":"spline","degree":3,"knots":[0.0,0.0,1.0,1.0],)"
                   R"("control":[{"x":0.0,"y":0.0},{"x":1.0,"y":1.0}],"weights":[],"fit":[],"closed":false,)"
                   R"("fit_opts":{"knots":"Chord","start_tangent":null,"end_tangent":null,"tolerance":0.0}})");

    s.fit_opts = {KnotParam::SqrtChord, Vec2{1, 0}, std::nullopt, 0.5};
    EXPECT_EQ(EntityKind(s).serialize()["fit_opts"].dump(),
              R"({"end_tangent":null,"knots":"SqrtChord","start_tangent":{"x":1.0,"y":0.0},"tolerance":0.5})");
    s.fit_opts.knots = KnotParam::Uniform;
    EXPECT_EQ(EntityKind(s).serialize()["fit_opts"]["knots"], "Uniform");
}

TEST(EntityJson, TextWithoutSecondAlignmentPoint) {
    Text t;
    t.insert = {1, 2, 0};
    t.height = 2.5;
    t.value = "Hi";
    t.rotation = std::numbers::pi / 2;
    t.halign = TextHAlign::Middle;
    t.valign = TextVAlign::Middle;
    expect_view(t, R"({"type":"text","insert":{"x":1.0,"y":2.0,"z":0.0},"alignPt":null,"height":2.5,)"
                   R"("value":"Hi","rotation":1.5707963267948966,"widthFactor":1.0,"oblique":0.0,)"
                   R"("style":"Standard","halign":"middle","valign":"middle"})");
    t.align_pt = Vec3{3, 2, 0};
    t.halign = TextHAlign::Fit;
    t.valign = TextVAlign::Top;
    const json j = EntityKind(t).serialize();
    EXPECT_EQ(j["alignPt"].dump(), R"({"x":3.0,"y":2.0,"z":0.0})");
    EXPECT_EQ(j["halign"], "fit");
    EXPECT_EQ(j["valign"], "top");
}

TEST(EntityJson, MTextColumns) {
    MText m;
    m.attach = 5;
    m.contents = "A\\PB";
    expect_view(m, R"({"type":"mText","insert":{"x":0.0,"y":0.0,"z":0.0},"height":0.0,"width":0.0,"attach":5,)"
                   R"("rotation":0.0,"style":"","contents":"A\\PB","lineSpacing":1.0,"lineSpacingExact":false})");

    m.columns = MTextColumns{ColumnKind::Static, 2, 1, 10, false, {}, false};
    EXPECT_EQ(EntityKind(m).serialize()["columns"].dump(),
              R"({"autoHeight":false,"count":2,"flowReversed":false,"gutter":1.0,"height":10.0,"type":"static"})");
    m.columns->kind = ColumnKind::Dynamic;
    m.columns->heights = {4, 6};
    const json cols = EntityKind(m).serialize()["columns"];
    EXPECT_EQ(cols["type"], "dynamic");
    EXPECT_EQ(cols["heights"].dump(), "[4.0,6.0]");
}

TEST(EntityJson, AttributeDefinitionMembers) {
    AttDef a;
    a.tag = "NAME";
    a.prompt = "Name?";
    json j = EntityKind(a).serialize();
    // Nothing optional is set: exactly these members, and the nested text
    // carries no type.
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"constant", "invisible", "prompt", "tag", "text", "type"}));
    EXPECT_FALSE(j["text"].contains("type"));
    EXPECT_EQ(j["text"]["style"], "Standard");

    a.props.color = Color::index(3);
    a.modes.lock_position = true;
    a.multiline = MultilineAttrib{MText{}, "x"};
    j = EntityKind(a).serialize();
    EXPECT_EQ(j["props"].dump(), R"({"color":{"kind":"index","value":3}})");
    EXPECT_EQ(j["modes"].dump(), R"({"lockPosition":true,"preset":false,"verify":false})");
    EXPECT_EQ(j["multiline"]["readAs"], "x");
    EXPECT_FALSE(j["multiline"]["mtext"].contains("type"));

    a.props = {"L", std::nullopt, "DASHED", Lineweight{Lineweight::Mm100{30}}};
    EXPECT_EQ(EntityKind(a).serialize()["props"].dump(),
              R"({"layer":"L","linetype":"DASHED","lineweight":{"mm100":30}})");
}

TEST(EntityJson, BlockReference) {
    Insert r;
    r.block = "DOOR";
    r.attribs.emplace_back().tag = "T";
    r.cols = 3;
    r.rows = 2;
    r.col_spacing = 10;
    r.row_spacing = 5;
    json j = EntityKind(r).serialize();
    EXPECT_FALSE(j.contains("clip"));
    EXPECT_EQ(j["scale"].dump(), R"({"x":1.0,"y":1.0,"z":1.0})");
    EXPECT_EQ(j["cols"].dump(), "3");
    EXPECT_EQ(j["rowSpacing"].dump(), "5.0");
    ASSERT_EQ(j["attribs"].size(), 1u);
    EXPECT_FALSE(j["attribs"][0].contains("type"));
    EXPECT_EQ(j["attribs"][0]["tag"], "T");

    r.clip = ClipBoundary{{{0, 0}, {2, 3}}, true, false};
    EXPECT_EQ(EntityKind(r).serialize()["clip"].dump(),
              R"({"enabled":true,"inverted":false,"points":[{"x":0.0,"y":0.0},{"x":2.0,"y":3.0}]})");
}

TEST(EntityJson, DimensionLeavesOutEmptyParts) {
    Dimension d;
    d.style = "Standard";
    json j = EntityKind(d).serialize();
    EXPECT_FALSE(j.contains("overrides"));
    EXPECT_FALSE(j.contains("assoc"));
    EXPECT_FALSE(j.contains("marks"));
    EXPECT_TRUE(j["block"].is_null());
    EXPECT_EQ(j["kind"].dump(), R"({"linear":{"rotation":0.0}})");
    for (const char* key : {"defpt", "textMid", "p13", "p14", "p15", "p16", "text", "style", "measurement",
                            "textRotation", "userTextPos", "insertionPoint"})
        EXPECT_TRUE(j.contains(key)) << key;
}

TEST(EntityJson, DimensionKindsSnapsAndMarks) {
    const std::pair<DimKind, const char*> kinds[] = {
        {{DimKind::Linear{0.5}}, R"({"linear":{"rotation":0.5}})"},
        {{DimKind::Aligned{}}, R"("aligned")"},
        {{DimKind::Angular{}}, R"("angular")"},
        {{DimKind::Angular3P{}}, R"("angular3P")"},
        {{DimKind::Diameter{}}, R"("diameter")"},
        {{DimKind::Radius{}}, R"("radius")"},
        {{DimKind::Ordinate{true}}, R"({"ordinate":{"x_type":true}})"},
        {{DimKind::ArcLength{}}, R"("arcLength")"},
    };
    for (const auto& [kind, text] : kinds) {
        Dimension d;
        d.kind = kind;
        EXPECT_EQ(EntityKind(d).serialize()["kind"].dump(), text);
    }

    const std::pair<DimSnap, const char*> snaps[] = {
        {{DimSnap::Start{}}, R"("start")"},
        {{DimSnap::End{}}, R"("end")"},
        {{DimSnap::Mid{}}, R"("mid")"},
        {{DimSnap::Center{}}, R"("center")"},
        {{DimSnap::OnCircle{0.25}}, R"({"onCircle":{"angle":0.25}})"},
        {{DimSnap::Intersection{Handle{0x2F}}}, R"({"intersection":{"other":47}})"},
        {{DimSnap::Vertex{4}}, R"({"vertex":{"index":4}})"},
    };
    for (const auto& [snap, text] : snaps) {
        Dimension d;
        d.assoc = {{"p13", Handle{0x1A}, snap}};
        const json a = EntityKind(d).serialize()["assoc"];
        EXPECT_EQ(a[0]["snap"].dump(), text);
        EXPECT_EQ(a[0]["handle"].dump(), "26");
        EXPECT_EQ(a[0]["point"], "p13");
    }

    Dimension d;
    d.overrides = {{"textHeight", 0.25}, {"decimals", 2}};
    d.marks.breaks = {{{1, 2, 0}, 0.125, true}};
    json j = EntityKind(d).serialize();
    EXPECT_EQ(j["overrides"].dump(), R"({"decimals":2,"textHeight":0.25})");
    EXPECT_EQ(j["marks"].dump(), R"({"breaks":[{"at":{"x":1.0,"y":2.0,"z":0.0},"auto":true,"size":0.125}]})");

    d.marks = {};
    d.marks.inspect = Inspection{2, "A", "100%"};
    d.marks.oblique = 0.5;
    d.marks.jogged = JoggedRadius{{1, 1, 0}, {2, 2, 0}};
    j = EntityKind(d).serialize();
    EXPECT_EQ(j["marks"]["inspect"].dump(), R"({"label":"A","rate":"100%","shape":2})");
    EXPECT_EQ(j["marks"]["oblique"].dump(), "0.5");
    EXPECT_EQ(j["marks"]["jogged"]["jog"].dump(), R"({"x":2.0,"y":2.0,"z":0.0})");
    EXPECT_FALSE(j["marks"].contains("breaks"));
    EXPECT_FALSE(j["marks"].contains("jogLine"));
}

TEST(EntityJson, LeadersAndMultileaders) {
    expect_view(Leader{{{0, 0, 0}}, false, true, "Standard"},
                R"({"type":"leader","vertices":[{"x":0.0,"y":0.0,"z":0.0}],"arrow":false,"spline":true,"style":"Standard"})");

    MLeader m;
    m.leaders = {{{0, 0, 0}, {1, 1, 0}}, {}};
    m.text = MText{};
    json j = EntityKind(m).serialize();
    EXPECT_EQ(j["leaders"].size(), 2u);
    EXPECT_EQ(j["leaders"][1].dump(), "[]");
    EXPECT_TRUE(j["block"].is_null());
    EXPECT_FALSE(j["text"].contains("type"));
    EXPECT_EQ(j["text"]["lineSpacing"].dump(), "1.0");

    m.text.reset();
    m.block.emplace().block = "TAG";
    j = EntityKind(m).serialize();
    EXPECT_TRUE(j["text"].is_null());
    EXPECT_EQ(j["block"]["block"], "TAG");
    EXPECT_FALSE(j["block"].contains("type"));
}

TEST(EntityJson, ToleranceAndTable) {
    expect_view(Tolerance{{1, 0, 0}, {1, 0, 0}, "Standard", "{\\Fgdt;j}"},
                R"({"type":"tolerance","insert":{"x":1.0,"y":0.0,"z":0.0},"dir":{"x":1.0,"y":0.0,"z":0.0},)"
                R"("style":"Standard","text":"{\\Fgdt;j}"})");

    Table t;
    t.col_widths = {2, 3, 4};
    t.row_heights = {1, 1};
    t.cells = {{TableCell{"A", std::pair<std::uint32_t, std::uint32_t>{1, 2}, "", std::nullopt, std::nullopt},
                TableCell{}, TableCell{"", std::nullopt, "Data", "=A1", 0.5}},
               {TableCell{}, TableCell{}, TableCell{}}};
    json j = EntityKind(t).serialize();
    EXPECT_FALSE(j.contains("rowStyles"));
    EXPECT_FALSE(j.contains("breaks"));
    EXPECT_FALSE(j.contains("dataLink"));
    EXPECT_EQ(j["colWidths"].dump(), "[2.0,3.0,4.0]");
    EXPECT_EQ(j["cells"][0][0].dump(), R"({"merged":[1,2],"text":"A"})");
    EXPECT_EQ(j["cells"][0][1].dump(), R"({"merged":null,"text":""})");
    EXPECT_EQ(j["cells"][0][2].dump(), R"({"formula":"=A1","merged":null,"style":"Data","text":"","textHeight":0.5})");

    t.row_styles = {"Title", "Data"};
    t.breaks = TableBreak{true, BreakDirection::Down, false, false, 10, {}, 0, {{1, 2}}};
    t.data_link = DataLink{"a.xlsx", 3};
    j = EntityKind(t).serialize();
    EXPECT_EQ(j["rowStyles"].dump(), R"(["Title","Data"])");
    EXPECT_EQ(j["breaks"].dump(),
              R"({"direction":"down","enabled":true,"height":10.0,"heights":[],"offsets":[{"x":1.0,"y":2.0}],)"
              R"("repeatBottom":false,"repeatTop":false,"spacing":0.0})");
    EXPECT_EQ(j["dataLink"].dump(), R"({"path":"a.xlsx","startRow":3})");
}

TEST(EntityJson, Multiline) {
    MLine m;
    m.style = "STANDARD";
    m.justification = MLineJustification::Zero;
    m.vertices = {{{0, 0, 0}, {}}, {{5, 0, 0}, {{1, 0.5, 1.5}}}};
    json j = EntityKind(m).serialize();
    EXPECT_EQ(j["justification"], "zero");
    EXPECT_EQ(j["def"], m.def.to_json());
    // A vertex without cuts has no "cuts" member.
    EXPECT_EQ(j["vertices"][0].dump(), R"({"p":{"x":0.0,"y":0.0,"z":0.0}})");
    EXPECT_EQ(j["vertices"][1]["cuts"].dump(), R"([{"element":1,"end":1.5,"start":0.5}])");
    EXPECT_EQ(j["noStartCaps"], false);
    EXPECT_EQ(j["noEndCaps"], false);
    m.justification = MLineJustification::Bottom;
    EXPECT_EQ(EntityKind(m).serialize()["justification"], "bottom");
}

TEST(EntityJson, HatchAndRegion) {
    Hatch h;
    h.pattern = "SOLID";
    h.solid = true;
    h.loops = {HatchLoop{{{{0, 0}, 0, 0, 0}}, true, {}}};
    json j = EntityKind(h).serialize();
    EXPECT_FALSE(j.contains("patternLines"));
    EXPECT_FALSE(j["loops"][0].contains("sources"));
    EXPECT_TRUE(j["gradient"].is_null());
    EXPECT_TRUE(j["background"].is_null());
    EXPECT_EQ(j["origin"].dump(), R"({"x":0.0,"y":0.0})");
    EXPECT_EQ(j["style"].dump(), "0");

    h.loops[0].sources = {Handle{0x2A}};
    h.pattern_lines = {PatternLine{0.75, {0, 0}, {0.5, 1}, {1, -0.5, 0}}};
    h.gradient = Gradient{"LINEAR", Color::index(1), Color::by_block(), 0.5, true};
    h.background = Color::true_color({1, 2, 3});
    j = EntityKind(h).serialize();
    EXPECT_EQ(j["loops"][0]["sources"].dump(), "[42]");
    EXPECT_EQ(j["patternLines"].dump(), R"([{"angle":0.75,"dashes":[1.0,-0.5,0.0],"delta":[0.5,1.0],"origin":[0.0,0.0]}])");
    EXPECT_EQ(j["gradient"].dump(),
              R"({"angle":0.5,"centered":true,"color1":{"kind":"index","value":1},"color2":{"kind":"byBlock"},"name":"LINEAR"})");
    EXPECT_EQ(j["background"].dump(), R"({"kind":"true","value":[1,2,3]})");

    expect_view(Region{{HatchLoop{{}, false, {Handle{1}}}}},
                R"({"type":"region","loops":[{"vertices":[],"outer":false,"sources":[1]}]})");
}

TEST(EntityJson, SolidsFacesAndMeshes) {
    const std::array<Vec3, 4> c{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}};
    const char* corners = R"([{"x":0.0,"y":0.0,"z":0.0},{"x":1.0,"y":0.0,"z":0.0},)"
                          R"({"x":0.0,"y":1.0,"z":0.0},{"x":1.0,"y":1.0,"z":0.0}])";
    expect_view(Solid{c}, (std::string(R"({"type":"solid","corners":)") + corners + "}").c_str());
    expect_view(Trace{c}, (std::string(R"({"type":"trace","corners":)") + corners + "}").c_str());
    expect_view(Face3d{c, 15},
                (std::string(R"({"type":"face3d","corners":)") + corners + R"(,"hidden_edges":15})").c_str());
    expect_view(PolyfaceMesh{{{0, 0, 0}}, {{1, -2, 3, 0}}},
                R"({"type":"polyfaceMesh","vertices":[{"x":0.0,"y":0.0,"z":0.0}],"faces":[[1,-2,3,0]]})");
}

TEST(EntityJson, ViewportOptionalMembers) {
    Viewport v;
    v.id = 2;
    json j = EntityKind(v).serialize();
    EXPECT_FALSE(j.contains("twist"));
    EXPECT_FALSE(j.contains("clip"));
    EXPECT_FALSE(j.contains("layerColors"));
    EXPECT_EQ(j["frozenLayers"].dump(), "[]");
    EXPECT_EQ(j["on"], true);
    EXPECT_EQ(j["viewCenter"].dump(), R"({"x":0.0,"y":0.0})");

    v.twist = -0.0;
    EXPECT_FALSE(EntityKind(v).serialize().contains("twist"));
    v.twist = kNan;
    j = EntityKind(v).serialize();
    ASSERT_TRUE(j.contains("twist"));
    EXPECT_TRUE(j["twist"].is_null());

    v.twist = 0.25;
    v.clip = Handle{0x2F};
    v.layer_colors = {{"0", Color::index(1)}};
    j = EntityKind(v).serialize();
    EXPECT_EQ(j["twist"].dump(), "0.25");
    EXPECT_EQ(j["clip"].dump(), "47");
    EXPECT_EQ(j["layerColors"].dump(), R"([["0",{"kind":"index","value":1}]])");
}

TEST(EntityJson, ImageOptionalMembers) {
    Image im;
    im.path = "a.png";
    im.clipping = true;
    im.display = 7;
    json j = EntityKind(im).serialize();
    EXPECT_FALSE(j.contains("name"));
    EXPECT_FALSE(j.contains("clip"));
    EXPECT_EQ(j["clipping"], true);
    EXPECT_EQ(j["display"].dump(), "7");
    EXPECT_EQ(j["brightness"].dump(), "50");
    EXPECT_EQ(j["pixelSize"].dump(), R"({"x":0.0,"y":0.0})");
    EXPECT_TRUE(j.contains("resolutionUnits"));

    im.name = "logo";
    im.clip = {{0, 0}, {4, 4}};
    j = EntityKind(im).serialize();
    EXPECT_EQ(j["name"], "logo");
    EXPECT_EQ(j["clip"].size(), 2u);
}

TEST(EntityJson, WipeoutAndUnknown) {
    expect_view(Wipeout{{{0, 0}, {10, 0}, {10, 5}}},
                R"({"type":"wipeout","boundary":[{"x":0.0,"y":0.0},{"x":10.0,"y":0.0},{"x":10.0,"y":5.0}]})");
    expect_view(Wipeout{}, R"({"type":"wipeout","boundary":[]})");
    // Every group survives in order, values as text.
    expect_view(Unknown{"ACAD_PROXY_ENTITY", {{100, "AcDbProxyEntity"}, {90, "498"}, {10, " 1.5"}, {90, "1"}}},
                R"({"type":"unknown","dxf_type":"ACAD_PROXY_ENTITY","tags":[{"code":100,"value":"AcDbProxyEntity"},)"
                R"({"code":90,"value":"498"},{"code":10,"value":" 1.5"},{"code":90,"value":"1"}]})");
}

}  // namespace
}  // namespace plandrix::doc
