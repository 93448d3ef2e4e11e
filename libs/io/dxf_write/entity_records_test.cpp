// Records of the text, block reference, annotation, area and raster kinds.

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "io/dxf_write/entity_dimension.hpp"
#include "io/dxf_write/entity_test_util.hpp"
#include "io/dxf_write/entity_writer.hpp"
#include "render/dim/builder.hpp"

namespace plandrix::io::dxf_write {
namespace {

using test::G;
using test::Groups;
using test::show;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

doc::Entity entity(doc::EntityKind kind, std::uint64_t handle = 0x2A) {
    return doc::Entity{doc::Handle{handle}, doc::Common{}, std::move(kind)};
}

// The groups written after the common head of a default entity.
std::string body(const doc::Document& d, const doc::Entity& e, const WritePlan& plan = {},
                 std::uint64_t counter = 0x100) {
    GroupWriter w;
    w.handle_counter = counter;
    write_entity(w, d, e, "1F", false, plan);
    std::size_t start = 0;
    int markers = 0;
    for (std::size_t i = 0; i < w.groups.size(); ++i)
        if (w.groups[i].code == 100 && ++markers == 2) {
            start = i + 1;
            break;
        }
    return show(Groups(w.groups.begin() + start, w.groups.end()));
}

std::string all(const doc::Document& d, const doc::Entity& e, const WritePlan& plan = {},
                std::uint64_t counter = 0x100) {
    GroupWriter w;
    w.handle_counter = counter;
    write_entity(w, d, e, "1F", false, plan);
    return show(w.groups);
}

WritePlan release(dxf::DxfVersion v) {
    WritePlan p;
    p.version = v;
    return p;
}

TEST(TextRecords, BodyGroupsAndEscapes) {
    const doc::Document d;
    doc::Text t;
    t.insert = {1, 2, 0};
    t.height = 2.5;
    t.value = "a^b\tc";
    t.width_factor = 1.0000000000001;
    t.style = "";
    EXPECT_EQ(body(d, entity(t)), "10=1.0\n20=2.0\n30=0.0\n40=2.5\n1=a^ b^Ic\n7=\n100=AcDbText\n");

    t.rotation = std::numbers::pi / 2;
    t.width_factor = kNaN;
    t.oblique = kNaN;
    t.halign = doc::TextHAlign::Right;
    t.valign = doc::TextVAlign::Top;
    // Right-top and turned a quarter, the laid-out start is near (7.5, -4.33):
    // a stored start that close is kept, one far off is replaced by it.
    t.align_pt = doc::Vec3{5, 6, 0};
    t.insert = {7.5, -4, 0};
    EXPECT_EQ(body(d, entity(t)),
              "10=7.5\n20=-4.0\n30=0.0\n40=2.5\n1=a^ b^Ic\n50=90.0\n51=0.0\n7=\n72=2\n11=5.0\n21=6.0\n31=0.0\n"
              "100=AcDbText\n73=3\n");
    t.insert = {1, 2, 0};
    const std::string replaced = body(d, entity(t));
    EXPECT_EQ(replaced.find("10=1.0\n"), std::string::npos) << replaced;
    EXPECT_EQ(replaced.rfind("10=7.", 0), 0u) << replaced;
    t.width_factor = 1.001;
    EXPECT_NE(body(d, entity(t)).find("41=1.001\n"), std::string::npos);

    EXPECT_EQ(escape_text("^I\t"), "^ I^I");
    EXPECT_EQ(unescape_text(escape_text("a^b\tc^J")), "a^b\tc^J");
    EXPECT_EQ(unescape_text("x^Jy^"), "x^Jy^");
}

TEST(TextRecords, AttributeTailsByRelease) {
    doc::Document d;
    doc::AttDef def;
    def.tag = "TAG";
    def.prompt = "Pr^";
    def.text.value = "v";
    def.invisible = true;
    def.modes.preset = true;
    def.modes.lock_position = true;
    def.multiline = doc::MultilineAttrib{doc::MText{}, "x"};
    struct Case {
        dxf::DxfVersion v;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {dxf::DxfVersion::AC1018, "100=AcDbAttributeDefinition\n3=Pr^ \n2=TAG\n70=9\n"},
        {dxf::DxfVersion::AC1021, "100=AcDbAttributeDefinition\n3=Pr^ \n2=TAG\n70=9\n280=1\n71=4\n72=0\n"},
        {dxf::DxfVersion::AC1024, "100=AcDbAttributeDefinition\n280=0\n3=Pr^ \n2=TAG\n70=9\n280=1\n71=4\n"},
    };
    for (const Case& c : cases) {
        const std::string text = body(d, entity(def), release(c.v));
        EXPECT_NE(text.find(c.tail), std::string::npos) << text;
        if (c.v == dxf::DxfVersion::AC1018) {
            EXPECT_EQ(text.find("101="), std::string::npos);
        }
    }
}

TEST(TextRecords, MTextContentsChunksAndColumns) {
    const doc::Document d;
    struct Case {
        std::string contents;
        std::string groups;
    };
    const std::string a250(250, 'a');
    const std::string e250 = [] {
        std::string s;
        for (int i = 0; i < 250; ++i) s += "\xC3\xA9";
        return s;
    }();
    const std::vector<Case> cases = {
        {"", "1=\n"},
        {a250, "1=" + a250 + "\n"},
        {a250 + "b", "3=" + a250 + "\n1=b\n"},
        {e250 + "x", "3=" + e250 + "\n1=x\n"},
        {"l1\nl2\r^", "1=l1^Jl2^ \n"},
    };
    for (const Case& c : cases) {
        doc::MText m;
        m.contents = c.contents;
        const std::string text = body(d, entity(m));
        EXPECT_NE(text.find("72=5\n" + c.groups + "7=\n"), std::string::npos) << c.contents.size();
    }

    doc::MText m;
    m.width = 10;
    m.columns = doc::MTextColumns{doc::ColumnKind::Static, 3, 1.0, 2.0, false, {}, false};
    EXPECT_NE(body(d, entity(m), release(dxf::DxfVersion::AC1027))
                  .find("44=1.0\n75=1\n76=3\n78=0\n79=0\n48=10.0\n49=1.0\n50=3\n50=2.0\n50=2.0\n50=2.0\n"),
              std::string::npos);
    m.columns = doc::MTextColumns{doc::ColumnKind::Dynamic, 0, 1.0, 0.0, false, {1.5, kNaN, 3.0}, false};
    const auto embedded = mtext_column_groups(m, true);
    EXPECT_EQ(show(Groups(embedded.begin(), embedded.begin() + 2)), "46=3.0\n101=Embedded Object\n");
    EXPECT_EQ(show(Groups(embedded.end() - 3, embedded.end())), "46=1.5\n46=0.0\n46=3.0\n");
    m.columns->heights.clear();
    EXPECT_EQ(show(mtext_column_groups(m, false)), "75=2\n76=1\n78=0\n79=0\n48=10.0\n49=1.0\n");
    // A single entity converted on its own keeps the legacy column form.
    WritePlan single;
    single.single_entity = true;
    EXPECT_NE(body(d, entity(m), single).find("75=2\n"), std::string::npos);
    EXPECT_NE(body(d, entity(m)).find("101=Embedded Object\n"), std::string::npos);
}

TEST(BlockReferences, AttributesTakePropertiesFromTheirDefinitions) {
    doc::Document d;
    auto block = doc::Block::named("B");
    doc::AttDef def;
    def.tag = "tag1";
    doc::Common def_common;
    def_common.color = doc::Color::index(3);
    def_common.visible = false;
    block.entities.insert(doc::Entity{doc::Handle{0x50}, def_common, def});
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));

    doc::Insert ins;
    ins.block = "B";
    doc::Attrib a1;
    a1.tag = "TAG1";
    a1.text.value = "one";
    doc::Attrib a2;
    a2.tag = "OTHER";
    a2.props.layer = "Own";
    ins.attribs = {a1, a2};
    ins.rows = 3;
    doc::Entity e = entity(ins);
    e.common.layer = "L";
    const std::string text = all(d, e);
    EXPECT_NE(text.find("100=AcDbBlockReference\n66=1\n2=B\n10=0.0\n20=0.0\n30=0.0\n41=1.0\n42=1.0\n43=1.0\n50=0.0\n"
                        "70=1\n71=3\n44=0.0\n45=0.0\n0=ATTRIB\n5=100\n330=2A\n100=AcDbEntity\n8=L\n62=3\n60=1\n"
                        "100=AcDbText\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("0=ATTRIB\n5=101\n330=2A\n100=AcDbEntity\n8=Own\n100=AcDbText\n"), std::string::npos);
    EXPECT_NE(text.find("0=SEQEND\n5=102\n330=2A\n100=AcDbEntity\n8=L\n"), std::string::npos);

    doc::Insert plain;
    plain.block = "missing";
    const std::string p = body(d, entity(plain));
    EXPECT_EQ(p, "2=missing\n10=0.0\n20=0.0\n30=0.0\n41=1.0\n42=1.0\n43=1.0\n50=0.0\n");
}

TEST(AreaRecords, HatchLoopsPatternsGradientAndOwnData) {
    doc::Document d;
    doc::Hatch h;
    h.pattern = "USER";
    h.associative = true;
    h.loops = {doc::HatchLoop{{{{0, 0}, 0, 0, 0}, {{1, 0}, 0.5, 0, 0}}, true, {doc::Handle{0x60}, doc::Handle{0x61}}},
               doc::HatchLoop{{{{0, 0}, 0, 0, 0}}, false, {doc::Handle{0x62}}}};
    h.pattern_lines = {doc::PatternLine{45.0, {1, 0}, {0, 1}, {0.5, -0.25}}};
    h.scale = 2.0;
    h.angle = std::numbers::pi / 2;
    h.origin = {10, 0};
    GroupWriter w;
    w.reactors[0x60] = {"2A"};
    w.reactors[0x62] = {"99"};
    write_entity(w, d, entity(h), "1F", false, WritePlan{});
    const std::string text = show(w.groups);
    EXPECT_NE(text.find("100=AcDbHatch\n10=0.0\n20=0.0\n30=0.0\n210=0.0\n220=0.0\n230=1.0\n2=USER\n70=0\n71=1\n91=2\n"
                        "92=3\n72=1\n73=1\n93=2\n10=0.0\n20=0.0\n42=0.0\n10=1.0\n20=0.0\n42=0.5\n97=1\n330=60\n"
                        "92=2\n72=0\n73=1\n93=1\n10=0.0\n20=0.0\n97=0\n75=0\n76=1\n52=90.0\n41=2.0\n77=0\n78=1\n"
                        "53=135.0\n43="),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("79=2\n49=1.0\n49=-0.5\n98=0\n1001=PLANDRIX\n1000=HATCH\n1011=10.0\n1021=0.0\n1031=0.0\n1000=\n"),
              std::string::npos)
        << text;

    doc::Hatch solid;
    solid.solid = true;
    solid.pattern = "SOLID";
    solid.gradient = doc::Gradient{"LINEAR", doc::Color::true_color({255, 0, 0}), doc::Color::index(5), 0.5, true};
    const std::string s = body(d, entity(solid));
    EXPECT_EQ(s.find("78="), std::string::npos);
    EXPECT_NE(s.find("98=0\n450=1\n451=0\n460=0.5\n461=0.0\n452=0\n462=0.0\n453=2\n463=0.0\n63=1\n421=16711680\n"
                     "463=1.0\n63=5\n470=LINEAR\n1001=PLANDRIX\n1000=GRADIENT\n1000=LINEAR\n1040=0.5\n1070=1\n"
                     "1000=255,0,0\n1000=Blue\n"),
              std::string::npos)
        << s;

    doc::Hatch unknown;
    unknown.pattern = "NO_SUCH";
    EXPECT_NE(body(d, entity(unknown)).find("77=0\n78=0\n98=0\n"), std::string::npos);
}

TEST(AreaRecords, RegionLoopsBecomePolylines) {
    doc::Document d;
    doc::Region r;
    r.loops = {doc::HatchLoop{{{{0, 0}, 0, 0, 0}, {{4, 0}, 0, 0, 0}, {{4, 4}, 0, 0, 0}}, true, {}},
               doc::HatchLoop{{{{1, 1}, 0, 0, 0}, {{2, 1}, 0, 0, 0}, {{2, 2}, 0, 0, 0}, {{1, 2}, 0, 0, 0}}, false, {}}};
    doc::Entity e = entity(r);
    e.common.layer = "R";
    const std::string text = all(d, e);
    EXPECT_EQ(text.rfind("0=LWPOLYLINE\n5=2A\n330=1F\n100=AcDbEntity\n8=R\n100=AcDbPolyline\n90=3\n70=1\n", 0), 0u);
    EXPECT_NE(text.find("1001=PLANDRIX\n1000=REGION\n1002={\n1070=1\n1000=LOOP\n1070=0\n1071=4\n1010=1.0\n1020=1.0\n"
                        "1030=0.0\n1040=0.0\n"),
              std::string::npos);
    EXPECT_NE(text.find("0=LWPOLYLINE\n5=100\n330=1F\n100=AcDbEntity\n8=R\n100=AcDbPolyline\n90=4\n70=1\n"),
              std::string::npos);
    EXPECT_NE(text.find("10=1.0\n20=2.0\n1001=PLANDRIX\n1000=REGIONPART\n"), std::string::npos);

    // 301 further vertices: no LOOP list and no REGIONPART.
    r.loops[1].vertices.resize(301);
    const std::string big = all(d, entity(r));
    EXPECT_NE(big.find("1000=REGION\n1002={\n1070=1\n1002=}\n"), std::string::npos);
    EXPECT_EQ(big.find("REGIONPART"), std::string::npos);
    EXPECT_EQ(all(d, entity(doc::Region{})), "");
}

TEST(RasterRecords, ImageAndWipeout) {
    doc::Document d;
    doc::Image img;
    img.size = {640, 480};
    img.u = {kNaN, 0, 0};
    img.brightness = 150;
    WritePlan plan;
    EXPECT_EQ(all(d, entity(img), plan), "");
    plan.image_handles[0x2A] = {"D1", "R1"};
    EXPECT_EQ(body(d, entity(img), plan),
              "90=0\n10=0.0\n20=0.0\n30=0.0\n11=0.0\n21=0.0\n31=0.0\n12=0.0\n22=0.0\n32=0.0\n13=640.0\n23=480.0\n"
              "340=D1\n70=0\n280=0\n281=100\n282=50\n283=0\n360=R1\n71=1\n91=2\n14=-0.5\n24=-0.5\n14=639.5\n24=479.5\n");
    img.clip = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_NE(body(d, entity(img), plan).find("71=2\n91=4\n"), std::string::npos);

    struct Case {
        std::vector<doc::Vec2> boundary;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {10, 0}, {10, 5}, {0, 5}},
         "10=0.0\n20=0.0\n30=0.0\n11=10.0\n21=0.0\n31=0.0\n12=0.0\n22=5.0\n32=0.0\n13=1.0\n23=1.0\n70=7\n280=1\n"
         "281=50\n282=50\n283=0\n71=2\n91=5\n14=-0.5\n24=0.5\n14=0.5\n24=0.5\n14=0.5\n24=-0.5\n14=-0.5\n24=-0.5\n"
         "14=-0.5\n24=0.5\n"},
        {{}, "11=1.0\n21=0.0\n31=0.0\n12=0.0\n22=1.0\n32=0.0\n"},
        {{{3, 4}}, "10=3.0\n20=4.0\n30=0.0\n11=1.0\n"},
        {{{3, 4}}, "91=1\n14=-0.5\n24=0.5\n"},
        {{{0, 2}, {5, 2}}, "12=0.0\n22=1.0\n"},
        {{{0, 0}, {10, 0}, {10, 5}, {0, 0}}, "91=4\n"},
    };
    for (const Case& c : cases)
        EXPECT_NE(body(d, entity(doc::Wipeout{c.boundary})).find(c.expect), std::string::npos) << c.expect;
}

TEST(AnnotationRecords, LeaderToleranceViewport) {
    doc::Document d;
    EXPECT_EQ(body(d, entity(doc::Leader{{}, true, false, ""})), "3=\n71=1\n72=0\n76=0\n");
    EXPECT_EQ(body(d, entity(doc::Tolerance{{1, 2, 3}, {0, 0, 0}, "", "a^\t"})),
              "3=\n10=1.0\n20=2.0\n30=3.0\n1=a^\t\n11=0.0\n21=0.0\n31=0.0\n");

    doc::Viewport vp;
    vp.id = 70000;
    vp.view_center = {1, 2};
    vp.twist = -std::numbers::pi / 2;
    vp.frozen_layers = {"walls", "Gone"};
    vp.layer_colors = {{"A", doc::Color::index(1)}};
    vp.clip = doc::Handle{0x2A};  // itself: not clipped
    GroupWriter w;
    w.layer_handles["WALLS"] = "L1";
    WritePlan plan;
    plan.first_viewports[0x2A] = 0;
    write_entity(w, d, entity(vp), "1F", true, plan);
    const std::string text = show(w.groups);
    EXPECT_EQ(text.rfind("0=VIEWPORT\n5=0\n330=1F\n100=AcDbEntity\n67=1\n8=0\n100=AcDbViewport\n10=6.0\n20=4.5\n"
                         "30=0.0\n40=12.0\n41=9.0\n68=1\n69=1\n12=6.0\n22=4.5\n45=9.0\n90=32768\n1001=PLANDRIX\n"
                         "1000=PAPERVIEW\n0=VIEWPORT\n5=2A\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("68=32767\n69=70000\n12=1.99"), std::string::npos) << text;
    EXPECT_NE(text.find("51=270.0\n331=L1\n90=32768\n1001=PLANDRIX\n1000=VPFROZEN\n1002={\n1000=Gone\n1002=}\n"
                        "1000=VPCOLORS\n1002={\n1000=A\n1000=Red\n1002=}\n"),
              std::string::npos)
        << text;

    doc::Viewport off;
    off.on = false;
    off.clip = doc::Handle{0x77};  // no such entity
    WritePlan p2000;
    p2000.release_2000 = true;
    const std::string o = body(d, entity(off), p2000);
    EXPECT_NE(o.find("68=0\n69=0\n"), std::string::npos);
    EXPECT_NE(o.find("90=163840\n"), std::string::npos);
    EXPECT_EQ(o.find("340="), std::string::npos);
}

TEST(AnnotationRecords, DimensionGroupsByKind) {
    doc::Document d;
    struct Case {
        const char* name;
        doc::Dimension dim;
        std::string expect;
    };
    doc::Dimension linear;
    linear.kind.value = doc::DimKind::Linear{std::numbers::pi / 2};
    linear.text = "x^\ty";
    linear.style = "standard";
    linear.marks.oblique = std::numbers::pi;
    doc::Dimension aligned;
    aligned.kind.value = doc::DimKind::Aligned{};
    aligned.p14 = {-1, 0, 0};
    aligned.marks.oblique = 0.0;
    doc::Dimension arc;
    arc.kind.value = doc::DimKind::ArcLength{};
    arc.marks.oblique = 1.0;
    arc.p15 = {1, 2, 3};
    doc::Dimension ord;
    ord.kind.value = doc::DimKind::Ordinate{true};
    ord.user_text_pos = true;
    doc::Dimension radius;
    radius.kind.value = doc::DimKind::Radius{};
    radius.block = "*D1";
    const std::vector<Case> cases = {
        {"linear", linear,
         "70=32\n42=0.0\n1=x^ ^Iy\n3=standard\n100=AcDbAlignedDimension\n13=0.0\n23=0.0\n33=0.0\n14=0.0\n24=0.0\n"
         "34=0.0\n50=90.0\n52=90.0\n100=AcDbRotatedDimension\n"},
        {"aligned", aligned, "70=33\n42=1.0\n3=\n100=AcDbAlignedDimension\n"},
        {"aligned oblique", aligned, "34=0.0\n52=180.0\n"},
        {"arc length", arc, "70=33\n42="},
        {"arc length body", arc,
         "3=\n100=AcDbAlignedDimension\n13=0.0\n23=0.0\n33=0.0\n14=0.0\n24=0.0\n34=0.0\n"
         "1001=PLANDRIX\n1000=ARCLEN\n1002={\n1010=1.0\n1020=2.0\n1030=3.0\n1002=}\n"},
        {"ordinate", ord, "70=230\n"},
        {"radius", radius, "2=*D1\n10=0.0\n20=0.0\n30=0.0\n11="},
        {"radius flags", radius, "31=0.0\n70=36\n"},
        {"radius body", radius, "100=AcDbRadialDimension\n15=0.0\n25=0.0\n35=0.0\n40=0.0\n"},
    };
    for (const Case& c : cases) {
        const std::string text = all(d, entity(c.dim));
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.name << "\n" << text;
    }
    EXPECT_EQ(all(d, entity(arc)).find("52="), std::string::npos);
    EXPECT_EQ(all(d, entity(linear)).find("1001="), std::string::npos);

    WritePlan plan;
    plan.dim_block_names[0x2A] = "*D7";
    plan.dim_assoc[0x2A] = DimAssocPlan{"XD", "AS", {}, 0};
    const std::string named = all(d, entity(radius), plan);
    EXPECT_NE(named.find("5=2A\n102={ACAD_REACTORS\n330=AS\n102=}\n102={ACAD_XDICTIONARY\n360=XD\n102=}\n330=1F\n"),
              std::string::npos);
    EXPECT_NE(named.find("2=*D7\n"), std::string::npos);
}

// Group 11 and 42 come from the dimension builder laid out with the default
// text style: the measured value always, the text midpoint unless the user
// placed the text. Stored values that disagree with the geometry are stale.
TEST(AnnotationRecords, DimensionTextMidpointAndMeasurementFromTheLayout) {
    doc::Document d;
    doc::DimStyle tall = doc::DimStyle::standard();
    tall.name = "Tall";
    tall.text_height = 1.0;
    tall.text_above = 1;  // text above the dimension line, so its height moves it
    tall.scale = 0.0;     // DIMSCALE of the drawing applies
    d.dim_styles.push_back(tall);
    d.header.set("DIMSCALE", doc::HeaderValue::Text{" 2.5 "});

    doc::Dimension dim;
    dim.kind.value = doc::DimKind::Linear{0.0};
    dim.p13 = {0, 0, 0};
    dim.p14 = {40, 0, 0};
    dim.defpt = {40, 5, 0};
    dim.text_mid = {9, 9, 0};
    dim.measurement = 7;
    dim.style = "tall";  // the table's "Tall", found ignoring case

    auto group = [](const std::string& text, const std::string& code) {
        const std::size_t at = text.find("\n" + code + "=");
        if (at == std::string::npos) return std::string("missing");
        const std::size_t from = at + code.size() + 2;
        return text.substr(from, text.find('\n', from) - from);
    };
    const std::string laid_out = all(d, entity(dim));
    const render::DimensionGeometry g = render::dimension_text_geometry(dim, tall, 2.5);
    EXPECT_EQ(group(laid_out, "42"), "40.0");
    EXPECT_EQ(group(laid_out, "11"), "20.0");  // centred between the extension lines
    EXPECT_DOUBLE_EQ(std::stod(group(laid_out, "21")), g.text_position.y);
    EXPECT_GT(g.text_position.y, 5.0 + 1.0);  // above the line by more than the unscaled height: scaled
    EXPECT_EQ(group(laid_out, "31"), "0.0");
    EXPECT_EQ(group(laid_out, "70"), "32");
    EXPECT_EQ(group(laid_out, "3"), "tall");

    d.header.set("DIMSCALE", doc::HeaderValue::Real{1.0});
    const std::string unscaled = all(d, entity(dim));
    EXPECT_DOUBLE_EQ(std::stod(group(unscaled, "21")), render::dimension_text_geometry(dim, tall, 1.0).text_position.y);
    EXPECT_LT(std::stod(group(unscaled, "21")), g.text_position.y);

    dim.user_text_pos = true;
    const std::string placed = all(d, entity(dim));
    EXPECT_EQ(group(placed, "11") + "," + group(placed, "21"), "9.0,9.0");
    EXPECT_EQ(group(placed, "42"), "40.0");
    EXPECT_EQ(group(placed, "70"), "160");

    dim.user_text_pos = false;
    dim.style = "no such style";  // laid out with the Standard values
    const std::string standard = all(d, entity(dim));
    EXPECT_DOUBLE_EQ(std::stod(group(standard, "21")),
                     render::dimension_text_geometry(dim, doc::DimStyle::standard(), 1.0).text_position.y);
}

TEST(AnnotationRecords, DimensionOverridesAndOwnData) {
    doc::Document d;
    doc::Dimension dim;
    dim.overrides = {{"DIMSCALE", 2}, {"scale", 2}, {"jogAngle", 45}, {"DIMSAH", 1}, {"nonsense", 1},
                     {"dimLineColor", {{"kind", "byLayer"}}}, {"decimalSeparator", ","}};
    dim.assoc = {doc::DimAssoc{"defpt", doc::Handle{0x30}, doc::DimSnap{doc::DimSnap::Vertex{5000000000}}},
                 doc::DimAssoc{"p13", doc::Handle{0x31}, doc::DimSnap{doc::DimSnap::Intersection{doc::Handle{0x32}}}}};
    dim.marks.breaks.resize(600);
    dim.marks.inspect = doc::Inspection{2, "", ""};
    GroupWriter w;
    write_dim_overrides(w, dim, WritePlan{});
    const std::string text = show(w.groups);
    EXPECT_EQ(text.rfind("1001=ACAD\n1000=DSTYLE\n1002={\n1070=40\n1040=2.0\n1070=278\n1070=44\n1070=176\n1070=256\n"
                         "1070=50\n1040=0.7853981633974483\n1070=40\n1040=2.0\n1002=}\n"
                         "1001=PLANDRIX\n1000=ASSOC\n1002={\n1002={\n1000=defpt\n1005=30\n1070=6\n1071=2147483647\n"
                         "1002=}\n1002={\n1000=p13\n1005=31\n1070=5\n1005=32\n1002=}\n1002=}\n1000=MARKS\n1002={\n",
                         0),
              0u)
        << text;
    std::size_t breaks = 0;
    for (std::size_t at = text.find("1000=BREAK"); at != std::string::npos; at = text.find("1000=BREAK", at + 1)) ++breaks;
    EXPECT_EQ(breaks, 512u);
    EXPECT_NE(text.find("1000=INSPECT\n1070=2\n1000=\n1000=\n1002=}\n"), std::string::npos);

    doc::Dimension arrows;
    arrows.overrides = {{"arrowBlock1", ""}, {"arrowBlock2", ""}};
    GroupWriter a;
    write_dim_overrides(a, arrows, WritePlan{});
    EXPECT_EQ(show(a.groups), "1001=ACAD\n1000=DSTYLE\n1002={\n1070=343\n1005=0\n1070=344\n1005=0\n1070=173\n"
                              "1070=1\n1002=}\n");
    doc::Dimension none;
    none.overrides = {{"nonsense", 1}};
    GroupWriter n;
    write_dim_overrides(n, none, WritePlan{});
    EXPECT_TRUE(n.groups.empty());
}

TEST(AnnotationRecords, MultileaderContentAndLegacyRecords) {
    doc::Document d;
    doc::MLeader m;
    m.leaders = {{{0, 0, 0}, {1, 1, 0}}};
    m.landing = {5, 1, 0};
    m.dogleg = 0.0;
    m.arrow_size = 0.18;
    doc::MText mt;
    mt.insert = {2, 1, 0};
    mt.attach = 5;
    mt.height = 0.25;
    m.text = mt;
    m.block = doc::Insert{};
    m.block->block = "UNREGISTERED";
    WritePlan plan;
    plan.version = dxf::DxfVersion::AC1032;
    plan.mleader_style_entries = {{"Standard", "M1"}};
    const std::string text = body(d, entity(m), plan);
    // Landing right of the content: d = -1; attach 5: v 2, h 1; block not registered: text content.
    EXPECT_EQ(text.rfind("270=2\n300=CONTEXT_DATA{\n40=1.0\n10=5.0\n20=1.0\n30=0.0\n41=0.25\n140=0.18\n145=0.09\n"
                         "174=2\n175=2\n176=1\n177=1\n290=1\n304=\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("171=2\n172=1\n"), std::string::npos);
    EXPECT_NE(text.find("296=0\n110=0.0\n"), std::string::npos);
    EXPECT_NE(text.find("302=LEADER{\n290=1\n291=1\n10=5.0\n20=1.0\n30=0.0\n11=-1.0\n21=0.0\n31=0.0\n90=0\n40=0.0\n"
                        "304=LEADER_LINE{\n10=0.0\n20=0.0\n30=0.0\n10=1.0\n20=1.0\n30=0.0\n91=0\n305=}\n271=0\n303=}\n"),
              std::string::npos);
    EXPECT_NE(text.find("301=}\n340=M1\n90=593617\n170=1\n91=-1056964608\n171=-2\n290=1\n291=0\n41=0.0\n42=0.18\n"
                        "172=2\n173=2\n95=2\n174=1\n175=1\n92=-1056964608\n292=0\n293=0\n"),
              std::string::npos)
        << text;

    // AC1018: LEADER, MTEXT and INSERT records with fresh handles, no MULTILEADER.
    m.leaders.resize(70, {{0, 0, 0}});
    plan.version = dxf::DxfVersion::AC1018;
    const std::string legacy = all(d, entity(m), plan, 0x500);
    EXPECT_EQ(legacy.find("MULTILEADER"), std::string::npos);
    EXPECT_EQ(legacy.find("5=2A\n"), std::string::npos);
    std::size_t leaders = 0;
    for (std::size_t at = legacy.find("0=LEADER\n"); at != std::string::npos; at = legacy.find("0=LEADER\n", at + 1))
        ++leaders;
    EXPECT_EQ(leaders, 64u);
    EXPECT_NE(legacy.find("0=LEADER\n5=500\n"), std::string::npos);
    EXPECT_NE(legacy.find("0=MTEXT\n5=540\n"), std::string::npos);
    EXPECT_NE(legacy.find("0=INSERT\n5=541\n"), std::string::npos);
    EXPECT_NE(legacy.find("3=Standard\n71=1\n72=0\n76=2\n"), std::string::npos);
}

TEST(AnnotationRecords, TableCellsMergesAndExtras) {
    doc::Document d;
    doc::Table t;
    t.row_heights = {1, 1, 1};
    t.col_widths = {2, 2};
    WritePlan plan;
    EXPECT_EQ(all(d, entity(t), plan), "");
    plan.table_blocks[0x2A] = {"*T1", "B1"};
    const std::string empty = body(d, entity(t), plan);
    EXPECT_EQ(empty.rfind("2=*T1\n10=0.0\n20=0.0\n30=0.0\n100=AcDbTable\n280=0\n342=0\n343=B1\n11=1.0\n21=0.0\n"
                          "31=0.0\n90=0\n91=3\n92=2\n93=0\n94=0\n95=0\n96=0\n141=1.0\n141=1.0\n141=1.0\n142=2.0\n"
                          "142=2.0\n171=1\n",
                          0),
              0u)
        << empty;
    const std::string run = "171=1\n172=0\n173=0\n174=0\n175=1\n176=1\n91=0\n178=0\n145=0.0\n1=\n";
    std::size_t runs = 0;
    for (std::size_t at = empty.find(run); at != std::string::npos; at = empty.find(run, at + 1)) ++runs;
    EXPECT_EQ(runs, 6u);
    EXPECT_NE(empty.find("1001=PLANDRIX\n1000=TABLE\n1070=0\n1070=0\n1040=0.18\n1000=Standard\n"), std::string::npos);
    EXPECT_EQ(empty.find("TABLEX"), std::string::npos);

    t.cells = {{doc::TableCell{std::string(600, 'x'), std::pair<std::uint32_t, std::uint32_t>{2, 2}, "S", {}, 0.5},
                doc::TableCell{}},
               {doc::TableCell{}, doc::TableCell{"", {}, "", std::string("=A1"), kNaN}}};
    t.row_styles = {"r"};
    const std::string text = body(d, entity(t), plan);
    EXPECT_NE(text.find("171=1\n172=0\n173=1\n174=0\n175=2\n176=2\n91=0\n178=0\n145=0.0\n140=0.5\n2=" +
                        std::string(250, 'x') + "\n2=" + std::string(250, 'x') + "\n1=" + std::string(100, 'x') +
                        "\n"),
              std::string::npos);
    EXPECT_NE(text.find("173=1\n174=0\n175=0\n176=0\n91=0\n178=0\n145=0.0\n1=\n"), std::string::npos);
    EXPECT_NE(text.find("1000=TABLEX\n1000={\"v\":1,\"rows\":[\"r\"],\"cells\":[[0,0,\"S\",null],[1,1,\"\",\"=A1\"]]}\n"),
              std::string::npos)
        << text;
}

TEST(AnnotationRecords, MultilineElementParameters) {
    doc::Document d;
    doc::MLine m;
    m.style = std::string(40, 's');
    m.def = doc::MLineStyle::standard();
    m.justification = doc::MLineJustification::Zero;
    m.vertices = {doc::MLineVertex{{0, 0, 0}, {doc::MLineCut{0, 1, 2}, doc::MLineCut{1, 3, 1}, doc::MLineCut{1, 2, 4}}},
                  doc::MLineVertex{{5, 0, 0}, {}}};
    WritePlan plan;
    plan.mline_styles = {{doc::MLineStyle::standard(), "S1"}};
    const std::string text = body(d, entity(m), plan);
    EXPECT_EQ(text.rfind("2=" + std::string(32, 's') + "\n340=S1\n40=1.0\n70=1\n71=1\n72=2\n73=2\n", 0), 0u) << text;
    // Element 0 (offset 0.5): a cut from 1 to 2; element 1: cuts (1,3) and (2,4) merge.
    EXPECT_NE(text.find("74=4\n41=0.5\n41=0.0\n41=1.0\n41=2.0\n75=0\n74=4\n41=-0.5\n41=0.0\n41=1.0\n41=4.0\n75=0\n"),
              std::string::npos)
        << text;
    // The last vertex of an open multiline: p0, 0 per element; direction repeated.
    EXPECT_NE(text.find("11=5.0\n21=0.0\n31=0.0\n12=1.0\n22=0.0\n32=0.0\n"), std::string::npos);
    EXPECT_NE(text.find("74=2\n41=0.5\n41=0.0\n75=0\n74=2\n41=-0.5\n41=0.0\n75=0\n"), std::string::npos);
}

}  // namespace
}  // namespace plandrix::io::dxf_write

namespace plandrix::io::dxf_write {
namespace {

TEST(AnnotationRecords, MultileaderBlockContent) {
    doc::Document d;
    auto block = doc::Block::named("TAG");
    block.base = {1, 0, 0};
    doc::AttDef def;
    def.tag = "num";
    block.entities.insert(doc::Entity{doc::Handle{0x70}, doc::Common{}, def});
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    doc::MLeader m;
    m.landing = {0, 0, 0};
    m.leaders = {{{-1, -1, 0}}};
    m.block = doc::Insert{};
    m.block->block = "Tag";
    m.block->insert = {5, 0, 0};
    m.block->scale = {2, 2, 1};
    doc::Attrib known;
    known.tag = "NUM";
    known.text.value = "7";
    doc::Attrib unknown;
    unknown.tag = "X";
    m.block->attribs = {unknown, known};
    m.text = doc::MText{};
    m.text->style = "Standard";
    WritePlan plan;
    plan.user_block_handles["TAG"] = "B9";
    plan.text_style_handles["STANDARD"] = "S1";
    const std::string text = body(d, entity(m), plan);
    // Block content wins over text; the text style handle is still written as 343.
    EXPECT_NE(text.find("177=1\n290=0\n296=1\n341=B9\n14=0.0\n24=0.0\n34=1.0\n15=5.0\n25=0.0\n35=0.0\n16=2.0\n26=2.0\n"
                        "36=1.0\n46=0.0\n93=-1056964608\n47=2.0\n47=-0.0\n47=0.0\n47=3.0\n47=0.0\n47=2.0\n47=0.0\n"
                        "47=0.0\n47=0.0\n47=0.0\n47=1.0\n47=0.0\n47=0.0\n47=0.0\n47=0.0\n47=1.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("172=1\n343=S1\n"), std::string::npos);
    EXPECT_NE(text.find("344=B9\n93=-1056964608\n10=2.0\n20=2.0\n30=1.0\n43=0.0\n176=1\n330=70\n177=0\n44=0.0\n302=7\n"
                        "293=0\n"),
              std::string::npos)
        << text;
    // Landing left of the block: d = +1.
    EXPECT_NE(text.find("11=1.0\n21=0.0\n31=0.0\n90=0\n"), std::string::npos);
}

}  // namespace
}  // namespace plandrix::io::dxf_write
