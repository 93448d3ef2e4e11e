#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/entity.hpp"
#include "doc/entity_json.hpp"
#include "doc/json_text.hpp"

namespace plandrix::doc {
namespace {

using nlohmann::json;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string real_text(double v) {
    std::string out;
    append_json_real(out, v);
    return out;
}

TEST(JsonText, NumberLayout) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {1.0, "1.0"},
        {-2.5, "-2.5"},
        {0.25, "0.25"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {2.5e-7, "2.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e20, "1.5e+20"},
        {123456.789, "123456.789"},
        {0.1, "0.1"},
        {std::numbers::pi / 2, "1.5707963267948966"},
        {-0.0, "-0.0"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {kNan, "null"},
        {kInf, "null"},
        {-kInf, "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(real_text(c.value), c.text) << c.text;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtod(real_text(c.value).c_str(), nullptr), c.value) << c.text;
        }
    }
}

TEST(JsonText, StringsAreEscapedAndBadUtf8Replaced) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
        // A cut-off sequence is one replacement; a stray continuation byte another.
        {"\xE2\x82" "x\x80", "\"\xEF\xBF\xBDx\xEF\xBF\xBD\""},
        // Surrogates and overlong forms are not UTF-8.
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_string(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(JsonText, WriterSeparatesMembersAndPrintsValueTrees) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("a");
    w.begin_array();
    w.integer(-3);
    w.unsigned_integer(18446744073709551615ull);
    w.begin_object();
    w.end_object();
    w.null();
    w.end_array();
    w.key("b");
    w.value(json{{"type", "x"}, {"a", 1.0}, {"n", kNan}, {"s", "\xFF"}});
    w.end_object();
    // A printed value tree keeps its sorted keys ("type" after "a").
    EXPECT_EQ(out, "{\"a\":[-3,18446744073709551615,{},null],\"b\":{\"a\":1.0,\"n\":null,\"s\":\"\xEF\xBF\xBD\",\"type\":\"x\"}}");
}

TEST(JsonText, ValueTreeFiniteness) {
    EXPECT_TRUE(json_value_is_finite(json::object()));
    EXPECT_TRUE(json_value_is_finite(json::array()));
    EXPECT_TRUE(json_value_is_finite(json{{"a", {{"b", {"x", 1, nullptr, true}}}}}));
    EXPECT_FALSE(json_value_is_finite(json{{"a", {1.0, {{"b", kInf}}}}}));
    EXPECT_FALSE(json_value_is_finite(json(kNan)));
}

std::string props_text(const Common& c) {
    std::string out;
    JsonWriter w(out);
    entity_props_json(c, w);
    return out;
}

TEST(CommonPropsText, DefaultsAndOptionalLists) {
    EXPECT_EQ(props_text(Common{}),
              R"({"layer":"0","color":{"kind":"byLayer"},"linetype":"ByLayer","lineweight":"byLayer",)"
              R"("ltscale":1.0,"transparency":"byLayer","visible":true,"thickness":0.0,)"
              R"("extrusion":{"x":0.0,"y":0.0,"z":1.0},"plotStyle":"ByLayer"})");

    Common c;
    c.layer = "A\"B";
    c.color = Color::true_color({0, 0, 0});
    c.lineweight = {Lineweight::Mm100{25}};
    c.transparency = {Transparency::Percent{0}};
    c.ltscale = kNan;
    c.xdata = {{1001, "PLANDRIX"}, {-3, "x"}};
    EXPECT_EQ(props_text(c),
              R"({"layer":"A\"B","color":{"kind":"true","value":[0,0,0]},"linetype":"ByLayer",)"
              R"("lineweight":{"mm100":25},"ltscale":null,"transparency":{"percent":0},"visible":true,)"
              R"("thickness":0.0,"extrusion":{"x":0.0,"y":0.0,"z":1.0},"plotStyle":"ByLayer",)"
              R"("xdata":[{"code":1001,"value":"PLANDRIX"},{"code":-3,"value":"x"}]})");

    // Different non-finite values give the same text.
    Common d = c;
    d.ltscale = kInf;
    EXPECT_EQ(props_text(c), props_text(d));

    c.anno_scales = {{"1:50", 1, 50}};
    EXPECT_NE(props_text(c).find(R"("annoScales":[{"name":"1:50","paperUnits":1.0,"drawingUnits":50.0}],"xdata")"),
              std::string::npos);
}

TEST(CommonPropsText, FinitenessCoversTheRealsOnly) {
    Common c;
    EXPECT_TRUE(common_all_finite(c));
    c.extrusion.z = kNan;
    EXPECT_FALSE(common_all_finite(c));
    c = Common{};
    c.anno_scales = {{"bad", 1, kInf}};
    EXPECT_FALSE(common_all_finite(c));

    Entity e;
    e.kind = Line{{0, 0, 0}, {1, 2, 0}};
    EXPECT_TRUE(entity_all_finite(e));
    e.common.thickness = kInf;
    EXPECT_FALSE(entity_all_finite(e));
}

// One row per kind: the exact text form. The value form must carry the same
// members (its keys sorted).
// A record with a few members set, the rest default.
template <class T, class F>
T make(F set) {
    T r;
    set(r);
    return r;
}

TEST(EntityText, EveryKind) {
    Dimension dim;
    dim.kind = DimKind{DimKind::Linear{0.0}};
    dim.style = "Standard";
    dim.assoc = {{"p13", Handle{0x1A}, DimSnap{DimSnap::Start{}}}};
    dim.marks.inspect = Inspection{1, "A", "100%"};
    dim.overrides = {{"scale", 2.0}, {"dimLinetype", "HIDDEN"}};

    MLeader ml;
    ml.leaders = {{{0, 0, 0}, {1, 1, 0}}};
    ml.block = make<Insert>([](Insert& r) { r.block = "B"; });

    Hatch hatch;
    hatch.pattern = "ANSI31";
    hatch.loops = {HatchLoop{{{{0, 0}, 0, 0, 0}}, true, {Handle{0x2A}}}};
    hatch.pattern_lines = {PatternLine{0.0, {0, 0}, {0, 1}, {}}};

    MLine mline;
    mline.style = "STANDARD";
    mline.vertices = {{{0, 0, 0}, {}}, {{5, 0, 0}, {{1, 0.5, 1.5}}}};

    Viewport vp;
    vp.id = 2;
    vp.layer_colors = {{"0", Color::index(1)}};
    vp.clip = Handle{0x2F};

    Table table;
    table.col_widths = {1.0};
    table.row_heights = {kNan};
    table.cells = {{TableCell{"x", std::pair<std::uint32_t, std::uint32_t>{1, 2}, "", std::nullopt, std::nullopt}}};
    table.style = "Standard";
    table.text_height = 2.5;
    table.breaks = make<TableBreak>([](TableBreak& b) { b.direction = BreakDirection::Down; });

    Spline spline;
    spline.degree = 1;
    spline.knots = {0, 0, 1, 1};
    spline.control = {{0, 0}, {1, 0}};

    Text text;
    text.value = "T";
    text.halign = TextHAlign::Middle;
    text.valign = TextVAlign::Middle;

    MText mtext;
    mtext.style = "Standard";
    mtext.columns = MTextColumns{};

    AttDef attdef;
    attdef.tag = "TAG";
    attdef.modes.lock_position = true;

    const std::string v0 = R"({"x":0.0,"y":0.0,"z":0.0})";
    const std::string p0 = R"({"x":0.0,"y":0.0})";
    const std::string text_body =
        R"("insert":)" + v0 + R"(,"alignPt":null,"height":0.0,"value":"T","rotation":0.0,"widthFactor":1.0,)"
        R"("oblique":0.0,"style":"Standard","halign":"middle","valign":"middle")";
    const std::string mtext_body = R"("insert":)" + v0 +
                                   R"(,"height":0.0,"width":0.0,"attach":1,"rotation":0.0,"style":"Standard",)"
                                   R"("contents":"","lineSpacing":1.0,"lineSpacingExact":false)";
    const std::string insert_body = R"("block":"B","insert":)" + v0 +
                                    R"(,"scale":{"x":1.0,"y":1.0,"z":1.0},"rotation":0.0,"attribs":[],"cols":1,)"
                                    R"("rows":1,"colSpacing":0.0,"rowSpacing":0.0)";

    const struct {
        EntityKind kind;
        std::string text;
    } cases[] = {
        {Line{{0, 0, 0}, {1, 2, 0}}, R"({"type":"line","a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":2.0,"z":0.0}})"},
        {Point{{5, 5, 0}, 0}, R"({"type":"point","p":{"x":5.0,"y":5.0,"z":0.0},"angle":0.0})"},
        {Circle{{0, 0, 0}, 2}, R"({"type":"circle","center":)" + v0 + R"(,"radius":2.0})"},
        {Arc{{0, 0, 0}, 1, 0, std::numbers::pi / 2},
         R"({"type":"arc","center":)" + v0 + R"(,"radius":1.0,"start":0.0,"end":1.5707963267948966})"},
        {Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * std::numbers::pi},
         R"({"type":"ellipse","center":)" + v0 +
             R"(,"major":{"x":2.0,"y":0.0,"z":0.0},"ratio":0.5,"start":0.0,"end":6.283185307179586})"},
        {LwPolyline{{{{0, 0}, 1, 0, 0}, {{1, 0}, 0, 0, 0}}, true, 0, 0, false},
         R"({"type":"lwPolyline","vertices":[{"p":{"x":0.0,"y":0.0},"bulge":1.0,"start_width":0.0,"end_width":0.0},)"
         R"({"p":{"x":1.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0}],"closed":true,)"
         R"("const_width":0.0,"elevation":0.0,"plinegen":false})"},
        {LwPolyline{}, R"({"type":"lwPolyline","vertices":[],"closed":false,"const_width":0.0,"elevation":0.0,"plinegen":false})"},
        {Polyline3d{{{0, 0, 1}}, true}, R"({"type":"polyline3d","points":[{"x":0.0,"y":0.0,"z":1.0}],"closed":true})"},
        {spline,
         R"({"type":"spline","degree":1,"knots":[0.0,0.0,1.0,1.0],"control":[)" + p0 +
             R"(,{"x":1.0,"y":0.0}],"weights":[],"fit":[],"closed":false,)"
             R"("fit_opts":{"knots":"Chord","start_tangent":null,"end_tangent":null,"tolerance":0.0}})"},
        {make<Helix>([](Helix& h) {
             h.base_radius = 1;
             h.top_radius = 1;
             h.height = 2;
             h.turns = 3;
             h.start_angle = std::numbers::pi / 2;
         }),
         R"({"type":"helix","center":)" + v0 +
             R"(,"baseRadius":1.0,"topRadius":1.0,"height":2.0,"turns":3.0,"startAngle":1.5707963267948966,)"
             R"("ccw":true,"constrain":"turnHeight"})"},
        {Ray{{{1, 1, 0}, {1, 0, 0}}}, R"({"type":"ray","base":{"x":1.0,"y":1.0,"z":0.0},"dir":{"x":1.0,"y":0.0,"z":0.0}})"},
        {XLine{{{1, 1, 0}, {1, 0, 0}}}, R"({"type":"xLine","base":{"x":1.0,"y":1.0,"z":0.0},"dir":{"x":1.0,"y":0.0,"z":0.0}})"},
        {text, R"({"type":"text",)" + text_body + "}"},
        {mtext, R"({"type":"mText",)" + mtext_body +
                    R"(,"columns":{"type":"dynamic","count":0,"gutter":0.0,"height":0.0,"autoHeight":false,"flowReversed":false}})"},
        {attdef,
         R"({"type":"attDef","tag":"TAG","text":{"insert":)" + v0 +
             R"(,"alignPt":null,"height":0.0,"value":"","rotation":0.0,"widthFactor":1.0,"oblique":0.0,)"
             R"("style":"Standard","halign":"left","valign":"baseline"},"invisible":false,"constant":false,)"
             R"("prompt":"","modes":{"verify":false,"preset":false,"lockPosition":true}})"},
        {make<Insert>([](Insert& r) { r.block = "B"; }), R"({"type":"insert",)" + insert_body + "}"},
        {dim,
         R"({"type":"dimension","kind":{"linear":{"rotation":0.0}},"defpt":)" + v0 + R"(,"textMid":)" + v0 +
             R"(,"p13":)" + v0 + R"(,"p14":)" + v0 + R"(,"p15":)" + v0 + R"(,"p16":)" + v0 +
             R"(,"text":"","style":"Standard","measurement":0.0,"textRotation":0.0,"userTextPos":false,)"
             R"("block":null,"insertionPoint":)" + v0 +
             R"(,"overrides":{"dimLinetype":"HIDDEN","scale":2.0},"assoc":[{"point":"p13","handle":26,"snap":"start"}],)"
             R"("marks":{"inspect":{"shape":1,"label":"A","rate":"100%"}}})"},
        {mline,
         R"({"type":"mLine","style":"STANDARD","def":{"name":"STANDARD","description":"","elements":[)"
         R"({"offset":0.5,"color":{"kind":"byLayer"},"linetype":"ByLayer"},)"
         R"({"offset":-0.5,"color":{"kind":"byLayer"},"linetype":"ByLayer"}],)"
         R"("startCaps":{"line":false,"outerArc":false,"innerArcs":false,"angle":1.5707963267948966},)"
         R"("endCaps":{"line":false,"outerArc":false,"innerArcs":false,"angle":1.5707963267948966},)"
         R"("joints":false,"fill":null},"scale":1.0,"justification":"top","closed":false,"noStartCaps":false,)"
         R"("noEndCaps":false,"vertices":[{"p":)" + v0 +
             R"(},{"p":{"x":5.0,"y":0.0,"z":0.0},"cuts":[{"element":1,"start":0.5,"end":1.5}]}]})"},
        {Leader{{{0, 0, 0}}, false, true, "Standard"},
         R"({"type":"leader","vertices":[)" + v0 + R"(],"arrow":false,"spline":true,"style":"Standard"})"},
        {ml, R"({"type":"mLeader","leaders":[[)" + v0 + R"(,{"x":1.0,"y":1.0,"z":0.0}]],"landing":)" + v0 +
                 R"(,"dogleg":0.0,"text":null,"style":"","arrowSize":0.0,"spline":false,"block":{)" + insert_body +
                 "}}"},
        {hatch,
         R"({"type":"hatch","pattern":"ANSI31","solid":false,"loops":[{"vertices":[{"p":)" + p0 +
             R"(,"bulge":0.0,"start_width":0.0,"end_width":0.0}],"outer":true,"sources":[42]}],"scale":1.0,)"
             R"("angle":0.0,"associative":false,"style":0,"elevation":0.0,"gradient":null,"origin":)" + p0 +
             R"(,"background":null,"patternLines":[{"angle":0.0,"origin":[0.0,0.0],"delta":[0.0,1.0],"dashes":[]}]})"},
        {Solid{}, R"({"type":"solid","corners":[)" + v0 + "," + v0 + "," + v0 + "," + v0 + "]}"},
        {Trace{}, R"({"type":"trace","corners":[)" + v0 + "," + v0 + "," + v0 + "," + v0 + "]}"},
        {Face3d{{}, 15}, R"({"type":"face3d","corners":[)" + v0 + "," + v0 + "," + v0 + "," + v0 + R"(],"hidden_edges":15})"},
        {PolyfaceMesh{{{0, 0, 0}}, {{1, -2, 3, 0}}},
         R"({"type":"polyfaceMesh","vertices":[)" + v0 + R"(],"faces":[[1,-2,3,0]]})"},
        {Region{{HatchLoop{{}, false, {}}}}, R"({"type":"region","loops":[{"vertices":[],"outer":false}]})"},
        {vp, R"({"type":"viewport","center":)" + v0 + R"(,"width":0.0,"height":0.0,"viewCenter":)" + p0 +
                 R"(,"viewHeight":0.0,"id":2,"locked":false,"frozenLayers":[],)"
                 R"("layerColors":[["0",{"kind":"index","value":1}]],"clip":47,"on":true})"},
        {make<Image>([](Image& r) {
             r.path = "a.png";
             r.clipping = true;
         }),
         R"({"type":"image","insert":)" + v0 + R"(,"u":)" + v0 + R"(,"v":)" + v0 + R"(,"size":)" + p0 +
             R"(,"path":"a.png","clipping":true,"display":0,"brightness":50,"contrast":50,"fade":0,"pixelSize":)" +
             p0 + R"(,"resolutionUnits":0})"},
        {Wipeout{{{0, 0}, {10, 0}, {10, 5}, {0, 5}}},
         R"({"type":"wipeout","boundary":[{"x":0.0,"y":0.0},{"x":10.0,"y":0.0},{"x":10.0,"y":5.0},{"x":0.0,"y":5.0}]})"},
        {table, R"({"type":"table","insert":)" + v0 +
                    R"(,"colWidths":[1.0],"rowHeights":[null],"cells":[[{"text":"x","merged":[1,2]}]],)"
                    R"("style":"Standard","textHeight":2.5,"title":false,"header":false,"breaks":{"enabled":false,)"
                    R"("direction":"down","repeatTop":false,"repeatBottom":false,"height":0.0,"heights":[],)"
                    R"("spacing":0.0,"offsets":[]}})"},
        {Tolerance{{0, 0, 0}, {1, 0, 0}, "Standard", "{\\Fgdt;j}"},
         R"({"type":"tolerance","insert":)" + v0 +
             R"(,"dir":{"x":1.0,"y":0.0,"z":0.0},"style":"Standard","text":"{\\Fgdt;j}"})"},
        {Unknown{"OLE2FRAME", {{0, "OLE2FRAME"}, {-1, "x"}}},
         R"({"type":"unknown","dxf_type":"OLE2FRAME","tags":[{"code":0,"value":"OLE2FRAME"},{"code":-1,"value":"x"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.json_type());
        EXPECT_EQ(entity_kind_text(c.kind), c.text);
        EXPECT_EQ(c.kind.serialize().dump(), json::parse(c.text).dump());
    }
}

TEST(EntityText, FinitenessFollowsTheWrittenMembers) {
    Hatch bad_hatch;
    bad_hatch.loops = {HatchLoop{{{{kNan, 0}, 0, 0, 0}}, true, {}}};
    MText columns_bad;
    columns_bad.columns = make<MTextColumns>([](MTextColumns& c) { c.heights = {kInf}; });
    MLeader block_bad;
    block_bad.block = make<Insert>([](Insert& r) { r.scale = {1, kNan, 1}; });
    Dimension override_bad;
    override_bad.overrides = {{"scale", json(kInf)}};
    Dimension oblique_bad;
    oblique_bad.marks.oblique = kNan;
    Viewport twist_nan;
    twist_nan.twist = kNan;
    Insert clip_bad;
    clip_bad.clip = ClipBoundary{{{kInf, 0}}, true, false};

    const struct {
        EntityKind kind;
        bool finite;
    } cases[] = {
        {Line{{0, 0, 0}, {1, 2, 0}}, true},
        {Line{{0, 0, 0}, {kNan, 2, 0}}, false},
        {Circle{{0, 0, 0}, kNan}, false},
        {bad_hatch, false},
        {columns_bad, false},
        {MText{}, true},
        {block_bad, false},
        {override_bad, false},
        {oblique_bad, false},
        {make<Dimension>([](Dimension& d) { d.kind = DimKind{DimKind::Linear{kInf}}; }), false},
        {twist_nan, false},
        {Viewport{}, true},
        {clip_bad, false},
        {Unknown{"X", {}}, true},
        {make<Table>([](Table& t) { t.row_heights = {kNan}; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(entity_kind_text(c.kind));
        EXPECT_EQ(c.kind.all_finite(), c.finite);
    }
    // Non-finite numbers never stop the writers: they become null.
    EXPECT_EQ(entity_kind_text(Circle{{0, 0, 0}, kNan}),
              R"({"type":"circle","center":{"x":0.0,"y":0.0,"z":0.0},"radius":null})");
    EXPECT_TRUE(EntityKind(Circle{{0, 0, 0}, kNan}).serialize()["radius"].is_null());
}

TEST(EntityText, OverrideKeysFromTheDrawingAreEscaped) {
    Dimension dim;
    dim.overrides = {{"odd\"key", json(1)}};
    EXPECT_NE(entity_kind_text(dim).find(R"("overrides":{"odd\"key":1})"), std::string::npos);
}

TEST(EntityText, DrawingTextWithBadBytesStillDumps) {
    Text t;
    t.value = "caf\xE9";  // Latin-1, not UTF-8
    const EntityKind kind(t);
    EXPECT_NE(entity_kind_text(kind).find("\"value\":\"caf\xEF\xBF\xBD\""), std::string::npos);
    EXPECT_NE(json_text_of(kind.serialize()).find("caf\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
}  // namespace plandrix::doc
