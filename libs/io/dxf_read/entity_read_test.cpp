#include "io/dxf_read/entity_read.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "geom/nurbs.hpp"
#include "io/dxf_read/entity_list.hpp"
#include "io/dxf_read/entity_test_groups.hpp"

namespace plandrix::io::dxf_read {
namespace {

using testing::g;
using testing::groups;
constexpr double kPi = std::numbers::pi;

std::optional<EntityParts> read(std::string_view type, const std::vector<dxf::Group>& gs) {
    std::uint64_t budget = 4'000'000;
    return read_entity(type, gs, budget);
}

template <class K>
K kind_of(std::string_view type, const std::vector<dxf::Group>& gs) {
    std::optional<EntityParts> p = read(type, gs);
    EXPECT_TRUE(p.has_value());
    if (!p || !kind_is<K>(p->kind)) {
        ADD_FAILURE() << type << " did not give the kind expected";
        return K{};
    }
    return *kind_if<K>(p->kind);
}

TEST(ReadEntity, DispatchesByExactTypeName) {
    const std::vector<dxf::Group> none;
    struct Case {
        std::string_view type;
        std::string_view json_type;
    };
    for (const Case& c : std::initializer_list<Case>{{"LINE", "line"},
                                                     {"line", "unknown"},
                                                     {"", "unknown"},
                                                     {"TABLE", "unknown"},
                                                     {"REGION", "unknown"},
                                                     {"POLYLINE", "unknown"},
                                                     {"ACAD_TABLE", "table"},
                                                     {"MLEADER", "mLeader"},
                                                     {"MULTILEADER", "mLeader"},
                                                     {"3DFACE", "face3d"},
                                                     {"TRACE", "trace"},
                                                     {"XLINE", "xLine"},
                                                     {"ATTDEF", "attDef"},
                                                     {"HELIX", "helix"}}) {
        std::optional<EntityParts> p = read(c.type, none);
        ASSERT_TRUE(p) << c.type;
        EXPECT_EQ(p->kind.json_type(), c.json_type) << c.type;
    }
    const auto u = kind_of<doc::Unknown>("3DSOLID", groups({{5, "2A"}, {40, "1.5"}}));
    EXPECT_EQ(u.dxf_type, "3DSOLID");
    ASSERT_EQ(u.tags.size(), 2u);
    EXPECT_EQ(u.tags[1], (doc::RawTag{40, "1.5"}));
}

TEST(ReadEntity, EntitiesFromGroupsKeepTheirTexts) {
    const std::optional<EntityParts> line = entity_from_groups("line", groups({{10, "1"}}));
    ASSERT_TRUE(line);
    EXPECT_EQ(kind_if<doc::Line>(line->kind)->a.x, 1.0);
    const std::optional<EntityParts> text = entity_from_groups("TEXT", groups({{1, "a\tb^I^J"}}));
    EXPECT_EQ(kind_if<doc::Text>(text->kind)->value, "a\tb^I^J");
    const std::optional<EntityParts> mtext = entity_from_groups("MTEXT", groups({{1, "x^Iy"}}));
    EXPECT_EQ(kind_if<doc::MText>(mtext->kind)->contents, "x\ty");
}

TEST(ReadEntity, ReadsValuesLeniently) {
    const auto x_of = [](dxf::Value v) {
        const std::vector<dxf::Group> gs{dxf::Group(10, std::move(v))};
        return kind_of<doc::Line>("LINE", gs).a.x;
    };
    EXPECT_EQ(x_of(dxf::Value::text(" 1.5 ")), 1.5);
    EXPECT_EQ(x_of(dxf::Value::text("abc")), 0.0);
    EXPECT_EQ(x_of(dxf::Value::real(std::numeric_limits<double>::quiet_NaN())), 0.0);
    EXPECT_EQ(kind_of<doc::Line>("LINE", {}).a.x, 0.0);
    // Absent takes the default, present-but-unreadable reads 0.
    EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", {}).radius, 1.0);
    EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", {dxf::Group(40, dxf::Value::text("x"))}).radius, 0.0);
    EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", groups({{40, "-2.5"}})).radius, 2.5);
}

TEST(ReadCommon, ReadsEachProperty) {
    struct Case {
        std::vector<dxf::Group> gs;
        doc::Color color;
    };
    for (const auto& [v, want] : std::initializer_list<std::pair<std::string, doc::Color>>{
             {"0", doc::Color::by_block()},
             {"256", doc::Color::by_layer()},
             {"-1", doc::Color::by_layer()},
             {"7", doc::Color::index(7)},
             {"65537", doc::Color::index(1)}})
        EXPECT_EQ(read_common(groups({{62, v}})).color, want) << v;
    EXPECT_EQ(read_common(groups({{420, "16711680"}, {62, "7"}})).color, doc::Color::true_color(doc::Rgb{255, 0, 0}));

    for (const auto& [v, want] : std::initializer_list<std::pair<std::string, doc::Lineweight>>{
             {"-1", doc::Lineweight{}},
             {"212", doc::Lineweight{}},
             {"211", doc::Lineweight{doc::Lineweight::Mm100{211}}},
             {"-3", doc::Lineweight{doc::Lineweight::Default{}}},
             {"-2", doc::Lineweight{doc::Lineweight::ByBlock{}}}})
        EXPECT_EQ(read_common(groups({{370, v}})).lineweight, want) << v;

    const auto pct = [](std::int64_t t) { return read_common(groups({{440, std::to_string(t)}})).transparency; };
    EXPECT_EQ(pct(0x020000FF), doc::Transparency{doc::Transparency::Percent{0}});
    EXPECT_EQ(pct(0x02000000), doc::Transparency{doc::Transparency::Percent{90}});
    EXPECT_EQ(pct(0x02000080), doc::Transparency{doc::Transparency::Percent{50}});
    EXPECT_EQ(pct(0x01000000), doc::Transparency{doc::Transparency::ByBlock{}});
    EXPECT_EQ(pct(0), doc::Transparency{});

    EXPECT_EQ(read_common(groups({{48, "0"}})).ltscale, 1.0);
    EXPECT_EQ(read_common(groups({{48, "-2"}})).ltscale, 1.0);
    EXPECT_FALSE(read_common(groups({{60, "1"}})).visible);
    EXPECT_EQ(read_common({}).extrusion, (doc::Vec3{0, 0, 1}));
    const std::vector<dxf::Group> bad_z{dxf::Group(230, dxf::Value::text("abc"))};
    EXPECT_EQ(read_common(bad_z).extrusion, (doc::Vec3{0, 0, 0}));
}

TEST(ReadCommon, LayerComesFromTheEntityRange) {
    EXPECT_EQ(read_common(groups({{5, "1"}, {330, "2"}, {100, "AcDbEntity"}, {8, "Walls"}, {100, "AcDbLine"}, {8, "Other"}}))
                  .layer,
              "Walls");
    EXPECT_EQ(read_common(groups({{10, "1"}, {8, "Late"}})).layer, "Late");
    EXPECT_EQ(read_common(groups({{100, "AcDbLine"}, {100, "AcDbEntity"}, {8, "Hidden"}})).layer, "0");
    EXPECT_EQ(read_common(groups({{8, ""}})).layer, "");
    // Groups inside an application list are passed over.
    EXPECT_EQ(read_common(groups({{102, "{ACAD_REACTORS"}, {8, "In"}, {102, "}"}, {8, "Out"}})).layer, "Out");
    // Thickness is looked up past an embedded object.
    EXPECT_EQ(read_common(groups({{101, "Embedded Object"}, {39, "2"}})).thickness, 2.0);
}

TEST(ReadPlotStyle, ReadsTheEntityPart) {
    const HandleNames names{{"1F", "Thick"}};
    EXPECT_EQ(read_plot_style(groups({{100, "AcDbEntity"}, {380, "1"}}), names), "ByBlock");
    EXPECT_EQ(read_plot_style(groups({{100, "AcDbEntity"}, {390, "1f"}}), names), "Thick");
    EXPECT_EQ(read_plot_style(groups({{100, "AcDbEntity"}, {390, "2F"}}), names), std::nullopt);
    EXPECT_EQ(read_plot_style(groups({{100, "AcDbEntity"}, {100, "AcDbLine"}, {380, "1"}, {390, "1F"}}), names),
              std::nullopt);
}

TEST(CurveKinds, MirrorsArcsAndEllipsesSeenFromBelow) {
    const auto arc = kind_of<doc::Arc>(
        "ARC", groups({{10, "5"}, {20, "0"}, {50, "30"}, {51, "90"}, {210, "0"}, {220, "0"}, {230, "-1"}}));
    EXPECT_NEAR(arc.center.x, -5.0, 1e-12);
    EXPECT_NEAR(arc.start, kPi / 2, 1e-12);
    EXPECT_NEAR(arc.end, 5 * kPi / 6, 1e-12);
    const auto up = kind_of<doc::Arc>("ARC", groups({{50, "400"}}));
    EXPECT_DOUBLE_EQ(up.start, 400 * kDegToRad);
    EXPECT_DOUBLE_EQ(up.end, 2 * kPi);

    EXPECT_EQ(kind_of<doc::Ellipse>("ELLIPSE", groups({{40, "0"}})).ratio, 1e-9);
    EXPECT_EQ(kind_of<doc::Ellipse>("ELLIPSE", groups({{40, "3"}})).ratio, 1.0);
    const auto e = kind_of<doc::Ellipse>("ELLIPSE", groups({{41, "0.5"}, {42, "2.0"}, {230, "-1"}}));
    EXPECT_NEAR(e.start, 2 * kPi - 2.0, 1e-12);
    EXPECT_NEAR(e.end, 2 * kPi - 0.5, 1e-12);
    const auto full = kind_of<doc::Ellipse>("ELLIPSE", groups({{41, "0"}, {42, "6.283185307179586"}, {230, "-1"}}));
    EXPECT_EQ(full.start, 0.0);
    EXPECT_EQ(full.end, 2 * kPi);
}

TEST(CurveKinds, SplinesAreRepairedFromFitOrControlPoints) {
    const auto base = [](int knots, bool fit) {
        std::vector<dxf::Group> gs = groups({{71, "3"}});
        for (int i = 0; i < knots; ++i) gs.push_back(g(40, std::to_string(i < 4 ? 0 : (i < knots - 4 ? i : 9))));
        for (int i = 0; i < 4; ++i) {
            gs.push_back(g(10, std::to_string(i)));
            gs.push_back(g(20, std::to_string(i * i)));
        }
        if (fit)
            for (int i = 0; i < 3; ++i) {
                gs.push_back(g(11, std::to_string(i)));
                gs.push_back(g(21, std::to_string(i)));
            }
        return gs;
    };
    const auto kept = kind_of<doc::Spline>("SPLINE", base(8, false));
    EXPECT_EQ(kept.knots.size(), 8u);
    EXPECT_EQ(kept.control.size(), 4u);
    const auto refit = kind_of<doc::Spline>("SPLINE", base(7, true));
    EXPECT_EQ(refit.fit.size(), 3u);
    EXPECT_TRUE(geom::nurbs::is_valid(refit));
    const auto uniform = kind_of<doc::Spline>("SPLINE", base(7, false));
    EXPECT_EQ(uniform.knots.size(), 8u);
    EXPECT_EQ(uniform.knots.front(), 0.0);
    EXPECT_EQ(kind_of<doc::Spline>("SPLINE", groups({{71, "0"}})).degree, 1u);
    EXPECT_EQ(kind_of<doc::Spline>("SPLINE", groups({{71, "25"}})).degree, 10u);
}

TEST(CurveKinds, HelixFromItsParts) {
    const auto h = kind_of<doc::Helix>("HELIX", groups({{100, "AcDbSpline"}, {10, "0"}, {20, "5"}, {30, "7"},
                                                        {100, "AcDbHelix"}, {10, "0"}, {20, "0"}, {30, "0"},
                                                        {11, "3"}, {21, "4"}, {31, "0"}, {12, "0"}, {22, "0"},
                                                        {32, "1"}, {280, "7"}}));
    EXPECT_DOUBLE_EQ(h.base_radius, 5.0);
    EXPECT_DOUBLE_EQ(h.start_angle, std::atan2(4.0, 3.0));
    EXPECT_DOUBLE_EQ(h.height, 7.0);
    EXPECT_TRUE(h.ccw);
    EXPECT_EQ(h.constrain, doc::HelixConstrain::Height);
    EXPECT_EQ(kind_of<doc::Helix>("HELIX", groups({{100, "AcDbHelix"}, {41, "0"}})).turns, 0.001);
    EXPECT_EQ(kind_of<doc::Helix>("HELIX", groups({{100, "AcDbHelix"}, {41, "1000"}})).turns, 500.0);
    EXPECT_EQ(kind_of<doc::Helix>("HELIX", groups({{100, "AcDbHelix"}, {41, "3"}, {42, "2"}})).height, 6.0);
}

TEST(LwPolyline, VerticesMirrorAndRegions) {
    const auto pl = kind_of<doc::LwPolyline>(
        "LWPOLYLINE", groups({{20, "9"}, {70, "129"}, {10, "1"}, {20, "2"}, {42, "0.5"}, {10, "3"}, {20, "4"}}));
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_EQ(pl.vertices[0], (doc::PolyVertex{{1, 2}, 0.5, 0, 0}));
    EXPECT_EQ(pl.vertices[1], (doc::PolyVertex{{3, 4}, 0, 0, 0}));
    EXPECT_TRUE(pl.closed);
    EXPECT_TRUE(pl.plinegen);

    std::optional<EntityParts> down = read("LWPOLYLINE", groups({{10, "2"}, {20, "3"}, {42, "0.4"}, {230, "-1"}}));
    const auto& dv = kind_if<doc::LwPolyline>(down->kind)->vertices[0];
    EXPECT_EQ(dv, (doc::PolyVertex{{-2, 3}, -0.4, 0, 0}));
    EXPECT_EQ(down->common.extrusion.z, -1.0);

    std::optional<EntityParts> tilted =
        read("LWPOLYLINE", groups({{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {210, "1"}, {220, "0"}, {230, "0"}}));
    EXPECT_EQ(tilted->common.extrusion, (doc::Vec3{0, 0, 1}));

    EXPECT_FALSE(read("LWPOLYLINE", groups({{10, "0"}, {1001, "PLANDRIX"}, {1000, "REGION"}, {1000, "REGIONPART"}})));
    const auto region = kind_of<doc::Region>(
        "LWPOLYLINE", groups({{10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {1001, "PLANDRIX"}, {1000, "REGION"},
                              {1002, "{"}, {1070, "0"}, {1000, "LOOP"}, {1070, "1"}, {1010, "0"}, {1020, "0"},
                              {1010, "1"}, {1020, "0"}, {1010, "1"}, {1020, "1"}, {1000, "LOOP"}, {1010, "7"},
                              {1002, "}"}}));
    ASSERT_EQ(region.loops.size(), 2u);  // the one-vertex loop is dropped
    EXPECT_FALSE(region.loops[0].outer);
    EXPECT_TRUE(region.loops[1].outer);
    EXPECT_EQ(region.loops[1].vertices.size(), 3u);
    kind_of<doc::LwPolyline>("LWPOLYLINE", groups({{10, "0"}, {1001, "PLANDRIX"}, {1000, "region"}}));
}

TEST(PlanarKinds, ReadsCornersReferencesAndDimensions) {
    const auto solid = kind_of<doc::Solid>("SOLID", groups({{10, "0"}, {11, "1"}, {12, "2"}, {22, "2"}}));
    EXPECT_EQ(solid.corners[3], solid.corners[2]);
    EXPECT_EQ(kind_of<doc::Face3d>("3DFACE", groups({{12, "2"}})).corners[3], (doc::Vec3{}));

    const auto w = kind_of<doc::Wipeout>("WIPEOUT", groups({{10, "10"}, {20, "20"}, {11, "2"}, {21, "0"}, {12, "0"},
                                                            {22, "2"}, {14, "-0.5"}, {24, "-0.5"}, {14, "0.5"}, {24, "0.5"}}));
    EXPECT_EQ(w.boundary, (std::vector<doc::Vec2>{{10, 22}, {12, 20}}));

    const auto ins = kind_of<doc::Insert>("INSERT", groups({{2, "Door"}, {10, "3"}, {20, "4"}, {41, "2"}, {50, "30"},
                                                           {71, "20000"}, {230, "-1"}}));
    EXPECT_EQ(ins.insert, (doc::Vec3{-3, 4, 0}));
    EXPECT_EQ(ins.scale.x, -2.0);
    EXPECT_NEAR(ins.rotation, -kPi / 6, 1e-12);
    EXPECT_EQ(ins.cols, 1u);
    EXPECT_EQ(ins.rows, 10000u);
    EXPECT_EQ(kind_of<doc::Insert>("INSERT", groups({{10, "3"}, {210, "0.6"}, {230, "-0.8"}})).insert.x, 3.0);

    const auto kind = [](std::string flags) { return kind_of<doc::Dimension>("DIMENSION", groups({{70, flags}})); };
    EXPECT_TRUE(std::holds_alternative<doc::DimKind::Aligned>(kind("33").kind.value));
    EXPECT_EQ(std::get<doc::DimKind::Ordinate>(kind("70").kind.value).x_type, true);
    EXPECT_TRUE(std::holds_alternative<doc::DimKind::ArcLength>(kind("168").kind.value));
    EXPECT_TRUE(kind("168").user_text_pos);
    const auto dim = kind_of<doc::Dimension>("DIMENSION", groups({{1, "A^IB^JC"}, {2, ""}}));
    EXPECT_EQ(dim.text, "A\tB^JC");
    EXPECT_FALSE(dim.block);
    EXPECT_EQ(dim.style, "Standard");

    const auto leader = kind_of<doc::Leader>("LEADER", groups({{71, "0"}}));
    EXPECT_FALSE(leader.arrow);
    EXPECT_TRUE(kind_of<doc::Leader>("LEADER", {}).arrow);
    const auto tol = kind_of<doc::Tolerance>("TOLERANCE", groups({{11, "0"}, {21, "0"}, {31, "5"}, {1, std::string(5000, 'x')}}));
    EXPECT_EQ(tol.dir, (doc::Vec3{1, 0, 0}));
    EXPECT_EQ(tol.text.size(), 4096u);
}

TEST(Viewport, ReadsWindowViewAndFlags) {
    const auto v = kind_of<doc::Viewport>("VIEWPORT", {});
    EXPECT_EQ(v.width, 1.0);
    EXPECT_EQ(v.view_height, 1.0);
    EXPECT_TRUE(v.on);
    EXPECT_FALSE(v.locked);
    EXPECT_NEAR(kind_of<doc::Viewport>("VIEWPORT", groups({{51, "-90"}})).twist, 3 * kPi / 2, 1e-12);
    EXPECT_EQ(kind_of<doc::Viewport>("VIEWPORT", groups({{51, "720"}})).twist, 0.0);
    for (const auto& [id, want] : std::initializer_list<std::pair<std::string, std::uint32_t>>{
             {"0", 0}, {"-1", 0}, {"40000", 0}, {"2", 2}})
        EXPECT_EQ(kind_of<doc::Viewport>("VIEWPORT", groups({{69, id}})).id, want);
    EXPECT_FALSE(kind_of<doc::Viewport>("VIEWPORT", groups({{90, "131072"}})).on);
    EXPECT_EQ(kind_of<doc::Viewport>("VIEWPORT", groups({{340, "2A"}, {90, "65536"}})).clip, doc::Handle{0x2A});
    EXPECT_FALSE(kind_of<doc::Viewport>("VIEWPORT", groups({{340, "2A"}, {90, "0"}})).clip);
    const auto frozen = kind_of<doc::Viewport>(
        "VIEWPORT", groups({{1001, "PLANDRIX"}, {1000, "VPFROZEN"}, {1002, "{"}, {1000, "A"}, {1000, "B"}, {1002, "}"}}));
    EXPECT_EQ(frozen.frozen_layers, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(read("VIEWPORT", groups({{1001, "PLANDRIX"}, {1000, "paperview"}})));
}

TEST(TextFields, AlignmentHeightsAndCarets) {
    EXPECT_FALSE(kind_of<doc::Text>("TEXT", groups({{72, "1"}})).align_pt);
    EXPECT_FALSE(kind_of<doc::Text>("TEXT", groups({{72, "0"}, {73, "0"}, {11, "1"}})).align_pt);
    const auto t = kind_of<doc::Text>("TEXT", groups({{72, "7"}, {73, "4"}, {40, "0"}, {1, "A^JB"}}));
    EXPECT_EQ(t.halign, doc::TextHAlign::Left);
    EXPECT_EQ(t.valign, doc::TextVAlign::Baseline);
    EXPECT_EQ(t.height, 1e-9);
    EXPECT_EQ(t.value, "A^JB");
    EXPECT_EQ(kind_of<doc::Text>("TEXT", {}).height, 0.2);
    EXPECT_EQ(kind_of<doc::Text>("TEXT", groups({{73, "0"}, {74, "2"}})).valign, doc::TextVAlign::Baseline);
    const auto mirrored = kind_of<doc::Text>(
        "TEXT", groups({{10, "1"}, {20, "1"}, {11, "4"}, {21, "2"}, {72, "2"}, {230, "-1"}}));
    EXPECT_EQ(mirrored.halign, doc::TextHAlign::Left);
    EXPECT_EQ(mirrored.insert, (doc::Vec3{-4, 2, 0}));
    EXPECT_FALSE(mirrored.align_pt);

    const auto m = kind_of<doc::MText>("MTEXT", groups({{1, "C"}, {3, "A^J"}, {3, "B"}, {11, "0"}, {21, "1"}, {50, "0"}}));
    EXPECT_EQ(m.contents, "A\nBC");
    EXPECT_NEAR(m.rotation, kPi / 2, 1e-12);
    EXPECT_NEAR(kind_of<doc::MText>("MTEXT", groups({{11, "0"}, {21, "0"}, {50, "90"}})).rotation, kPi / 2, 1e-12);
    EXPECT_EQ(kind_of<doc::MText>("MTEXT", groups({{71, "0"}})).attach, 1);
    EXPECT_EQ(kind_of<doc::MText>("MTEXT", groups({{71, "12"}})).attach, 9);
    const auto down = kind_of<doc::MText>("MTEXT", groups({{71, "1"}, {230, "-1"}}));
    EXPECT_NEAR(down.rotation, kPi, 1e-12);
    EXPECT_EQ(down.attach, 3);

    const auto def = kind_of<doc::AttDef>("ATTDEF", groups({{2, "TAG"}, {70, "15"}, {3, "Give^ it"}}));
    EXPECT_TRUE(def.invisible && def.constant && def.modes.verify && def.modes.preset);
    EXPECT_EQ(def.prompt, "Give^it");
}

TEST(MTextColumns, ReadsBothForms) {
    const auto cols = [](std::vector<dxf::Group> gs) { return read_mtext_columns(gs); };
    EXPECT_FALSE(cols(groups({{75, "0"}})));
    const auto dyn = cols(groups({{75, "2"}, {76, "3"}, {79, "0"}, {50, "0.5"}, {50, "10"}, {50, "12"}, {50, "11"}}));
    ASSERT_TRUE(dyn);
    EXPECT_EQ(dyn->first.heights, (std::vector<double>{10, 12, 11}));
    EXPECT_EQ(dyn->first.height, 12.0);
    const auto stat = cols(groups({{46, "15"}, {75, "1"}}));
    EXPECT_EQ(stat->first.height, 15.0);
    EXPECT_EQ(cols(groups({{75, "2"}, {76, "5000"}}))->first.count, 1000);
    const auto b = cols(groups({{101, "Embedded Object"}, {71, "2"}, {73, "0"}, {72, "0"}, {44, "10"}, {45, "2"}, {42, "34"}}));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->first.count, 3);
    EXPECT_EQ(b->second, 10.0);
    EXPECT_FALSE(cols(groups({{102, "{APP"}, {75, "1"}, {102, "}"}})));
}

TEST(Hatch, BoundaryPathsBecomeBulgedLoops) {
    const auto path = [](std::vector<dxf::Group> body) {
        std::vector<dxf::Group> gs = groups({{2, "ANSI31"}, {70, "0"}, {91, "1"}});
        gs.insert(gs.end(), body.begin(), body.end());
        return gs;
    };
    // A polyline path whose last vertex repeats the first keeps three.
    const auto poly = kind_of<doc::Hatch>("HATCH", path(groups({{92, "2"}, {72, "0"}, {93, "4"}, {10, "0"}, {20, "0"},
                                                                 {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "0"}, {20, "0"}})));
    EXPECT_EQ(poly.loops.at(0).vertices.size(), 3u);
    // Four line edges around a square give four vertices.
    const auto square = kind_of<doc::Hatch>(
        "HATCH", path(groups({{92, "1"}, {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                              {72, "1"}, {10, "1"}, {20, "0"}, {11, "1"}, {21, "1"}, {72, "1"}, {10, "1"}, {20, "1"},
                              {11, "0"}, {21, "1"}, {72, "1"}, {10, "0"}, {20, "1"}, {11, "0"}, {21, "0"}})));
    EXPECT_EQ(square.loops.at(0).vertices.size(), 4u);
    // A full counter-clockwise circle: two vertices with bulge 1.
    const auto circle = kind_of<doc::Hatch>(
        "HATCH", path(groups({{92, "1"}, {93, "1"}, {72, "2"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "360"}, {73, "1"}})));
    ASSERT_EQ(circle.loops.at(0).vertices.size(), 2u);
    EXPECT_NEAR(circle.loops[0].vertices[0].bulge, 1.0, 1e-12);
    EXPECT_NEAR(circle.loops[0].vertices[1].p.x, -2.0, 1e-12);
    // A clockwise quarter arc.
    const auto cw = kind_of<doc::Hatch>(
        "HATCH", path(groups({{92, "1"}, {93, "1"}, {72, "2"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}, {73, "0"}})));
    ASSERT_EQ(cw.loops.at(0).vertices.size(), 2u);
    EXPECT_NEAR(cw.loops[0].vertices[0].bulge, -std::tan(kPi / 8), 1e-12);
    EXPECT_NEAR(cw.loops[0].vertices[1].p.y, -1.0, 1e-12);
    // Sources: unparsable and zero handles are not kept.
    const auto src = kind_of<doc::Hatch>("HATCH", path(groups({{92, "2"}, {93, "0"}, {97, "2"}, {330, "1A"}, {330, "ZZ"}, {330, "1B"}})));
    EXPECT_EQ(src.loops.at(0).sources, (std::vector<doc::Handle>{doc::Handle{0x1A}, doc::Handle{0x1B}}));
    // A broken structure yields no hatch.
    EXPECT_FALSE(read("HATCH", groups({{91, "2"}, {92, "2"}, {93, "0"}})));
    EXPECT_FALSE(read("HATCH", groups({{2, "X"}})));
    EXPECT_FALSE(read("HATCH", path(groups({{92, "2"}, {93, "2"}, {10, "0"}, {20, "0"}, {10, "1"}}))));
}

TEST(Hatch, PatternLinesGradientAndPlacement) {
    const auto h = kind_of<doc::Hatch>(
        "HATCH", groups({{2, "X"}, {91, "0"}, {41, "2"}, {52, "45"}, {78, "1"}, {53, "45"}, {43, "10"}, {44, "0"},
                         {45, "-2.5"}, {46, "2.5"}, {1001, "PLANDRIX"}, {1000, "HATCH"}, {1011, "10"}, {1021, "0"},
                         {1000, "x"}, {1000, "Red"}}));
    ASSERT_EQ(h.pattern_lines.size(), 1u);
    EXPECT_NEAR(h.pattern_lines[0].angle, 0.0, 1e-12);
    EXPECT_NEAR(h.pattern_lines[0].origin[0], 0.0, 1e-12);
    EXPECT_NEAR(h.pattern_lines[0].delta[1], 2.5 * std::sqrt(2.0) / 2, 1e-12);
    EXPECT_EQ(h.background, doc::Color::index(1));
    const auto solid = kind_of<doc::Hatch>("HATCH", groups({{2, "solid"}, {91, "0"}, {78, "1"}, {53, "0"}}));
    EXPECT_TRUE(solid.solid);
    EXPECT_TRUE(solid.pattern_lines.empty());
    EXPECT_FALSE(kind_of<doc::Hatch>("HATCH", groups({{91, "0"}, {450, "0"}, {1001, "PLANDRIX"}, {1000, "GRADIENT"}}))
                     .gradient);
    const auto grad = kind_of<doc::Hatch>(
        "HATCH", groups({{91, "0"}, {450, "1"}, {470, "CYL"}, {463, "0"}, {63, "1"}, {421, "255"}, {463, "1"}, {63, "3"}}));
    EXPECT_EQ(grad.gradient->name, "CYL");
    EXPECT_EQ(grad.gradient->color1, doc::Color::true_color(doc::Rgb{0, 0, 255}));
    EXPECT_EQ(grad.gradient->color2, doc::Color::index(3));
    std::optional<EntityParts> down = read(
        "HATCH", groups({{91, "1"}, {92, "2"}, {72, "1"}, {93, "2"}, {10, "1"}, {20, "2"}, {42, "0.3"}, {10, "5"},
                         {20, "2"}, {52, "30"}, {230, "-1"}}));
    const auto& dh = *kind_if<doc::Hatch>(down->kind);
    EXPECT_EQ(dh.loops[0].vertices[0], (doc::PolyVertex{{-1, 2}, -0.3, 0, 0}));
    EXPECT_NEAR(dh.angle, 5 * kPi / 6, 1e-12);
}

TEST(Records, ImageMultilineAndLeader) {
    const auto im = kind_of<doc::Image>("IMAGE", groups({{14, "0"}, {24, "0"}, {14, "1"}, {24, "1"}, {14, "2"},
                                                        {281, "150"}, {282, "-5"}, {70, "70000"}}));
    EXPECT_EQ(im.clip.size(), 2u);
    EXPECT_EQ(im.brightness, 100);
    EXPECT_EQ(im.contrast, 0);
    EXPECT_EQ(im.display, 7);
    EXPECT_EQ(im.size, (doc::Vec2{1, 1}));
    const auto rect = kind_of<doc::Image>("IMAGE", groups({{71, "1"}, {14, "0"}, {24, "0"}, {14, "1"}, {24, "1"},
                                                          {14, "2"}, {24, "2"}}));
    EXPECT_EQ(rect.clip.size(), 2u);

    const auto ml = kind_of<doc::MLine>("MLINE", groups({{40, "0"}, {71, "14"}, {11, "0"}, {21, "0"}, {74, "4"},
                                                        {41, "0.5"}, {41, "0.2"}, {41, "1"}, {41, "2"}, {74, "3"},
                                                        {41, "-0.5"}, {41, "0"}, {41, "1"}}));
    EXPECT_EQ(ml.style, "STANDARD");
    EXPECT_EQ(ml.scale, 0.0);
    EXPECT_TRUE(ml.closed && ml.no_start_caps && ml.no_end_caps);
    ASSERT_EQ(ml.def.elements.size(), 2u);
    EXPECT_EQ(ml.def.elements[0].offset, 0.5);
    EXPECT_EQ(ml.def.elements[1].offset, -0.5);
    ASSERT_EQ(ml.vertices.size(), 1u);
    EXPECT_EQ(ml.vertices[0].cuts, (std::vector<doc::MLineCut>{{0, 0.0, 0.2}, {0, 1.2, 2.2}, {1, 1.0, 1e12}}));

    EXPECT_EQ(leader_vertices(groups({{20, "9"}, {10, "1"}, {20, "2"}, {10, "3"}, {30, "5"}, {20, "4"}})),
              (std::vector<doc::Vec3>{{1, 2, 0}, {3, 4, 5}}));
    EXPECT_EQ(leader_vertices(groups({{10, "1"}, {20, "2"}, {20, "7"}})), (std::vector<doc::Vec3>{{1, 2, 0}}));
}

TEST(Table, ReadsGridWithinTheBudget) {
    const auto table = [](int rows, int cols, int cells, std::vector<dxf::Group> extra = {}) {
        std::vector<dxf::Group> gs = groups({{10, "1"}, {100, "AcDbTable"}, {91, std::to_string(rows)},
                                             {92, std::to_string(cols)}, {141, "1.0"}, {141, "-2"}, {141, "0.5"}});
        for (int i = 0; i < cells; ++i) {
            gs.push_back(g(171, "1"));
            gs.push_back(g(1, "c" + std::to_string(i)));
        }
        gs.insert(gs.end(), extra.begin(), extra.end());
        return gs;
    };
    std::uint64_t budget = 4'000'000;
    doc::Table t = read_table(table(3, 2, 4), budget);
    ASSERT_EQ(t.cells.size(), 3u);
    EXPECT_EQ(t.cells[1][1].text, "c3");
    EXPECT_EQ(t.cells[2][1].text, "");
    EXPECT_EQ(t.row_heights, (std::vector<double>{1.0, 0.27, 0.5}));
    EXPECT_EQ(t.col_widths, (std::vector<double>{2.5, 2.5}));
    EXPECT_EQ(budget, 4'000'000u - 6u);
    EXPECT_TRUE(read_table(table(200, 100, 500), budget).cells.empty());
    std::uint64_t small = 5;
    doc::Table over = read_table(table(3, 2, 6), small);
    EXPECT_TRUE(over.cells.empty());
    EXPECT_EQ(over.insert.x, 1.0);
    EXPECT_EQ(small, 5u);

    const std::vector<dxf::Group> cell = groups({{2, "abc"}, {3, "def"}, {1, "gh"}, {175, "3"}, {176, "1"}, {140, "0.25"},
                                                 {301, "x"}, {140, "9"}, {304, "y"}});
    std::vector<dxf::Group> one = groups({{100, "AcDbTable"}, {91, "1"}, {92, "4"}, {171, "1"}});
    one.insert(one.end(), cell.begin(), cell.end());
    budget = 100;
    doc::Table merged = read_table(one, budget);
    EXPECT_EQ(merged.cells[0][0].text, "abcdefgh");
    EXPECT_EQ(merged.cells[0][0].merged, (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
    EXPECT_EQ(merged.cells[0][0].text_height, 0.25);
    EXPECT_FALSE(merged.title);  // merged over 3 of 4 columns

    budget = 100;
    const doc::Table extra = read_table(
        table(3, 2, 6, groups({{1001, "PLANDRIX"}, {1000, "TABLE"}, {1070, "1"}, {1070, "0"}, {1000, "Mine"}, {1000, "TABLEX"},
                               {1000, R"({"v":1,"rows":["a","b","c","d"],"cells":[[2,1,"S",null],[3,0,"T",null]],)"},
                               {1000, R"("breaks":null,"link":{"path":"  ","startRow":0}})"}})),
        budget);
    EXPECT_TRUE(extra.title);
    EXPECT_EQ(extra.style, "Mine");
    EXPECT_EQ(extra.row_styles, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(extra.cells[2][1].style, "S");
    EXPECT_FALSE(extra.data_link);
}

}  // namespace
}  // namespace plandrix::io::dxf_read

namespace plandrix::io::dxf_read {
namespace {

// Damaged and hostile records: every reader must come back (with an entity,
// or none where its Part allows) whatever codes, values and counts a record
// holds.
std::vector<dxf::Group> random_record(std::mt19937& rng) {
    static const std::vector<std::int32_t> codes{
        1,   2,   3,   5,   6,   7,   8,   10,  11,  12,  13,  14,  15,  16,  17,  20,  21,  22,  23,  24,  25,
        26,  30,  31,  38,  39,  40,  41,  42,  43,  44,  45,  46,  48,  49,  50,  51,  52,  53,  62,  63,  66,
        67,  69,  70,  71,  72,  73,  74,  75,  76,  78,  79,  90,  91,  92,  93,  94,  95,  96,  97,  100, 101,
        102, 140, 141, 142, 170, 171, 172, 173, 174, 175, 176, 210, 220, 230, 280, 281, 290, 291, 296, 300,
        301, 302, 303, 304, 305, 330, 331, 332, 340, 341, 342, 343, 344, 370, 380, 390, 420, 421, 440, 450,
        460, 461, 463, 470, 1000, 1001, 1002, 1005, 1010, 1011, 1020, 1021, 1030, 1040, 1070, 1071};
    static const std::vector<std::string> texts{
        "",        "0",        "{",          "}",           "PLANDRIX",     "CONTEXT_DATA{", "LEADER{",
        "LEADER_LINE{", "REGION", "LOOP",      "REGIONPART",  "AcDbEntity",   "AcDbTable",     "TABLE",
        "TABLEX",  "{\"v\":1,\"rows\":[\"a\"],\"cells\":[[0,0,\"s\",null]]}", "ASSOC", "MARKS", "BREAK",
        "VPCOLORS", "HATCH",   "GRADIENT",   "AcDbMLeader", "AcDbOsnapPointRef", "^", "1F", "zz"};
    static const std::vector<double> numbers{0, 1, -1, 2, 3, 16, 64, 128, 1e9, -1e9, 1e300, 4294967296.0, 0.5, 360};
    std::vector<dxf::Group> gs;
    const std::size_t n = rng() % 80;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t code = codes[rng() % codes.size()];
        switch (dxf::value_type(code)) {
            case dxf::ValueType::Text:
                gs.emplace_back(code, dxf::Value::text(texts[rng() % texts.size()]));
                break;
            case dxf::ValueType::Real:
                gs.emplace_back(code, dxf::Value::real(numbers[rng() % numbers.size()]));
                break;
            case dxf::ValueType::Bool:
                gs.emplace_back(code, dxf::Value::boolean(rng() % 2 == 0));
                break;
            default:
                gs.emplace_back(code, dxf::Value::integer(static_cast<std::int64_t>(numbers[rng() % numbers.size()])));
                break;
        }
    }
    return gs;
}

TEST(DamagedRecords, EveryReaderComesBack) {
    std::mt19937 rng(12345);
    const std::vector<std::string> types{"LINE",  "POINT", "CIRCLE", "ARC",     "ELLIPSE",   "LWPOLYLINE", "SPLINE",
                                         "HELIX", "RAY",   "XLINE",  "TEXT",    "MTEXT",     "ATTDEF",     "INSERT",
                                         "DIMENSION", "MLINE", "LEADER", "MLEADER", "MULTILEADER", "HATCH", "SOLID",
                                         "TRACE", "3DFACE", "VIEWPORT", "IMAGE", "WIPEOUT", "ACAD_TABLE", "TOLERANCE"};
    for (const std::string& type : types) {
        for (int i = 0; i < 200; ++i) {
            const std::vector<dxf::Group> gs = random_record(rng);
            std::uint64_t budget = 4'000'000;
            std::optional<EntityParts> p = read_entity(type, gs, budget);
            ReadContext ctx;
            if (p) complete_entity(type, gs, doc::Handle{1}, p->kind, ctx);
        }
    }
    // A whole list of mixed records, multi-record pieces included.
    const std::vector<std::string> list_types{"POLYLINE", "VERTEX", "SEQEND", "INSERT", "ATTRIB", "LINE", "HATCH",
                                              "VIEWPORT", "ACAD_TABLE", "DIMENSION"};
    testing::RecordList list;
    for (int i = 0; i < 2000; ++i) {
        std::vector<dxf::Group> gs = random_record(rng);
        if (rng() % 3 == 0) gs.emplace_back(66, dxf::Value::integer(1));
        list.add(list_types[rng() % list_types.size()], gs);
    }
    doc::Document d;
    ReadContext ctx;
    std::uint64_t dropped = 0;
    std::uint64_t budget = 4'000'000;
    const std::vector<EntityItem> items = read_entities(list.records(), d, ctx, dropped, budget);
    std::set<std::uint64_t> handles;
    for (const EntityItem& item : items) EXPECT_TRUE(handles.insert(item.entity.handle.value).second);
}

}  // namespace
}  // namespace plandrix::io::dxf_read
