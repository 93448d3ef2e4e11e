// The exact records of the HEADER, TABLES and BLOCKS sections, the own
// dictionary payloads, the DWG text and the atomic save, on small drawings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "io/dxf_write/document_writer.hpp"
#include "io/dxf_write/dwg_save.hpp"
#include "io/dxf_write/document_test_util.hpp"
#include "io/dxf_write/entity_test_util.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/payloads.hpp"
#include "io/dxf_write/prepare.hpp"
#include "io/save.hpp"

namespace plandrix::io::dxf_write {
namespace {

using test::G;
using test::header_var;
using test::records;
using test::text_of;
using test::write;
using test::Groups;
using test::show;

// The record of a type whose code-2 name is `name`, from its code-2 group on.
Groups named_record(const Groups& file, std::string_view type, std::string_view name) {
    for (const Groups& r : records(file, type))
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i].code == 2 && r[i].value.to_text() == name) return Groups(r.begin() + static_cast<std::ptrdiff_t>(i), r.end());
    return {};
}

Groups after(const Groups& r, std::int32_t code) {
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i].code == code) return Groups(r.begin() + static_cast<std::ptrdiff_t>(i), r.end());
    return {};
}

TEST(TablesSection, LayerRecords) {
    struct Case {
        std::string name;
        void (*change)(doc::Layer&);
        Groups want;  // the groups after 2 name up to the extended data
    };
    const std::vector<Case> cases = {
        {"ByLayerOff", [](doc::Layer& l) { l.color = doc::Color::by_layer(); l.on = false; },
         {G(70, 0), G(62, -255), G(6, "Continuous"), G(370, -3)}},
        {"Red", [](doc::Layer& l) { l.color = doc::Color::true_color({255, 0, 0}); },
         {G(70, 0), G(62, 1), G(420, 16711680), G(6, "Continuous"), G(370, -3)}},
        {"Heavy|Dep", [](doc::Layer& l) { l.lineweight = {doc::Lineweight::Mm100{250}}; l.frozen = true; l.locked = true; l.plot = false; },
         {G(70, 1 + 4 + 48), G(62, 7), G(6, "Continuous"), G(290, 0), G(370, 211)}},
        {"Glass", [](doc::Layer& l) { l.transparency = 50; },
         {G(70, 0), G(62, 7), G(6, "Continuous"), G(370, -3), G(390, "<normal>"), G(1001, "AcCmTransparency"),
          G(1071, 0x02000000 + 127)}},
        {"Mist", [](doc::Layer& l) { l.transparency = 95; l.description = "Fog"; },
         {G(70, 0), G(62, 7), G(6, "Continuous"), G(370, -3), G(390, "<normal>"), G(1001, "AcCmTransparency"),
          G(1071, 0x02000000 + 25), G(1001, "AcAecLayerStandard"), G(1000, ""), G(1000, "Fog")}},
    };
    doc::Document d;
    for (const Case& c : cases) {
        doc::Layer l = doc::Layer::named(c.name);
        l.plot_style = " normal ";
        c.change(l);
        d.layers.push_back(l);
    }
    const Groups file = write(d);
    // Layer "0" keeps the default plot style, "Normal".
    const std::string normal = text_of(named_record(file, "LAYER", "0"), 390);
    ASSERT_NE(normal, "<none>");
    for (const Case& c : cases) {
        Groups want = c.want;
        bool has_390 = false;
        for (dxf::Group& g : want)
            if (g.code == 390) {
                g = G(390, normal);
                has_390 = true;
            }
        if (!has_390) {  // every layer finds the "Normal" placeholder
            auto at = std::find_if(want.begin(), want.end(), [](const dxf::Group& g) { return g.code == 370; });
            want.insert(at + 1, G(390, normal));
        }
        const Groups got = named_record(file, "LAYER", c.name);
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_EQ(show(Groups(got.begin() + 1, got.end())), show(want)) << c.name;
    }
}

TEST(TablesSection, StyleAndLinetypeRecords) {
    doc::Document d;
    doc::Linetype lt{"Dots", "A . B", {}};
    doc::LinetypeElement shape;
    shape.length = -0.2;
    shape.shape = 131;
    shape.style = "ltypeshp.shx";
    doc::LinetypeElement shape2 = shape;
    shape2.style = "LTYPESHP.SHX";
    doc::LinetypeElement text;
    text.length = 0.5;
    text.text = "GAS";
    text.style = "nosuchstyle";
    doc::LinetypeElement dash;
    dash.length = 1.0;
    lt.pattern = {dash, shape, text, shape2};
    d.linetypes.push_back(lt);
    const Groups file = write(d);

    // The built-in stroke font is written as txt and kept in extended data.
    EXPECT_EQ(show(named_record(file, "STYLE", "Standard")),
              show({G(2, "Standard"), G(70, 0), G(40, 0.0), G(41, 1.0), G(50, 0.0), G(71, 0), G(42, 0.2),
                    G(3, "txt"), G(4, ""), G(1001, "PLANDRIX"), G(1000, "FONT"), G(1000, "Plandrix Stroke")}));
    // One extra STYLE record for the shape file, whatever its letter case.
    const auto styles = records(file, "STYLE");
    ASSERT_EQ(styles.size(), d.text_styles.size() + 1);
    const Groups& shape_style = styles.back();
    EXPECT_EQ(show(after(shape_style, 2)), show({G(2, ""), G(70, 1), G(40, 0.0), G(41, 1.0), G(50, 0.0),
                                                G(71, 0), G(42, 0.2), G(3, "ltypeshp.shx"), G(4, "")}));
    const std::string shape_handle = text_of(shape_style, 5);
    const std::string standard_handle = text_of(named_record(file, "STYLE", "Standard"), 0) == "<none>"
                                            ? text_of(styles.front(), 5)
                                            : text_of(styles.front(), 5);
    EXPECT_EQ(show(named_record(file, "LTYPE", "Dots")),
              show({G(2, "Dots"), G(70, 0), G(3, "A . B"), G(72, 65), G(73, 4), G(40, 1.0 + 0.2 + 0.5 + 0.2),
                    G(49, 1.0), G(74, 0),
                    G(49, -0.2), G(74, 4), G(75, 131), G(340, shape_handle), G(46, 1.0), G(50, 0.0), G(44, 0.0), G(45, 0.0),
                    G(49, 0.5), G(74, 2), G(75, 0), G(340, standard_handle), G(46, 1.0), G(50, 0.0), G(44, 0.0), G(45, 0.0), G(9, "GAS"),
                    G(49, -0.2), G(74, 4), G(75, 131), G(340, shape_handle), G(46, 1.0), G(50, 0.0), G(44, 0.0), G(45, 0.0)}));
}

TEST(TablesSection, ViewUcsAndEmptyTables) {
    doc::Document d;
    doc::NamedView v;
    v.name = "Turned";
    v.center = {1.0, 0.0};
    v.twist = 3.0 * std::numbers::pi / 2.0;
    v.layer_state = "";
    d.views.push_back(v);
    const Groups file = write(d);
    const Groups view = named_record(file, "VIEW", "Turned");
    ASSERT_GE(view.size(), 6u);
    EXPECT_EQ(view[3].code, 10);
    EXPECT_NEAR(view[3].value.as_real(), 0.0, 1e-12);
    EXPECT_NEAR(view[4].value.as_real(), -1.0, 1e-12);
    EXPECT_NEAR(after(view, 50)[0].value.as_real(), 270.0, 1e-9);
    EXPECT_EQ(show(after(view, 1001)), show({G(1001, "PLANDRIX"), G(1000, "LAYERSTATE"), G(1000, "")}));
    // No coordinate systems and no dimension styles: empty tables still.
    const auto tables = records(file, "TABLE");
    std::vector<std::string> heads;
    for (const Groups& t : tables) heads.push_back(text_of(t, 2) + "=" + text_of(t, 70));
    doc::Document bare;
    bare.dim_styles.clear();
    const Groups bare_file = write(bare);
    std::vector<std::string> bare_heads;
    for (const Groups& t : records(bare_file, "TABLE")) bare_heads.push_back(text_of(t, 2) + "=" + text_of(t, 70));
    EXPECT_EQ(bare_heads, (std::vector<std::string>{"VPORT=1", "LTYPE=3", "LAYER=2", "STYLE=1", "VIEW=0", "UCS=0",
                                                    "APPID=5", "DIMSTYLE=0", "BLOCK_RECORD=3"}));
    EXPECT_EQ(show(after(records(bare_file, "TABLE")[7], 2)),
              show({G(2, "DIMSTYLE"), G(5, text_of(records(bare_file, "TABLE")[7], 5)), G(330, "0"),
                    G(100, "AcDbSymbolTable"), G(70, 0), G(100, "AcDbDimStyleTable"), G(71, 0)}));
}

TEST(TablesSection, DefaultViewportRecord) {
    doc::Document d;
    const Groups vport = named_record(write(d), "VPORT", "*Active");
    EXPECT_EQ(show(vport), show({G(2, "*Active"), G(70, 0), G(10, 0.0), G(20, 0.0), G(11, 1.0), G(21, 1.0),
                                 G(12, 6.0), G(22, 4.5), G(13, 0.0), G(23, 0.0), G(14, 0.5), G(24, 0.5),
                                 G(15, 0.5), G(25, 0.5), G(16, 0.0), G(26, 0.0), G(36, 1.0), G(17, 0.0),
                                 G(27, 0.0), G(37, 0.0), G(40, 9.0), G(41, 1.6), G(42, 50.0), G(50, 0.0),
                                 G(51, 0.0)}));
    doc::Document wide;
    wide.add_entity(doc::Space::model(), {}, doc::Line{{0.0, 0.0, 0.0}, {16.0, 2.0, 0.0}}).value();
    wide.header.set("SNAPUNIT", doc::HeaderValue::Point{{0.0, 2.0, 0.0}});
    wide.header.set("GRIDUNIT", doc::HeaderValue::Point{{0.0, 2.0, 0.0}});
    wide.header.set("SNAPANG", doc::HeaderValue::Text{" 0.5 "});
    const Groups w = named_record(write(wide), "VPORT", "*Active");
    EXPECT_EQ(show(Groups(w.begin() + 6, w.begin() + 14)),
              show({G(12, 8.0), G(22, 1.0), G(13, 0.0), G(23, 0.0), G(14, 0.5), G(24, 0.5), G(15, 0.0), G(25, 2.0)}));
    EXPECT_NEAR(after(w, 40)[0].value.as_real(), 11.0, 1e-9);
    EXPECT_EQ(after(w, 50)[0].value.as_real(), 0.5);
}

TEST(TablesSection, DimstyleRecordsByRelease) {
    doc::Document d;
    doc::DimStyle s = doc::DimStyle::standard();
    s.name = "Mine";
    s.post = "";
    s.dim_line_color = doc::Color::by_layer();
    s.decimal_separator = ",";
    s.jog_angle = 45.0;
    s.fixed_ext_length = 2.0;
    s.text_fill = 1;
    s.arrow_block1 = " ";
    d.dim_styles = {s};
    auto rec = [&](dxf::DxfVersion v) { return named_record(write(d, v), "DIMSTYLE", "Mine"); };
    const Groups r2000 = rec(dxf::DxfVersion::AC1015);
    EXPECT_EQ(text_of(r2000, 3), "");
    EXPECT_EQ(text_of(r2000, 4), "<none>");
    EXPECT_EQ(text_of(r2000, 176), "256");
    EXPECT_EQ(text_of(r2000, 278), "44");
    EXPECT_EQ(text_of(r2000, 49), "<none>");
    EXPECT_EQ(text_of(r2000, 173), "<none>");
    EXPECT_EQ(show(after(r2000, 1001)),
              show({G(1001, "PLANDRIX"), G(1000, "DIMVARS"), G(1002, "{"), G(1070, 49), G(1040, 2.0),
                    G(1070, 69), G(1070, 1), G(1002, "}")}));
    const Groups r2004 = rec(dxf::DxfVersion::AC1018);
    EXPECT_EQ(text_of(r2004, 49), "2.0");
    EXPECT_EQ(text_of(r2004, 50), "0.7853981633974483");
    EXPECT_EQ(text_of(r2004, 69), "<none>");
    const Groups r2018 = rec(dxf::DxfVersion::AC1032);
    EXPECT_EQ(text_of(r2018, 69), "1");
    EXPECT_EQ(text_of(after(r2018, 3), 70), "<none>");  // the fill colour equals Standard's
    EXPECT_EQ(text_of(r2018, 1001), "<none>");
}

TEST(HeaderSection, VariablesByKind) {
    doc::Document d;
    d.header = doc::Header{};
    using HV = doc::HeaderValue;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d.header.set("SNAPUNIT", HV::Point{{0.0, 0.0, 0.0}});
    d.header.set("GRIDUNIT", HV::Point{{-1.0, 2.0, 0.0}});
    d.header.set("INSBASE", HV::Point{{1.0, 2.0, nan}});
    d.header.set("LIMMIN", HV::Point{{3.0, 4.0, 5.0}});
    d.header.set("ANGBASE", HV::Real{1.5707963267948966});
    d.header.set("LTSCALE", HV::Text{" 2.5 "});
    d.header.set("TEXTSIZE", HV::Text{"big"});
    d.header.set("LUNITS", HV::Real{-2.5});
    d.header.set("LUPREC", HV::Text{"4.0"});
    d.header.set("CECOLOR", HV::Int{100000});
    d.header.set("CLAYER", HV::Text{" Walls "});
    d.header.set("CELTYPE", HV::Int{3});
    d.header.set("DIMSTYLE", HV::Text{"standard"});
    d.header.set("DWGCODEPAGE", HV::Text{"ansi_1251"});
    Groups body;
    write_header(body, d);
    const struct {
        std::string var;
        Groups want;
    } cases[] = {
        {"$SNAPUNIT", {G(10, 0.5), G(20, 0.5)}},
        {"$GRIDUNIT", {G(10, 0.5), G(20, 0.5)}},
        {"$INSBASE", {G(10, 1.0), G(20, 2.0), G(30, 0.0)}},
        {"$LIMMIN", {G(10, 3.0), G(20, 4.0)}},
        {"$ANGBASE", {G(50, 90.0)}},
        {"$LTSCALE", {G(40, 2.5)}},
        {"$TEXTSIZE", {}},
        {"$LUNITS", {G(70, -3)}},
        {"$LUPREC", {}},
        {"$CECOLOR", {G(62, 100000)}},
        {"$CLAYER", {G(8, " Walls ")}},
        {"$CELTYPE", {}},
        {"$DIMSTYLE", {G(2, "standard")}},
        {"$DIMDSEP", {G(70, 46)}},
        {"$DIMJOGANG", {G(40, 0.7853981633974483)}},
        {"$DIMBLK", {G(1, "")}},
        {"$DIMTXSTY", {G(7, "Standard")}},
        {"$DIMLTYPE", {}},
        {"$DIMSCALE", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(show(header_var(body, c.var)), show(c.want)) << c.var;
    EXPECT_EQ(drawing_codepage(d, dxf::DxfVersion::AC1015), "ansi_1251");
    EXPECT_EQ(drawing_codepage(d, dxf::DxfVersion::AC1021), "ANSI_1252");
    d.header.set("DWGCODEPAGE", HV::Text{"ANSI_9999"});
    EXPECT_EQ(drawing_codepage(d, dxf::DxfVersion::AC1015), "ANSI_1252");
    // A current style that no style matches writes no dimension variable.
    d.header.set("DIMSTYLE", HV::Text{"Missing"});
    Groups none;
    write_header(none, d);
    EXPECT_TRUE(header_var(none, "$DIMASZ").empty());
    EXPECT_FALSE(header_var(none, "$DIMSTYLE").empty());
}

TEST(OwnEntries, PayloadsAndTheirCuts) {
    EXPECT_EQ(payload_strings(std::string(250, 'a')).size(), 1u);
    const auto two = payload_strings(std::string(251, 'a'));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], "a");
    std::string letters;
    for (int i = 0; i < 250; ++i) letters += "\xC3\xA9";
    EXPECT_EQ(payload_strings(letters).size(), 1u);
    EXPECT_EQ(payload_strings(R"({"n":"a\\b\\\\c"})"), (PayloadStrings{R"({"n":"a\u005cb\u005c\u005cc"})"}));

    EXPECT_EQ(split_text_bytes(std::string(250, 'x')).size(), 1u);
    const auto split = split_text_bytes(std::string(249, 'x') + "\xC3\xA9");
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[1], "\xC3\xA9");

    doc::Document d;
    d.header.set("CANNOSCALE", doc::HeaderValue::Text{"1:50"});
    EXPECT_EQ(annotation_payload(d), (PayloadStrings{
                                         R"({"version":1,"cannoscale":"1:50","annoallvisible":1,"blocks":[],"objects":[]})"}));
    d.header.set("CANNOSCALE", doc::HeaderValue::Int{3});
    d.header.set("ANNOALLVISIBLE", doc::HeaderValue::Real{0.6});
    EXPECT_EQ(annotation_payload(d), std::nullopt);
    doc::Parametric p;
    EXPECT_EQ(constraints_payload({}, p), std::nullopt);
    p.settings.distance_tolerance = 0.05000001;
    ASSERT_TRUE(constraints_payload({}, p));
    EXPECT_NE(constraints_payload({}, p)->front().find(R"("constraints":[])"), std::string::npos);

    // Handles of the entries are consecutive in table order.
    doc::LayerState night;
    night.name = "Night";
    d.layer_states.push_back(night);
    d.header.set("CMLEADERSTYLE", doc::HeaderValue::Text{""});
    std::uint64_t next = 0x100;
    const auto entries = own_entries(d, 0x2A, [&] { return GroupWriter::handle_text(next++); });
    std::vector<std::string> got;
    for (const OwnEntry& e : entries) got.push_back(e.handle + " " + e.name + " " + std::to_string(e.strings.size()));
    EXPECT_EQ(got, (std::vector<std::string>{"100 PLANDRIX_HANDSEED 1", "101 PLANDRIX_MLEADERSTYLE 1",
                                             "102 PLANDRIX_LAYERSTATES 1"}));
    EXPECT_EQ(entries[0].strings[0], "2A");

    doc::PlotStyle style = doc::PlotStyle::create("Pen");
    style.color = doc::Rgb{255, 8, 0};
    style.screening = 0;
    doc::PlotStyleTable table;
    table.name = "T";
    table.styles.push_back(style);
    const auto plot_styles = plot_styles_payload({table});
    ASSERT_TRUE(plot_styles);
    EXPECT_NE(plot_styles->front().find(R"({"name":"Pen","color":"#ff0800","screening":0})"), std::string::npos);

    doc::ArrayParams array;
    array.source = std::string(300, 'S');
    const auto xdata = array_xdata(array);
    ASSERT_GE(xdata.size(), 4u);
    EXPECT_EQ(xdata.front(), (std::pair<std::int32_t, std::string>{1000, "ARRAY"}));
    for (std::size_t i = 2; i + 1 < xdata.size(); ++i) EXPECT_LE(xdata[i].second.size(), 240u);
}

TEST(Preparation, ExternalReferenceContentIsStripped) {
    doc::Document d;
    doc::Block site = doc::Block::named("Site");
    site.xref_path = "C:\\x\\site.dwg";
    site.xref_overlay = true;
    for (int i = 0; i < 10; ++i) site.entities.insert(doc::Entity{doc::Handle{std::uint64_t(0x900 + i)}, {}, doc::Line{}});
    d.insert_block(doc::Shared<doc::Block>(std::make_shared<const doc::Block>(site)));
    d.insert_block(doc::Shared<doc::Block>(std::make_shared<const doc::Block>(doc::Block::named("Site|Door"))));
    doc::Layer walls = doc::Layer::named("Site|Walls");
    walls.linetype = "SITE|DASHED";
    d.layers.push_back(walls);
    d.linetypes.push_back({"Site|Dashed", "", {}});
    d.linetypes.push_back({"Site|Center", "", {}});
    doc::TextStyle ts;
    ts.name = "Site|Standard";
    d.text_styles.push_back(ts);
    ASSERT_TRUE(needs_xref_strip(d));
    const doc::Document s = strip_xref_content(d);
    ASSERT_TRUE(s.find_block("Site"));
    EXPECT_EQ(s.find_block("Site")->entities.len(), 0u);
    EXPECT_FALSE(s.blocks.contains("Site|Door"));
    EXPECT_NE(s.linetype("Site|Dashed"), nullptr);
    EXPECT_EQ(s.linetype("Site|Center"), nullptr);
    EXPECT_EQ(s.text_style("Site|Standard"), nullptr);
    EXPECT_NE(s.layer("Site|Walls"), nullptr);

    // The BLOCK record carries the reference's flags and path.
    const Groups file = write(d);
    const Groups block = named_record(file, "BLOCK", "Site");
    EXPECT_EQ(text_of(block, 70), "12");
    EXPECT_EQ(text_of(block, 1), "C:\\x\\site.dwg");

    doc::Document layer_only;
    layer_only.layers.push_back(doc::Layer::named("A|B"));
    EXPECT_FALSE(needs_xref_strip(layer_only));
}

TEST(Preparation, FirstViewportsAndLayoutNames) {
    doc::Document d;
    auto viewport = [](std::uint32_t id) {
        doc::Viewport v;
        v.id = id;
        return v;
    };
    d.layouts[0].entities.insert(doc::Entity{doc::Handle{0x500}, {}, viewport(2)});
    d.layouts[0].entities.insert(doc::Entity{doc::Handle{0x501}, {}, viewport(3)});
    d.layouts[1].entities.insert(doc::Entity{doc::Handle{0x510}, {}, viewport(2)});
    d.layouts[1].entities.insert(doc::Entity{doc::Handle{0x511}, {}, viewport(1)});
    const auto first = first_viewports(d);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.at(0x500), 0u);
    EXPECT_EQ(paper_space_name(0), "*Paper_Space");
    EXPECT_EQ(paper_space_name(2), "*Paper_Space1");
    EXPECT_EQ(upper_name_map({{"Door", "1"}, {"DOOR", "2"}}).at("DOOR"), "2");
}

TEST(DwgSave, TextIsPureAsciiWithRelease2000Header) {
    doc::Document d;
    d.layers.push_back(doc::Layer::named("Wände"));
    auto text = write_for_dwg(d, dxf::DxfVersion::AC1032);
    ASSERT_TRUE(text);
    EXPECT_TRUE(std::all_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    EXPECT_NE(text->find("$ACADVER\r\n  1\r\nAC1015\r\n"), std::string::npos);
    EXPECT_NE(text->find("W\\U+00E4nde"), std::string::npos);
    // The DWG converter is not in this build: a clear error, nothing written.
    const auto target = std::filesystem::temp_directory_path() / "plandrix_w1_dwg_save.dwg";
    std::filesystem::remove(target);
    auto saved = save_dwg(d, target, dxf::DxfVersion::AC1032);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message().find("DWG"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(AtomicSave, ReplacesTheTargetOnlyWhenTheWholeFileIsWritten) {
    const auto dir = std::filesystem::temp_directory_path() / "plandrix_w1_atomic";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto target = dir / "drawing.dxf";
    { std::ofstream(target) << "old"; }
    ASSERT_TRUE(save_dxf(doc::Document(), target, {}));
    std::ifstream in(target, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.substr(0, 12), "  0\r\nSECTION");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // A refused save (the handles ran out) leaves the old file as it was.
    doc::Document full;
    full.handle_seed = std::numeric_limits<std::uint64_t>::max() - 4097;
    { std::ofstream(target, std::ios::trunc) << "old"; }
    auto refused = save_dxf(full, target, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), kHandlesExhausted);
    std::ifstream again(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), "old");
    // A folder that does not exist: an error naming the file, no stray file.
    auto missing = write_file_atomically(dir / "no" / "x.dxf", "data");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message().find("x.dxf"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plandrix::io::dxf_write

#include "io/dxf_write/entity_groups.hpp"

namespace plandrix::io::dxf_write {
namespace {

TEST(EntityToGroups, OneRecordWithoutOwnersAndWithDecodedCarets) {
    doc::Document d;
    const doc::Handle line = d.add_entity(doc::Space::model(), {}, doc::Line{{1.0, 2.0, 0.0}, {3.0, 4.0, 0.0}}).value();
    const auto [type, groups] = entity_to_groups(d, *d.entity(line));
    EXPECT_EQ(type, "LINE");
    EXPECT_TRUE(std::none_of(groups.begin(), groups.end(), [](const dxf::Group& g) { return g.code == 330 || g.code == 0; }));
    EXPECT_EQ(text_of(groups, 5), line.to_hex());

    doc::Text t;
    t.value = "a\tb^c";
    t.height = 1.0;
    const doc::Handle text = d.add_entity(doc::Space::model(), {}, t).value();
    const auto [text_type, text_groups] = entity_to_groups(d, *d.entity(text));
    EXPECT_EQ(text_type, "TEXT");
    EXPECT_EQ(text_of(text_groups, 1), "a\tb^c");

    Groups g{G(1, "x^Iy"), G(3, "p^Iq"), G(101, "Embedded Object"), G(1, "z^I")};
    transform_record_texts("attdef", g, [](std::string_view s) { return "<" + std::string(s) + ">"; });
    EXPECT_EQ(show(g), show({G(1, "<x^Iy>"), G(3, "<p^Iq>"), G(101, "Embedded Object"), G(1, "z^I")}));
    Groups other{G(1, "x")};
    transform_record_texts("MTEXT", other, [](std::string_view) { return std::string("changed"); });
    EXPECT_EQ(show(other), show({G(1, "x")}));
}

}  // namespace
}  // namespace plandrix::io::dxf_write

#include "io/dxf_raw/acdsdata.hpp"
#include "io/dxf_raw/records.hpp"

namespace plandrix::io::dxf_write {
namespace {

TEST(AcdsdataPass, KeepsRecordsOfWrittenObjectsBeforeEof) {
    doc::Document d;
    const doc::Handle line = d.add_entity(doc::Space::model(), {}, doc::Line{}).value();
    std::string padded = "000" + line.to_hex();
    for (char& c : padded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto with_section = [&](std::vector<doc::RawTag> tags) {
        doc::dxf_raw::RawSections raw;
        raw.acds_data = std::move(tags);
        doc::Document copy = d;
        copy.raw_sections = doc::Shared<doc::dxf_raw::RawSections>(std::make_shared<const doc::dxf_raw::RawSections>(raw));
        return copy;
    };
    const doc::Document kept = with_section({{70, "2"}, {0, "ACDSSCHEMA"}, {90, "0"},
                                             {0, " acdsrecord "}, {90, "0"}, {320, padded},
                                             {0, "ACDSRECORD"}, {320, "FFFF"}});
    const Groups file = write(kept);
    const auto sections = [](const Groups& f) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i + 1 < f.size(); ++i)
            if (f[i].code == 0 && f[i].value.to_text() == "SECTION") names.push_back(f[i + 1].value.to_text());
        return names;
    };
    ASSERT_EQ(sections(file).back(), "ACDSDATA");
    const auto at = std::find_if(file.begin(), file.end(), [](const dxf::Group& g) { return g.value.to_text() == "ACDSDATA"; });
    EXPECT_EQ(show(Groups(at + 1, file.end())),
              show({G(70, 2), G(0, "ACDSSCHEMA"), G(90, 0), G(0, " acdsrecord "), G(90, 0), G(320, padded),
                    G(0, "ENDSEC"), G(0, "EOF")}));
    EXPECT_NE(sections(write(kept, dxf::DxfVersion::AC1024)).back(), "ACDSDATA");
    const doc::Document gone = with_section({{0, "ACDSSCHEMA"}, {0, "ACDSRECORD"}, {320, "FFFF"}});
    EXPECT_NE(sections(write(gone)).back(), "ACDSDATA");
    EXPECT_EQ(show({dxf_raw::typed_group({40, " 2.5 "}), dxf_raw::typed_group({70, "x"})}),
              show({G(40, 2.5), G(70, "x")}));
}

}  // namespace
}  // namespace plandrix::io::dxf_write
