#include "io/dxf_write/objects.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "io/dxf_write/entity_test_util.hpp"

namespace plandrix::io::dxf_write {
namespace {

using test::G;
using test::Groups;
using test::show;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The groups of the first record of `type` (from its 0 group to the next).
std::string record(const Groups& groups, const std::string& type, std::size_t nth = 0) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code == 0 && groups[i].value.to_text() == type && nth-- == 0) {
            std::size_t j = i + 1;
            while (j < groups.size() && groups[j].code != 0) ++j;
            return show(Groups(groups.begin() + i, groups.begin() + j));
        }
    }
    return "<none>";
}

ObjectsPlan basic_plan(const doc::Document& d, const WritePlan& ctx) {
    ObjectsPlan p{d, ctx};
    p.root_handle = "C";
    p.group_dict_handle = "D";
    p.layout_dict_handle = "1A";
    p.table_style_dict_handle = "E";
    p.plot_style_dict_handle = "F";
    p.scale_list_handle = "10";
    p.model_layout_handle = "22";
    p.model_block_record_handle = "1F";
    return p;
}

TEST(ObjectsSection, RootDictionaryFrameAndHandleOrder) {
    doc::Document d;
    d.groups = {doc::ObjectGroup{"A", "", {}, true}, doc::ObjectGroup{"", "", {}, true}};
    WritePlan ctx;
    ctx.mline_style_dict_handle = "11";
    const ObjectsPlan plan = [&] {
        ObjectsPlan p = basic_plan(d, ctx);
        p.own_entries = {OwnEntry{"30", "PLANDRIX_HANDSEED", {"100"}}};
        return p;
    }();
    GroupWriter w;
    w.handle_counter = 0x2000;
    write_objects(w, plan);
    const std::string text = show(w.groups);
    EXPECT_EQ(text.rfind("0=SECTION\n2=OBJECTS\n0=DICTIONARY\n5=C\n330=0\n100=AcDbDictionary\n281=1\n"
                         "3=ACAD_GROUP\n350=D\n3=ACAD_LAYOUT\n350=1A\n3=ACAD_MLEADERSTYLE\n350=2001\n"
                         "3=ACAD_MLINESTYLE\n350=11\n3=ACAD_PLOTSTYLENAME\n350=F\n3=ACAD_TABLESTYLE\n350=E\n"
                         "3=PLANDRIX_HANDSEED\n350=30\n3=ACAD_SCALELIST\n350=10\n",
                         0),
              0u)
        << text;
    // The named group took 0x2000; the unnamed one none.
    EXPECT_EQ(record(w.groups, "DICTIONARY", 1),
              "0=DICTIONARY\n5=D\n330=C\n100=AcDbDictionary\n281=1\n3=A\n350=2000\n");
    EXPECT_EQ(record(w.groups, "GROUP"),
              "0=GROUP\n5=2000\n102={ACAD_REACTORS\n330=D\n102=}\n330=D\n100=AcDbGroup\n300=\n70=0\n71=1\n");
    EXPECT_EQ(record(w.groups, "GROUP", 1), "<none>");
    EXPECT_EQ(record(w.groups, "XRECORD"),
              "0=XRECORD\n5=30\n102={ACAD_REACTORS\n330=C\n102=}\n330=C\n100=AcDbXrecord\n280=1\n1=100\n");
    // Empty plot style list: 340 with empty text, no placeholder.
    EXPECT_NE(record(w.groups, "ACDBDICTIONARYWDFLT").find("100=AcDbDictionaryWithDefault\n340=\n"),
              std::string::npos);
    EXPECT_EQ(record(w.groups, "ACDBPLACEHOLDER"), "<none>");
    // The section ends with the LAYOUT records.
    std::vector<std::string> types;
    for (const auto& g : w.groups)
        if (g.code == 0) types.push_back(g.value.to_text());
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[types.size() - 2], "LAYOUT");
    EXPECT_EQ(types.back(), "ENDSEC");
    EXPECT_EQ(text.find("IMAGE"), std::string::npos);
}

TEST(ObjectsSection, GroupMembersOnlyWhenWritten) {
    doc::ObjectGroup g{"*A1", "desc", {doc::Handle{0x2A}, doc::Handle{0x2B}}, false};
    GroupWriter w;
    write_group(w, g, "50", "D", {"2A"});
    EXPECT_EQ(show(w.groups), "0=GROUP\n5=50\n102={ACAD_REACTORS\n330=D\n102=}\n330=D\n100=AcDbGroup\n300=desc\n"
                              "70=1\n71=0\n340=2A\n");
}

TEST(ObjectsSection, ImagesDimAssocAndPlotStyles) {
    doc::Document d;
    WritePlan ctx;
    ctx.image_dict_handle = "40";
    ctx.image_vars_handle = "41";
    ImageDefPlan def;
    def.handle = "42";
    def.name = "pic";
    def.path = "pic.png";
    def.size = {640, 480};
    def.pixel_size = {kNaN, 1.0};
    def.reactors = {{"43", 0x2A}, {"44", 0x2B}};
    ctx.image_defs = {def};
    PointRefPlan with_second{std::uint64_t{0x77}, 5, 0x2A, 3, 0.5, {1, 2, 3}};
    PointRefPlan plain{std::nullopt, 1, 0x2B, 0, kNaN, {kNaN, 0, 0}};
    ctx.dim_assoc[0x10] = DimAssocPlan{"60", "61", {plain}, 2};
    ctx.dim_assoc[0x9] = DimAssocPlan{"62", "63", {with_second}, 1};
    ObjectsPlan plan = basic_plan(d, ctx);
    plan.plot_style_names = {{"Normal", "70"}, {"thick", "71"}};
    GroupWriter w;
    write_objects(w, plan);
    const std::string text = show(w.groups);
    EXPECT_NE(text.find("3=ACAD_GROUP\n350=D\n3=ACAD_IMAGE_DICT\n350=40\n3=ACAD_IMAGE_VARS\n350=41\n3=ACAD_LAYOUT"),
              std::string::npos);
    EXPECT_EQ(record(w.groups, "IMAGEDEF"),
              "0=IMAGEDEF\n5=42\n102={ACAD_REACTORS\n330=40\n330=43\n330=44\n102=}\n330=40\n"
              "100=AcDbRasterImageDef\n90=0\n1=pic.png\n10=640.0\n20=480.0\n11=0.0\n21=1.0\n280=1\n281=0\n");
    EXPECT_EQ(record(w.groups, "IMAGEDEF_REACTOR", 1),
              "0=IMAGEDEF_REACTOR\n5=44\n330=2B\n100=AcDbRasterImageDefReactor\n90=2\n330=2B\n");
    EXPECT_NE(text.find("330=2B\n0=RASTERVARIABLES\n5=41\n102={ACAD_REACTORS\n330=C\n102=}\n330=C\n"
                        "100=AcDbRasterVariables\n90=0\n70=1\n71=1\n72=0\n0=ENDSEC\n"),
              std::string::npos);
    // Numeric order: 9 before 10.
    EXPECT_LT(text.find("0=DICTIONARY\n5=62\n"), text.find("0=DICTIONARY\n5=60\n"));
    EXPECT_EQ(record(w.groups, "DIMASSOC"),
              "0=DIMASSOC\n5=63\n102={ACAD_REACTORS\n330=62\n102=}\n330=62\n100=AcDbDimAssoc\n330=9\n90=1\n70=0\n"
              "71=0\n1=AcDbOsnapPointRef\n72=5\n331=2A\n73=2\n91=3\n301=\n40=0.5\n10=1.0\n20=2.0\n30=3.0\n"
              "332=77\n74=0\n92=0\n302=\n75=0\n");
    EXPECT_NE(record(w.groups, "DIMASSOC", 1).find("91=0\n301=\n40=0.0\n10=0.0\n20=0.0\n30=0.0\n75=0\n"),
              std::string::npos);
    EXPECT_EQ(record(w.groups, "DICTIONARY", 6),
              "0=DICTIONARY\n5=62\n102={ACAD_REACTORS\n330=9\n102=}\n330=9\n100=AcDbDictionary\n280=1\n281=1\n"
              "3=ACAD_DIMASSOC\n360=63\n");
    EXPECT_NE(record(w.groups, "ACDBDICTIONARYWDFLT")
                  .find("3=Normal\n350=70\n3=thick\n350=71\n100=AcDbDictionaryWithDefault\n340=70\n"),
              std::string::npos);
    EXPECT_EQ(record(w.groups, "ACDBPLACEHOLDER", 1), "0=ACDBPLACEHOLDER\n5=71\n102={ACAD_REACTORS\n330=F\n102=}\n330=F\n");
}

TEST(ObjectsSection, StylesAndScales) {
    doc::Document d;
    WritePlan ctx;
    ctx.mline_style_dict_handle = "11";
    doc::MLineStyle thin;
    thin.name = " Thin ";
    thin.fill = doc::Color::true_color({255, 0, 0});
    thin.joints = true;
    thin.start_caps.line = true;
    thin.end_caps.outer_arc = true;
    thin.start_caps.angle = std::numbers::pi / 2;
    thin.end_caps.angle = kNaN;
    thin.elements = {{0.5, doc::Color::by_layer(), "bylayer"}, {0.0, doc::Color::by_block(), "ByBlock"},
                     {-0.5, doc::Color::index(3), "dashed"}, {0.1, doc::Color::by_layer(), " bylayer"},
                     {0.2, doc::Color::by_layer(), "  "}};
    ctx.mline_styles = {{thin, "12"}};
    ctx.mleader_style_entries = {{"Standard", "13"}, {"Other", "14"}, {"Third", "15"}};
    ObjectsPlan plan = basic_plan(d, ctx);
    plan.mleader_styles = {doc::MLeaderStyle{}, doc::MLeaderStyle{}};
    plan.mleader_styles[1].name = "Other";
    plan.mleader_styles[1].dogleg = kNaN;
    plan.scales = {{{"1:1", 1, 1}, "80"}, {{"1:2", 1, 2}, "81"}, {{"odd", 0, 2}, "82"}};
    GroupWriter w;
    write_objects(w, plan);
    EXPECT_EQ(record(w.groups, "MLINESTYLE"),
              "0=MLINESTYLE\n5=12\n102={ACAD_REACTORS\n330=11\n102=}\n330=11\n100=AcDbMlineStyle\n2=Thin\n"
              "70=1043\n3=\n62=1\n51=90.0\n52=0.0\n71=5\n49=0.5\n62=256\n6=BYLAYER\n49=0.0\n62=0\n6=BYBLOCK\n"
              "49=-0.5\n62=3\n6=dashed\n49=0.1\n62=256\n6= bylayer\n49=0.2\n62=256\n6=BYLAYER\n");
    EXPECT_NE(show(w.groups).find("0=DICTIONARY\n5=11\n330=C\n100=AcDbDictionary\n281=1\n3=Thin\n350=12\n"),
              std::string::npos);
    // Two styles, three entries: two listed, two records; no ByBlock linetype or text style handle.
    const std::string ml = record(w.groups, "MLEADERSTYLE");
    EXPECT_NE(ml.find("91=-1056964608\n92=-2\n290=1\n42=0.09\n291=1\n43=0.36\n3=\n44=0.18\n300=\n174=1\n"),
              std::string::npos)
        << ml;
    EXPECT_NE(ml.find("45=0.18\n"), std::string::npos);
    EXPECT_NE(record(w.groups, "MLEADERSTYLE", 1).find("43=0.0\n"), std::string::npos);
    EXPECT_EQ(record(w.groups, "MLEADERSTYLE", 2), "<none>");
    EXPECT_EQ(record(w.groups, "DICTIONARY", 2),
              "0=DICTIONARY\n5=0\n330=C\n100=AcDbDictionary\n281=1\n3=Standard\n350=13\n3=Other\n350=14\n");

    EXPECT_NE(show(w.groups).find("100=AcDbDictionary\n281=1\n3=S0\n350=80\n3=S1\n350=81\n3=S2\n350=82\n"),
              std::string::npos);
    EXPECT_NE(record(w.groups, "SCALE", 0).find("290=1\n"), std::string::npos);
    EXPECT_NE(record(w.groups, "SCALE", 1).find("290=0\n"), std::string::npos);
    EXPECT_NE(record(w.groups, "SCALE", 2).find("140=0.0\n141=2.0\n290=1\n"), std::string::npos);
}

TEST(ObjectsSection, ScaleNamesAndUnitScales) {
    const std::string two_byte = std::string(254, 'a') + "\xC3\xA9";
    struct Case {
        doc::AnnoScale scale;
        std::string name;
        int unit;
    };
    const std::vector<Case> cases = {
        {{std::string(300, 'n'), 1, 1}, std::string(255, 'n'), 1},
        {{two_byte, 3, 3.000000001}, std::string(254, 'a'), 1},
        {{"x", 3, 3.00001}, "x", 0},
    };
    for (const Case& c : cases) {
        GroupWriter w;
        write_scale_list(w, {{c.scale, "90"}}, "10", "C");
        const std::string rec = record(w.groups, "SCALE");
        EXPECT_NE(rec.find("300=" + c.name + "\n140="), std::string::npos);
        EXPECT_NE(rec.find("290=" + std::to_string(c.unit) + "\n"), std::string::npos);
    }
}

TEST(ObjectsSection, ModelLayoutOfANewDrawing) {
    doc::Document d;
    LayoutWriteArgs a;
    a.handle = "22";
    a.name = "Model";
    a.block_record_handle = "1F";
    a.page.plot_area = "extents";
    a.page.scale_to_fit = true;
    GroupWriter w;
    write_plot_settings(w, d, "1A", a);
    EXPECT_EQ(show(w.groups),
              "0=LAYOUT\n5=22\n330=1A\n100=AcDbPlotSettings\n1=\n2=none_device\n4=ANSI_A_(8.50_x_11.00_Inches)\n6=\n"
              "40=6.35\n41=6.35\n42=6.35\n43=6.35\n44=215.9\n45=279.4\n46=0.0\n47=0.0\n48=0.0\n49=0.0\n140=0.0\n"
              "141=0.0\n142=1.0\n143=1.0\n70=688\n72=0\n73=1\n74=1\n7=\n75=0\n147=1.0\n148=0.0\n149=0.0\n"
              "100=AcDbLayout\n1=Model\n70=1\n71=0\n10=0.0\n20=0.0\n11=12.0\n21=9.0\n12=0.0\n22=0.0\n32=0.0\n"
              "14=0.0\n24=0.0\n34=0.0\n15=0.0\n25=0.0\n35=0.0\n146=0.0\n13=0.0\n23=0.0\n33=0.0\n16=1.0\n26=0.0\n"
              "36=0.0\n17=0.0\n27=1.0\n37=0.0\n76=0\n330=1F\n");
}

TEST(ObjectsSection, PlotSettingsDerivedValues) {
    struct Case {
        const char* name;
        void (*set)(doc::PlotSettings&, LayoutWriteArgs&);
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"device NONE", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.device = "  NONE "; }, "2=none_device\n"},
        {"device none-ish", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.device = " nonesuch "; }, "2=nonesuch\n"},
        {"bad scale", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.scale = -2; },
         "142=1.0\n143=1.0\n70=688\n"},
        {"scale 2 no fit", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.scale = 2; },
         "142=2.0\n143=1.0\n70=672\n"},
        {"scale 2 no fit type", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.scale = 2; }, "75=16\n"},
        {"capital Extents", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.plot_area = "Extents"; }, "74=5\n"},
        {"long side first", [](doc::PlotSettings& p, LayoutWriteArgs&) {
             p.paper = "Letter (11.00 x 8.50 Inches)";
             p.landscape = false;
         },
         "44=279.4\n45=215.9\n"},
        {"long side first rotation", [](doc::PlotSettings& p, LayoutWriteArgs&) {
             p.paper = "Letter (11.00 x 8.50 Inches)";
             p.landscape = false;
         },
         "73=1\n"},
        {"no parenthesis", [](doc::PlotSettings& p, LayoutWriteArgs&) {
             p.paper = "Custom";
             p.landscape = false;
         },
         "44=215.9\n45=279.4\n"},
        {"sheet as read", [](doc::PlotSettings& p, LayoutWriteArgs&) {
             p.sheet_as_read = doc::PlotSettings::SheetAsRead{279.4, 215.9, 0};
         },
         "44=279.4\n45=215.9\n"},
        {"sheet as read after edit", [](doc::PlotSettings& p, LayoutWriteArgs&) {
             p.sheet_as_read = doc::PlotSettings::SheetAsRead{279.4, 215.9, 0};
             p.landscape = false;
         },
         "44=215.9\n45=279.4\n"},
        {"view NaN height", [](doc::PlotSettings&, LayoutWriteArgs& a) { a.view = doc::LayoutView{{1, 2}, kNaN}; },
         "330=1F\n"},
        {"view", [](doc::PlotSettings&, LayoutWriteArgs& a) { a.view = doc::LayoutView{{1, 2}, 5}; },
         "330=1F\n1001=PLANDRIX\n1000=PSVIEW\n1002={\n1010=1.0\n1020=2.0\n1030=0.0\n1040=5.0\n1002=}\n"},
        {"infinite limits", [](doc::PlotSettings&, LayoutWriteArgs& a) {
             a.limits = doc::LayoutLimits{{0, 0}, {std::numeric_limits<double>::infinity(), 1}};
         },
         "10=0.0\n20=0.0\n11=12.0\n21=9.0\n"},
        {"paper mm", [](doc::PlotSettings& p, LayoutWriteArgs&) { p.paper_mm = true; }, "72=1\n"},
    };
    doc::Document d;
    for (const Case& c : cases) {
        LayoutWriteArgs a;
        a.handle = "22";
        a.name = "L";
        a.block_record_handle = "1F";
        c.set(a.page, a);
        GroupWriter w;
        write_plot_settings(w, d, "1A", a);
        const std::string text = show(w.groups);
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.name << "\n" << text;
        if (std::string(c.name) == "view NaN height") {
            EXPECT_EQ(text.find("1001"), std::string::npos);
        }
    }
    d.header.set("MEASUREMENT", doc::HeaderValue(doc::HeaderValue::Text{"1"}));
    LayoutWriteArgs a;
    GroupWriter w;
    write_plot_settings(w, d, "1A", a);
    EXPECT_NE(show(w.groups).find("72=1\n"), std::string::npos);
}

TEST(ObjectsSection, TableStyleRecords) {
    doc::Document d;
    doc::TableStyle st;
    GroupWriter w;
    write_table_style(w, d, st, "70", "E");
    const std::string text = show(w.groups);
    EXPECT_EQ(text.rfind("0=TABLESTYLE\n5=70\n102={ACAD_REACTORS\n330=E\n102=}\n330=E\n100=AcDbTableStyle\n3=\n70=0\n"
                         "71=0\n40=0.06\n41=0.06\n280=0\n281=0\n7=Standard\n140=",
                         0),
              0u)
        << text;
    EXPECT_EQ(text.find("1001"), std::string::npos);

    doc::CellStyle cs;
    cs.name = "Mine";
    cs.text_style = "STANDARD";
    cs.align = 12;
    cs.fill = doc::Color::index(5);
    cs.borders.top.lineweight.value = doc::Lineweight::Mm100{250};
    const Groups g = cell_style_groups(cs, "STANDARD");
    ASSERT_EQ(g.size(), 24u);
    EXPECT_EQ(show(Groups(g.begin(), g.begin() + 7)), "7=STANDARD\n140=0.18\n170=9\n62=0\n63=5\n283=1\n274=211\n");
    cs.align = 0;
    cs.fill.reset();
    const Groups g2 = cell_style_groups(cs, "S");
    EXPECT_EQ(show(Groups(g2.begin() + 2, g2.begin() + 6)), "170=1\n62=0\n63=7\n283=0\n");

    st.title = false;
    cs.name = std::string(300, 'x') + "\xC3\xA9";
    st.cell_styles = {cs};
    GroupWriter w2;
    write_table_style(w2, d, st, "70", "E");
    const std::string t2 = show(w2.groups);
    EXPECT_NE(t2.find("280=1\n281=0\n"), std::string::npos);
    EXPECT_NE(t2.find("1001=PLANDRIX\n1000=CELLSTYLES\n1000={\"v\":1,\"styles\":[{"), std::string::npos);
    std::string json;
    for (const auto& gr : w2.groups)
        if (gr.code == 1000 && gr.value.to_text() != "CELLSTYLES") {
            EXPECT_LE(gr.value.to_text().size(), 250u);
            json += gr.value.to_text();
        }
    EXPECT_TRUE(nlohmann::json::accept(json));
}

}  // namespace
}  // namespace plandrix::io::dxf_write

namespace plandrix::io::dxf_write {
namespace {

TEST(ObjectsSection, GroupMembersWrittenElsewhereStillCount) {
    doc::Document d;
    d.groups = {doc::ObjectGroup{"G", "", {doc::Handle{0x2A}, doc::Handle{0x2B}}, true}};
    const WritePlan ctx;
    ObjectsPlan plan{d, ctx};
    plan.written_elsewhere = {"2B"};
    GroupWriter w;
    w.text(5, "2A");
    write_objects(w, plan);
    std::string all;
    for (const auto& g : w.groups)
        if (g.code == 340) all += g.value.to_text() + " ";
    EXPECT_NE(all.find("2A 2B "), std::string::npos) << all;
}

}  // namespace
}  // namespace plandrix::io::dxf_write
