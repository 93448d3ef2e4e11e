#include "io/dxf_write/entity_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

#include "io/dxf_write/entity_test_util.hpp"

namespace plandrix::io::dxf_write {
namespace {

using test::G;
using test::Groups;
using test::show;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

doc::Entity entity(doc::EntityKind kind, std::uint64_t handle = 0x2A) {
    return doc::Entity{doc::Handle{handle}, doc::Common{}, std::move(kind)};
}

// The groups after the common head (5, 330, 100 AcDbEntity, 8 "0", 100 marker)
// of an entity with default properties.
Groups body_after_head(const Groups& all) {
    // 0 TYPE, 5 h, 330 owner, 100 AcDbEntity, 8 0, 100 marker
    return Groups(all.begin() + std::min<std::size_t>(6, all.size()), all.end());
}

struct KindCase {
    const char* name;
    doc::EntityKind kind;
    Groups head;  // group 0 and the subclass marker
    Groups body;
};

TEST(EntityRecords, EachKindWritesItsExactGroups) {
    doc::LwPolyline lw;
    lw.vertices = {doc::PolyVertex{{0, 0}, 0.0, 0.0, 2.0}, doc::PolyVertex{{1, 0}, 0.5, 0.0, 0.0}};
    lw.closed = true;
    lw.plinegen = true;
    lw.const_width = -1.0;
    lw.elevation = 3.0;

    doc::Spline open_spline;
    open_spline.degree = 3;
    open_spline.knots = {0, 0, 0, 0, 1, 1, 1, kInf};
    open_spline.control = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};

    doc::Spline rational_fit;
    rational_fit.degree = 2;
    rational_fit.knots = {};
    rational_fit.control = {{0, 0}, {1, 1}, {2, 0}};
    rational_fit.weights = {1.0, 0.5};
    rational_fit.fit = {{0, 0}, {2, 0}};
    rational_fit.fit_opts.tolerance = 0.01;
    rational_fit.fit_opts.end_tangent = doc::Vec2{1, 0};
    rational_fit.closed = true;

    doc::Solid solid;
    solid.corners = {doc::Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    doc::Face3d face;
    face.corners = solid.corners;
    face.hidden_edges = 5;

    const std::vector<KindCase> cases = {
        {"line", doc::Line{{1, 2, 3}, {4, 5, kNaN}}, {G(0, "LINE"), G(100, "AcDbLine")},
         {G(10, 1.0), G(20, 2.0), G(30, 3.0), G(11, 4.0), G(21, 5.0), G(31, 0.0)}},
        {"point", doc::Point{{1, 2, 0}, std::numbers::pi / 2}, {G(0, "POINT"), G(100, "AcDbPoint")},
         {G(10, 1.0), G(20, 2.0), G(30, 0.0), G(50, 90.0)}},
        {"point without angle", doc::Point{{1, 2, 0}, 0.0}, {G(0, "POINT"), G(100, "AcDbPoint")},
         {G(10, 1.0), G(20, 2.0), G(30, 0.0)}},
        {"circle", doc::Circle{{0, 0, 0}, kInf}, {G(0, "CIRCLE"), G(100, "AcDbCircle")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(40, 0.0)}},
        {"arc", doc::Arc{{0, 0, 0}, 2.0, 0.0, std::numbers::pi}, {G(0, "ARC"), G(100, "AcDbCircle")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(40, 2.0), G(100, "AcDbArc"), G(50, 0.0), G(51, 180.0)}},
        {"ellipse keeps radians and ratio", doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 1.5, 0.0, std::numbers::pi},
         {G(0, "ELLIPSE"), G(100, "AcDbEllipse")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(11, 2.0), G(21, 0.0), G(31, 0.0), G(40, 1.5), G(41, 0.0),
          G(42, std::numbers::pi)}},
        {"ray", doc::Ray{doc::RayLine{{0, 0, 0}, {3, 4, 0}}}, {G(0, "RAY"), G(100, "AcDbRay")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(11, 3.0), G(21, 4.0), G(31, 0.0)}},
        {"xline", doc::XLine{doc::RayLine{{0, 0, 0}, {1, 0, 0}}}, {G(0, "XLINE"), G(100, "AcDbXline")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(11, 1.0), G(21, 0.0), G(31, 0.0)}},
        {"lwpolyline", lw, {G(0, "LWPOLYLINE"), G(100, "AcDbPolyline")},
         {G(90, 2), G(70, 129), G(38, 3.0), G(10, 0.0), G(20, 0.0), G(40, 0.0), G(41, 2.0), G(10, 1.0),
          G(20, 0.0), G(42, 0.5)}},
        {"empty lwpolyline", doc::LwPolyline{}, {G(0, "LWPOLYLINE"), G(100, "AcDbPolyline")},
         {G(90, 0), G(70, 0)}},
        {"open spline", open_spline, {G(0, "SPLINE"), G(100, "AcDbSpline")},
         {G(70, 8), G(71, 3), G(72, 8), G(73, 4), G(74, 0), G(42, 1e-10), G(43, 1e-10), G(40, 0.0),
          G(40, 0.0), G(40, 0.0), G(40, 0.0), G(40, 1.0), G(40, 1.0), G(40, 1.0), G(40, 0.0), G(10, 0.0),
          G(20, 0.0), G(30, 0.0), G(10, 1.0), G(20, 1.0), G(30, 0.0), G(10, 2.0), G(20, 1.0), G(30, 0.0),
          G(10, 3.0), G(20, 0.0), G(30, 0.0)}},
        {"closed rational fit spline without knots", rational_fit, {G(0, "SPLINE"), G(100, "AcDbSpline")},
         {G(70, 13), G(71, 2), G(72, 0), G(73, 3), G(74, 2), G(42, 1e-10), G(43, 1e-10), G(44, 0.01),
          G(13, 1.0), G(23, 0.0), G(33, 0.0), G(10, 0.0), G(20, 0.0), G(30, 0.0), G(41, 1.0), G(10, 1.0),
          G(20, 1.0), G(30, 0.0), G(41, 0.5), G(10, 2.0), G(20, 0.0), G(30, 0.0), G(11, 0.0), G(21, 0.0),
          G(31, 0.0), G(11, 2.0), G(21, 0.0), G(31, 0.0)}},
        {"solid keeps corner order", solid, {G(0, "SOLID"), G(100, "AcDbTrace")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(11, 1.0), G(21, 0.0), G(31, 0.0), G(12, 0.0), G(22, 1.0),
          G(32, 0.0), G(13, 1.0), G(23, 1.0), G(33, 0.0)}},
        {"3dface", face, {G(0, "3DFACE"), G(100, "AcDbFace")},
         {G(10, 0.0), G(20, 0.0), G(30, 0.0), G(11, 1.0), G(21, 0.0), G(31, 0.0), G(12, 0.0), G(22, 1.0),
          G(32, 0.0), G(13, 1.0), G(23, 1.0), G(33, 0.0), G(70, 5)}},
    };

    const doc::Document document;
    for (const KindCase& c : cases) {
        GroupWriter w;
        w.handle_counter = 0x1000;
        const WritePlan plan;
        write_entity(w, document, entity(c.kind), "1F", false, plan);
        Groups expected = {c.head[0], G(5, "2A"), G(330, "1F"), G(100, "AcDbEntity"), G(8, "0"), c.head[1]};
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(show(w.groups), show(expected)) << c.name;
    }
}

TEST(EntityRecords, CommonGroupsFollowTheProperties) {
    struct Case {
        const char* name;
        void (*set)(doc::Common&);
        bool paper_space;
        Groups between;  // after 100 AcDbEntity, before the subclass marker
    };
    const std::vector<Case> cases = {
        {"defaults", [](doc::Common&) {}, false, {G(8, "0")}},
        {"paper space", [](doc::Common&) {}, true, {G(67, 1), G(8, "0")}},
        {"bylayer linetype any case", [](doc::Common& c) { c.linetype = "BYLAYER"; }, false, {G(8, "0")}},
        {"linetype with a blank", [](doc::Common& c) { c.linetype = " ByLayer"; }, false,
         {G(8, "0"), G(6, " ByLayer")}},
        {"empty linetype", [](doc::Common& c) { c.linetype = ""; }, false, {G(8, "0"), G(6, "")}},
        {"true red", [](doc::Common& c) { c.color = doc::Color::true_color({255, 0, 0}); }, false,
         {G(8, "0"), G(62, 1), G(420, 16711680)}},
        {"byblock colour", [](doc::Common& c) { c.color = doc::Color::by_block(); }, false,
         {G(8, "0"), G(62, 0)}},
        {"index colour", [](doc::Common& c) { c.color = doc::Color::index(7); }, false, {G(8, "0"), G(62, 7)}},
        {"lineweight capped", [](doc::Common& c) { c.lineweight.value = doc::Lineweight::Mm100{250}; }, false,
         {G(8, "0"), G(370, 211)}},
        {"lineweight default", [](doc::Common& c) { c.lineweight.value = doc::Lineweight::Default{}; }, false,
         {G(8, "0"), G(370, -3)}},
        {"scale near 1", [](doc::Common& c) { c.ltscale = 1.0000000000001; }, false, {G(8, "0")}},
        {"scale 2", [](doc::Common& c) { c.ltscale = 2.0; }, false, {G(8, "0"), G(48, 2.0)}},
        {"infinite scale", [](doc::Common& c) { c.ltscale = kInf; }, false, {G(8, "0"), G(48, 0.0)}},
        {"NaN scale", [](doc::Common& c) { c.ltscale = kNaN; }, false, {G(8, "0")}},
        {"invisible", [](doc::Common& c) { c.visible = false; }, false, {G(8, "0"), G(60, 1)}},
        {"transparency 50", [](doc::Common& c) { c.transparency.value = doc::Transparency::Percent{50}; },
         false, {G(8, "0"), G(440, 0x02000000 + 127)}},
        {"transparency 95 as 90", [](doc::Common& c) { c.transparency.value = doc::Transparency::Percent{95}; },
         false, {G(8, "0"), G(440, 0x02000000 + 25)}},
        {"transparency 0", [](doc::Common& c) { c.transparency.value = doc::Transparency::Percent{0}; },
         false, {G(8, "0"), G(440, 0x02000000 + 255)}},
        {"transparency byblock", [](doc::Common& c) { c.transparency.value = doc::Transparency::ByBlock{}; },
         false, {G(8, "0"), G(440, 0x01000000)}},
        {"plot style byblock trimmed", [](doc::Common& c) { c.plot_style = " ByBlock "; }, false,
         {G(8, "0"), G(380, 1), G(390, "B1")}},
        {"named plot style", [](doc::Common& c) { c.plot_style = "thick"; }, false, {G(8, "0"), G(390, "C3")}},
    };
    const doc::Document document;
    for (const Case& c : cases) {
        GroupWriter w;
        w.plot_style_handles = {{"BYBLOCK", "B1"}, {"THICK", "C3"}};
        doc::Entity e = entity(doc::Line{});
        c.set(e.common);
        write_owner_groups(w, e, "1F", c.paper_space, "AcDbLine");
        Groups expected = {G(5, "2A"), G(330, "1F"), G(100, "AcDbEntity")};
        expected.insert(expected.end(), c.between.begin(), c.between.end());
        expected.push_back(G(100, "AcDbLine"));
        EXPECT_EQ(show(w.groups), show(expected)) << c.name;
    }
}

TEST(EntityRecords, ReactorsAndExtensionDictionaryComeBeforeTheOwner) {
    GroupWriter w;
    w.reactors[0x2A] = {"H1", "H2"};
    DimAssocPlan plan{"XD", "AS", {}, 0};
    write_owner_groups(w, entity(doc::Line{}), "1F", false, "", &plan);
    const Groups expected = {G(5, "2A"),   G(102, "{ACAD_REACTORS"), G(330, "AS"), G(330, "H1"),
                             G(330, "H2"), G(102, "}"),              G(102, "{ACAD_XDICTIONARY"),
                             G(360, "XD"), G(102, "}"),              G(330, "1F"),
                             G(100, "AcDbEntity"), G(8, "0")};
    EXPECT_EQ(show(w.groups), show(expected));
}

TEST(EntityRecords, NearestIndexColourPrefersTheLowestIndex) {
    const auto& pal = doc::palette();
    // Index 1 and the later duplicates of pure red: the lowest wins.
    EXPECT_EQ(nearest_index_color(pal[1]), 1);
    EXPECT_EQ(nearest_index_color(pal[250]), nearest_index_color(pal[250]));
    for (int i = 1; i < 256; ++i) {
        const std::uint8_t got = nearest_index_color(pal[i]);
        EXPECT_EQ(pal[got], pal[i]);
        EXPECT_LE(got, i);
    }
}

TEST(EntityRecords, LineExtrusionIsNormalisedOrLeftOut) {
    struct Case {
        doc::Vec3 extrusion;
        Groups tail;
    };
    const double r = 0.7071067811865475;
    const std::vector<Case> cases = {
        {{0, 0, 2}, {}},
        {{0, 0, -1}, {G(210, 0.0), G(220, 0.0), G(230, -1.0)}},
        {{0, 0, 0}, {}},
        {{kNaN, 0, 1}, {}},
        {{1e308, 1e308, 0}, {G(210, r), G(220, r), G(230, 0.0)}},
    };
    const doc::Document document;
    for (const Case& c : cases) {
        GroupWriter w;
        doc::Entity e = entity(doc::Line{});
        e.common.extrusion = c.extrusion;
        write_entity(w, document, e, "1F", false, WritePlan{});
        const Groups body = body_after_head(w.groups);
        const Groups tail(body.begin() + 6, body.end());
        EXPECT_EQ(show(tail), show(c.tail)) << c.extrusion.x << "," << c.extrusion.y << "," << c.extrusion.z;
    }
    GroupWriter w;
    doc::Entity e = entity(doc::Circle{{0, 0, 0}, 1.0});
    e.common.thickness = kNaN;
    write_entity(w, document, e, "1F", false, WritePlan{});
    EXPECT_EQ(show(body_after_head(w.groups)).substr(0, 9), "39=0.0\n10");
}

TEST(EntityRecords, PolylinesTakeSubRecordHandlesInOrder) {
    const doc::Document document;
    GroupWriter w;
    w.handle_counter = 0x100;
    doc::Entity e = entity(doc::Polyline3d{{{1, 2, 3}, {4, 5, 6}}, true});
    e.common.layer = "L";
    write_entity(w, document, e, "1F", true, WritePlan{});
    const Groups expected = {
        G(0, "POLYLINE"), G(5, "2A"), G(330, "1F"), G(100, "AcDbEntity"), G(67, 1), G(8, "L"),
        G(100, "AcDb3dPolyline"), G(66, 1), G(10, 0.0), G(20, 0.0), G(30, 0.0), G(70, 9),
        G(0, "VERTEX"), G(5, "100"), G(330, "2A"), G(100, "AcDbEntity"), G(8, "L"), G(100, "AcDbVertex"),
        G(100, "AcDb3dPolylineVertex"), G(10, 1.0), G(20, 2.0), G(30, 3.0), G(70, 32),
        G(0, "VERTEX"), G(5, "101"), G(330, "2A"), G(100, "AcDbEntity"), G(8, "L"), G(100, "AcDbVertex"),
        G(100, "AcDb3dPolylineVertex"), G(10, 4.0), G(20, 5.0), G(30, 6.0), G(70, 32),
        G(0, "SEQEND"), G(5, "102"), G(330, "2A"), G(100, "AcDbEntity"), G(8, "L")};
    EXPECT_EQ(show(w.groups), show(expected));
}

TEST(EntityRecords, PolyfaceMeshWritesValidFacesOnly) {
    doc::PolyfaceMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.faces = {{1, -2, 3, 0}, {0, 1, 2, 3}, {1, 2, 5, 0}, {1, 2, 3, 4}};
    const doc::Document document;
    GroupWriter w;
    w.handle_counter = 0x100;
    write_entity(w, document, entity(mesh), "1F", false, WritePlan{});
    const std::string text = show(w.groups);
    EXPECT_NE(text.find("70=64\n71=4\n72=2\n"), std::string::npos);
    // Triangle: 71 1, 72 -2, 73 3 and no 74; the quad writes all four.
    EXPECT_NE(text.find("100=AcDbFaceRecord\n10=0.0\n20=0.0\n30=0.0\n70=128\n71=1\n72=-2\n73=3\n0=VERTEX"),
              std::string::npos);
    EXPECT_NE(text.find("70=128\n71=1\n72=2\n73=3\n74=4\n0=SEQEND\n5=106\n"), std::string::npos);
    EXPECT_EQ(w.handle_counter, 0x107u);  // 4 vertices, 2 faces, SEQEND
}

TEST(EntityRecords, LargePolyfaceMeshBecomesFaces) {
    doc::PolyfaceMesh mesh;
    mesh.vertices.resize(32768);
    mesh.faces = {{1, 2, 3, 0}, {2, 3, 4, 0}};
    const doc::Document document;
    GroupWriter w;
    w.handle_counter = 0x9000;
    write_entity(w, document, entity(mesh), "1F", false, WritePlan{});
    const std::string text = show(w.groups);
    EXPECT_EQ(text.find("POLYLINE"), std::string::npos);
    EXPECT_EQ(text.rfind("0=3DFACE\n5=2A\n", 0), 0u);
    EXPECT_NE(text.find("0=3DFACE\n5=9000\n"), std::string::npos);

    mesh.vertices.resize(32767);
    GroupWriter small;
    write_entity(small, document, entity(mesh), "1F", false, WritePlan{});
    EXPECT_EQ(show(small.groups).rfind("0=POLYLINE", 0), 0u);
}

TEST(EntityRecords, ExhaustedCounterRepeatsTheLastHandle) {
    GroupWriter w;
    w.handle_counter = ~std::uint64_t{0};
    write_entity(w, doc::Document{}, entity(doc::Polyline3d{{{0, 0, 0}}, false}), "1F", false, WritePlan{});
    const std::string text = show(w.groups);
    EXPECT_NE(text.find("0=VERTEX\n5=FFFFFFFFFFFFFFFF\n"), std::string::npos);
    EXPECT_NE(text.find("0=SEQEND\n5=FFFFFFFFFFFFFFFF\n"), std::string::npos);
}

TEST(EntityRecords, HelixWritesItsSplineAndAxis) {
    doc::Helix h;
    h.center = {1, 2, 0};
    h.base_radius = 2.0;
    h.top_radius = 2.0;
    h.height = 10.0;
    h.turns = 2.0;
    h.ccw = false;
    GroupWriter w;
    write_entity(w, doc::Document{}, entity(h), "1F", false, WritePlan{});
    const std::string text = show(w.groups);
    EXPECT_NE(text.find("100=AcDbHelix\n90=29\n91=63\n10=1.0\n20=2.0\n30=0.0\n11=3.0\n21=2.0\n31=0.0\n12=0.0\n22=0.0\n32=1.0\n"
                        "40=2.0\n41=2.0\n42=5.0\n290=0\n280=0\n"),
              std::string::npos)
        << text;
    // The last control point sits at the top of the helix.
    const auto helix_at = text.find("100=AcDbHelix");
    const auto last_z = text.rfind("30=", helix_at);
    EXPECT_EQ(text.substr(last_z, 8), "30=10.0\n");

    h.turns = kInf;
    GroupWriter inf;
    write_entity(inf, doc::Document{}, entity(h), "1F", false, WritePlan{});
    const std::string t2 = show(inf.groups);
    EXPECT_NE(t2.find("11=0.0\n21=0.0\n31=0.0\n12=0"), std::string::npos) << t2;
    EXPECT_NE(t2.find("40=2.0\n41=0.0\n42=0.0\n"), std::string::npos);
}

TEST(BlockDefinitions, FrameTheEntitiesWithConsecutiveHandles) {
    const doc::Document document;
    GroupWriter w;
    w.handle_counter = 0x200;
    const doc::Entity poly = entity(doc::Polyline3d{{{0, 0, 0}, {1, 1, 0}}, false});
    const std::vector<const doc::Entity*> entities{&poly};
    write_block_definition(document, WritePlan{}, w, "B", "", "1A", {1, 2, 3}, 2, entities, true);
    const std::string text = show(w.groups);
    EXPECT_EQ(text.rfind("0=BLOCK\n5=200\n330=1A\n100=AcDbEntity\n67=1\n8=0\n100=AcDbBlockBegin\n2=B\n70=2\n"
                         "10=1.0\n20=2.0\n30=3.0\n3=B\n1=\n0=POLYLINE\n5=2A\n330=1A\n100=AcDbEntity\n8=0\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("0=VERTEX\n5=201\n"), std::string::npos);
    EXPECT_NE(text.find("0=SEQEND\n5=203\n"), std::string::npos);
    EXPECT_NE(text.find("0=ENDBLK\n5=204\n330=1A\n100=AcDbEntity\n67=1\n8=0\n100=AcDbBlockEnd\n"),
              std::string::npos);

    GroupWriter empty;
    empty.handle_counter = 0x10;
    write_block_definition(document, WritePlan{}, empty, "E", "about", "1B", {}, 0, {}, false);
    EXPECT_EQ(show(empty.groups),
              "0=BLOCK\n5=10\n330=1B\n100=AcDbEntity\n8=0\n100=AcDbBlockBegin\n2=E\n70=0\n10=0.0\n20=0.0\n30=0.0\n"
              "3=E\n1=\n4=about\n0=ENDBLK\n5=11\n330=1B\n100=AcDbEntity\n8=0\n100=AcDbBlockEnd\n");
}

TEST(EntityRecords, UnknownKindWritesNothing) {
    GroupWriter w;
    write_entity(w, doc::Document{}, entity(doc::Unknown{"PROXY", {}}), "1F", false, WritePlan{});
    EXPECT_TRUE(w.groups.empty());
}

TEST(EntityRecords, MultilineStyleHandleFallsBackToStandard) {
    WritePlan plan;
    doc::MLineStyle a;
    a.name = "Walls";
    doc::MLineStyle std_style;
    std_style.name = "Standard";
    plan.mline_styles = {{a, "A1"}, {std_style, "A2"}};
    EXPECT_EQ(mline_style_handle(plan, " walls "), "A1");
    EXPECT_EQ(mline_style_handle(plan, "other"), "A2");
    EXPECT_EQ(mline_style_handle(WritePlan{}, "other"), "0");
}

}  // namespace
}  // namespace plandrix::io::dxf_write

namespace plandrix::io::dxf_write {
namespace {

TEST(EntityRecords, AnglesInDegreesReadBackToTheSameRadians) {
    // The reader multiplies by 0.017453292519943295; the plain product with
    // 57.29577951308232 loses one unit in the last place for these.
    constexpr double kRadPerDeg = 0.017453292519943295;
    int plain_misses = 0;
    for (double r : {3.600428168583626, 0.1, 1.0, 2.5, 4.71238898038469, 5.999, 0.7853981633974483}) {
        EXPECT_EQ(to_degrees(r) * kRadPerDeg, r) << r;
        EXPECT_LE(std::fabs(to_degrees(r) - r * kDegPerRad), 4 * std::fabs(std::nextafter(r * kDegPerRad, 1e9) - r * kDegPerRad));
        if (r * kDegPerRad * kRadPerDeg != r) ++plain_misses;
    }
    EXPECT_GT(plain_misses, 0);  // the cases above do exercise the correction
    EXPECT_EQ(to_degrees(std::numbers::pi / 2), 90.0);
    EXPECT_EQ(to_degrees(0.0), 0.0);
}

}  // namespace
}  // namespace plandrix::io::dxf_write

namespace plandrix::io::dxf_write {
namespace {

TEST(EntityRecords, SubRecordHandleCountMatchesWhatIsTaken) {
    doc::Document d;
    doc::PolyfaceMesh mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, 3, 0}, {0, 1, 2, 0}}};
    doc::PolyfaceMesh big = mesh;
    big.vertices.resize(40000);
    big.faces = {{1, 2, 3, 0}, {1, 2, 3, 0}, {2, 3, 4, 0}};
    doc::Insert ins;
    ins.attribs.resize(3);
    doc::Region region;
    region.loops.resize(4);
    doc::MLeader ml;
    ml.leaders.resize(70);
    ml.text = doc::MText{};
    ml.block = ins;
    const std::vector<doc::EntityKind> kinds = {doc::Line{}, doc::Polyline3d{{{0, 0, 0}, {1, 1, 1}}, false}, mesh, big,
                                                ins, region, doc::Viewport{}, ml};
    for (dxf::DxfVersion v : {dxf::DxfVersion::AC1018, dxf::DxfVersion::AC1032}) {
        WritePlan plan;
        plan.version = v;
        plan.first_viewports[0x2A] = 0;
        for (const auto& k : kinds) {
            GroupWriter w;
            w.handle_counter = 0x1000;
            const doc::Entity e{doc::Handle{0x2A}, doc::Common{}, k};
            write_entity(w, d, e, "1F", false, plan);
            EXPECT_EQ(w.handle_counter - 0x1000, sub_record_handles(e, plan)) << k.json_type();
        }
    }
}

}  // namespace
}  // namespace plandrix::io::dxf_write
