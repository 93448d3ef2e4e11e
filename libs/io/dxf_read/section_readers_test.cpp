// The section readers of the DXF document reader: tables, objects, layouts,
// page setups and the passes after the sections, each over small group lists.

#include <gtest/gtest.h>

#include <numbers>

#include <cmath>

#include "doc/store_reorder.hpp"
#include "dxf/group_list.hpp"
#include "io/dxf_read/dim_overrides.hpp"
#include "io/dxf_read/document_reader.hpp"
#include "io/dxf_read/late_passes.hpp"
#include "io/dxf_read/layouts.hpp"
#include "io/dxf_read/objects_index.hpp"
#include "io/dxf_read/objects_reader.hpp"
#include "io/dxf_read/tables_reader.hpp"

namespace plandrix::io::dxf_read {
namespace {

// "code|value|code|value..." into groups typed by their codes.
std::vector<dxf::Group> groups_of(std::string_view pairs) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto bar = pairs.find('|', start);
    parts.emplace_back(pairs.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  dxf::GroupList list;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    list.push(dxf::Group(std::stoi(parts[i]), dxf::Value::text(parts[i + 1])));
  std::vector<dxf::Group> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list.group(i));
  return out;
}

const doc::Layer* layer(const doc::Document& d, std::string_view name) {
  for (const auto& l : d.layers)
    if (l.name == name) return &l;
  return nullptr;
}

TEST(TablesReader, LayerRecords) {
  doc::Document d;
  ReadContext ctx;
  ctx.plot_style_names["2F"] = "Thick";
  read_tables(groups_of("0|LAYER|5|10|2|A|62|-5|70|5|370|25|390|2f"
                        "|0|LAYER|2|B|62|300|370|65533|290|0|420|16711680"
                        "|0|LAYER|2|C|62|0|70|2|370|-1"
                        "|0|LAYER|2|DEFPOINTS|62|3"
                        "|0|LAYER|2|"
                        "|0|LAYER|2|T|1001|AcCmTransparency|1071|33554559|1001|AcAecLayerStandard|1000||1000|Walls, new"),
              d, ctx);
  const auto* a = layer(d, "A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->color, doc::Color::index(5));
  EXPECT_FALSE(a->on);
  EXPECT_TRUE(a->frozen && a->locked && !a->vp_freeze_new);
  EXPECT_EQ(a->lineweight, doc::Lineweight{doc::Lineweight::Mm100{25}});
  EXPECT_EQ(a->plot_style, "Thick");
  EXPECT_EQ(ctx.layer_names.at("10"), "A");
  const auto* b = layer(d, "B");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->color, doc::Color::true_color(doc::Rgb{255, 0, 0}));
  EXPECT_EQ(b->lineweight, doc::Lineweight{doc::Lineweight::Default{}});
  EXPECT_FALSE(b->plot);
  const auto* c = layer(d, "C");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->color, doc::Color::index(1));
  EXPECT_TRUE(c->on && c->vp_freeze_new && !c->frozen);
  EXPECT_EQ(c->lineweight, doc::Lineweight{doc::Lineweight::ByLayer{}});
  // DEFPOINTS replaces the new drawing's Defpoints in place; the empty name is passed over.
  EXPECT_EQ(d.layers[1].name, "DEFPOINTS");
  EXPECT_EQ(layer(d, ""), nullptr);
  const auto* t = layer(d, "T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->transparency, 50);
  EXPECT_EQ(t->description, "Walls, new");
}

TEST(TablesReader, LinetypesStylesAndBlockRecords) {
  doc::Document d;
  ReadContext ctx;
  read_tables(groups_of("0|STYLE|5|1A|2||3|ltypeshp.shx"
                        "|0|STYLE|5| 2a |2|Notes|3|txt|71|6|70|4|50|15|1001|PLANDRIX|1000|FONT|1000|Arial"
                        "|0|LTYPE|5|30|2|DASHED|3|Dashes|72|65|73|2|40|0.75|49|0.5|74|0|49|-0.25|74|0|46|2.0"
                        "|0|LTYPE|2|dashed|49|1"
                        "|0|LTYPE|2|GAS|49|0.5|74|2|75|0|340|2A|46|0.1|50|0.0|44|-0.1|45|-0.05|9|GAS"
                        "|0|LTYPE|2|SHAPE|49|0.5|74|4|75|132|340|1a"
                        "|0|LTYPE|2|Continuous|49|1"
                        "|0|BLOCK_RECORD|5|40|2|Door|70|300"
                        "|0|BLOCK_RECORD|5|41|2|DOOR|70|4|280|0"),
              d, ctx);
  EXPECT_EQ(ctx.text_style_names.at("2A"), "Notes");
  EXPECT_EQ(ctx.block_names.at("41"), "DOOR");
  EXPECT_EQ(ctx.block_settings.at("DOOR").units, 4);
  EXPECT_FALSE(ctx.block_settings.at("DOOR").explodable);
  const doc::TextStyle* notes = nullptr;
  for (const auto& s : d.text_styles)
    if (s.name == "Notes") notes = &s;
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->font, "Arial");
  EXPECT_TRUE(notes->backwards && notes->upside_down && notes->vertical);
  EXPECT_DOUBLE_EQ(notes->oblique, 0.2617993877991494);
  std::map<std::string, doc::Linetype> lts;
  for (const auto& l : d.linetypes) lts[l.name] = l;
  EXPECT_FALSE(lts.contains("dashed"));
  ASSERT_EQ(lts.at("DASHED").pattern.size(), 2u);
  EXPECT_EQ(lts.at("DASHED").pattern[1].length, -0.25);
  EXPECT_EQ(lts.at("DASHED").pattern[1].scale, 1.0);  // ignored on a plain dash
  const auto& gas = lts.at("GAS").pattern.at(0);
  EXPECT_EQ(gas.text, "GAS");
  EXPECT_EQ(gas.style, "Notes");
  EXPECT_EQ(gas.scale, 0.1);
  EXPECT_EQ(gas.offset.x, -0.1);
  const auto& shape = lts.at("SHAPE").pattern.at(0);
  EXPECT_EQ(shape.shape, 132);
  EXPECT_EQ(shape.style, "ltypeshp.shx");
  EXPECT_TRUE(lts.at("Continuous").pattern.empty());  // the new drawing's stays
}

TEST(TablesReader, ViewportsViewsAndCoordinateSystems) {
  doc::Document d;
  ReadContext ctx;
  read_tables(groups_of("0|VPORT|2|*ACTIVE|10|0|20|0|11|1|21|1|12|5|22|4|17|0|27|0|40|8|14|0.5|24|0.5|15|0|25|0|50|45"
                        "|0|VPORT|2|Left|10|0|20|0|11|0.5|21|1|12|0|22|0|40|3|51|-90"
                        "|0|VPORT|2|Bad|10|0.3|20|0|11|0.3|21|1|12|0|22|0|40|3"
                        "|0|VIEW|2|V|10|1|20|0|12|5|22|5|50|90|40|10|41|20|70|1|1001|PLANDRIX|1000|LAYOUT|1000|Layout1"
                        "|0|VIEW|2|Z|40|0|41|1"
                        "|0|UCS|2|Front|10|1|20|2|30|3"
                        "|0|UCS|2|FRONT|10|4"),
              d, ctx);
  using HV = doc::HeaderValue;
  EXPECT_EQ(*d.header.get("VIEWCTR"), HV(HV::Point{{5, 4, 0}}));
  EXPECT_EQ(*d.header.get("VIEWSIZE"), HV(HV::Real{8}));
  EXPECT_EQ(*d.header.get("SNAPUNIT"), HV(HV::Point{{0.5, 0.5, 0}}));
  EXPECT_EQ(*d.header.get("GRIDUNIT"), HV(HV::Point{{0, 0, 0}}));
  EXPECT_EQ(*d.header.get("SNAPANG"), HV(HV::Real{45}));
  // *Active with one untwisted tile is pruned; the invalid tile made nothing.
  ASSERT_EQ(d.vport_configs.size(), 1u);
  EXPECT_EQ(d.vport_configs[0].name, "Left");
  EXPECT_NEAR(d.vport_configs[0].tiles[0].twist, 4.71238898038469, 1e-12);
  ASSERT_EQ(d.views.size(), 1u);
  EXPECT_NEAR(d.views[0].center.x, 5, 1e-12);
  EXPECT_NEAR(d.views[0].center.y, 4, 1e-12);
  EXPECT_EQ(d.views[0].layout, "Layout1");
  ASSERT_EQ(d.ucss.size(), 1u);
  EXPECT_EQ(d.ucss[0].name, "FRONT");
  EXPECT_EQ(d.ucss[0].origin.x, 4);
}

TEST(DimStyles, RecordsAndOverrides) {
  doc::Document d;
  ReadContext ctx;
  ctx.block_names["1A2"] = "Dot";
  read_tables(groups_of("0|DIMSTYLE|2|standard|70|0|40|2.5|70|3|176|0|278|44|342|1a2|50|0.7853981633974483|3| <>mm "
                        "|1001|PLANDRIX|1000|DIMVARS|1002|{|1070|40|1040|4.0|1002|}"),
              d, ctx);
  ASSERT_EQ(d.dim_styles.front().name, "standard");
  const auto j = d.dim_styles.front().to_json();
  EXPECT_EQ(j["scale"], 4.0);
  EXPECT_EQ(j["textFillColor"], doc::Color::index(3).serialize());
  EXPECT_EQ(j["dimLineColor"], doc::Color::by_block().serialize());
  EXPECT_EQ(j["decimalSeparator"], ",");
  EXPECT_EQ(j["arrowBlock"], "Dot");
  EXPECT_EQ(j["jogAngle"], 45.0);
  EXPECT_EQ(j["post"], " <>mm ");

  const auto o = read_dim_overrides(groups_of("1070|40|1040|2.0|1070|5|1000|x|1070|147|1040|0.5|1070|41"), {}, {}, {});
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.at("scale"), 2.0);
  EXPECT_EQ(o.at("textGap"), 0.5);
}

TEST(ObjectsIndex, RecordsAndOwnEntries) {
  ObjectsIndex index;
  std::vector<LayoutRecord> layouts;
  index_objects(groups_of("0|DICTIONARY|5|C|3|A|3|PLANDRIX_CONSTRAINTS|350|2f|350|11"
                          "|0|XRECORD|5|2F|1|{\"a\":|300|skip|3|1}"
                          "|0|SCALE|5|20|300|1:50|140|1|141|48"
                          "|0|SCALE|5|21|300| 1:50 |140|1|141|50"
                          "|0|SCALE|5|22|300|Bad|140|0|141|1"
                          "|0|WIPEOUTVARIABLES|70|1|0|WIPEOUTVARIABLES|70|5"
                          "|0|SORTENTSTABLE|100|AcDbSortentsTable|330|1F|331|10|5|30|331|11|5|20"
                          "|0|SORTENTSTABLE|100|AcDbSortentsTable|330|1F|331|10"
                          "|0|LAYOUT|1|plot name|100|AcDbLayout|1|Sheet|71|2|330|1b"
                          "|1001|PLANDRIX|1000|PSVIEW|1002|{|1010|1|1020|2|1040|3|1002|}"),
                index, layouts);
  EXPECT_EQ(own_dictionary_text(index, "PLANDRIX_CONSTRAINTS"), "{\"a\":1}");
  EXPECT_FALSE(own_dictionary_text(index, "A"));
  ASSERT_EQ(index.scales.size(), 1u);
  EXPECT_EQ(index.scales[0].drawing_units, 48);
  EXPECT_FALSE(index.wipeout_frame);
  ASSERT_EQ(index.sort_tables.size(), 1u);
  EXPECT_EQ(index.sort_tables[0].order.at(0x11), 0x20u);
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0].name, "Sheet");
  EXPECT_EQ(layouts[0].block_record, "1B");
  ASSERT_EQ(index.layout_views.size(), 1u);
  EXPECT_EQ(index.layout_views[0].height, 3);
}

TEST(Layouts, OrderNamesAndDefaults) {
  {
    doc::Document d;
    d.layouts.clear();
    const auto spaces = read_layouts(d, {}, ReadContext{});
    ASSERT_EQ(d.layouts.size(), 1u);
    EXPECT_EQ(d.layouts[0].name, "Layout1");
    EXPECT_EQ(spaces.by_block.at("*PAPER_SPACE"), "Layout1");
    EXPECT_EQ(spaces.default_layout, "Layout1");
    EXPECT_FALSE(d.active_layout);
  }
  doc::Document d;
  d.layouts.clear();
  ReadContext ctx;
  ctx.block_names["B1"] = "*Paper_Space";
  ctx.block_names["B2"] = "*Paper_Space0";
  std::vector<LayoutRecord> recs(4);
  recs[0].name = "Two";
  recs[0].tab_order = 2;
  recs[0].block_record = "B1";
  recs[1].name = "One";
  recs[1].tab_order = 1;
  recs[1].block_record = "B2";
  recs[2].name = "one";  // same name ignoring case: kept apart
  recs[2].tab_order = 1;
  recs[3].name = "Model";
  const auto spaces = read_layouts(d, recs, ctx);
  ASSERT_EQ(d.layouts.size(), 3u);
  EXPECT_EQ(d.layouts[0].name, "One");
  EXPECT_EQ(d.layouts[1].name, "one (2)");
  EXPECT_EQ(d.layouts[2].name, "Two");
  EXPECT_EQ(spaces.by_block.at("*PAPER_SPACE0"), "One");
  EXPECT_EQ(spaces.default_layout, "Two");
  EXPECT_EQ(d.active_layout, "Two");

  const auto limits = [](std::string_view g) { return read_layout_record(groups_of(g)).limits; };
  EXPECT_FALSE(limits("100|AcDbLayout|10|0|20|0|11|12|21|9"));
  EXPECT_TRUE(limits("100|AcDbLayout|10|0|20|0|11|12|21|9.5"));
  EXPECT_FALSE(limits("100|AcDbLayout|10|0|20|0|11|1e12|21|9.5"));
  EXPECT_FALSE(limits("100|AcDbLayout|10|0|20|0|11|12"));
}

TEST(PageSetup, PlotSettingsGroups) {
  EXPECT_EQ(read_plot_settings({}), doc::PlotSettings{});
  const auto a = read_plot_settings(groups_of("44|297|45|210|2| NONE_DEVICE |4|ISO_A4_(210.00_x_297.00_MM)|40|-1|41|3"
                                              "|142|1|143|50|70|16|75|0|74|4|148|0|149|5"));
  EXPECT_EQ(a.width_mm, 210);
  EXPECT_EQ(a.height_mm, 297);
  EXPECT_TRUE(a.landscape);
  EXPECT_EQ(a.sheet_as_read, (doc::PlotSettings::SheetAsRead{297, 210, 0}));
  EXPECT_EQ(a.device, "None");
  EXPECT_EQ(a.paper, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(a.margins_mm[0], 6.35);
  EXPECT_EQ(a.margins_mm[1], 3);
  EXPECT_DOUBLE_EQ(a.scale, 0.02);
  EXPECT_TRUE(a.scale_to_fit);
  EXPECT_FALSE(a.lineweights);
  EXPECT_EQ(a.plot_area, "window");
  EXPECT_EQ(a.image_origin, (doc::Vec2{0, 5}));
  const auto b = read_plot_settings(groups_of("44|297|45|210|73|1|142|1|143|0|147|0.5"));
  EXPECT_FALSE(b.landscape);
  EXPECT_EQ(b.scale, 0.5);
}

TEST(ObjectsReader, StylesGroupsAndScales) {
  const std::string file =
      "0\nSECTION\n2\nHEADER\n9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nSTYLE\n5\n11\n2\nNotes\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n50\n8\n0\n0\nLINE\n5\n51\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n3\nStandard\n350\n60\n3\nG1\n350\n61\n3\ng1\n350\n62\n3\nPLANDRIX_MLEADERSTYLE\n350\n63\n"
      "0\nMLEADERSTYLE\n5\n60\n342\n11\n44\n-0.5\n45\n 2.5 \n296\n1\n"
      "0\nGROUP\n5\n61\n300\nfirst\n340\n50\n"
      "0\nGROUP\n5\n62\n71\n0\n340\n51\n340\n99\n"
      "0\nXRECORD\n5\n63\n1\nArrows \n"
      "0\nWIPEOUTVARIABLES\n70\n1\n"
      "0\nENDSEC\n0\nEOF\n";
  const auto d = read_document({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
  ASSERT_TRUE(d) << d.error().message();
  ASSERT_EQ(d->mleader_styles.size(), 1u);
  EXPECT_EQ(d->mleader_styles[0].text_style, "Notes");
  EXPECT_EQ(d->mleader_styles[0].arrow_size, 0.18);
  EXPECT_EQ(d->mleader_styles[0].text_height, 2.5);
  EXPECT_TRUE(d->mleader_styles[0].annotative);
  ASSERT_EQ(d->groups.size(), 1u);
  EXPECT_EQ(d->groups[0].name, "g1");
  EXPECT_FALSE(d->groups[0].selectable);
  EXPECT_EQ(d->groups[0].members, std::vector<doc::Handle>{doc::Handle{0x51}});
  EXPECT_EQ(d->header.get_str("CMLEADERSTYLE", ""), "Arrows ");
  EXPECT_EQ(d->header.get_i64("WIPEOUTFRAME", -1), 1);
  EXPECT_EQ(d->scale_list, doc::metric_annotation_scales());
}

TEST(DrawOrder, SortHandlesReorderAStore) {
  doc::Store store;
  for (std::uint64_t h : {0x10, 0x11, 0x12, 0x13}) store.insert(doc::Entity{doc::Handle{h}, {}, doc::Line{}});
  doc::apply_draw_order(store, {{0x10, 0x30}, {0x11, 0x20}, {0x13, 0}});
  std::vector<std::uint64_t> order;
  for (const auto& e : store.iter()) order.push_back(e.handle.value);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{0x12, 0x11, 0x10, 0x13}));
}

TEST(MLineStyles, RecordsIntoStyles) {
  std::vector<doc::MLineStyle> styles;
  read_mline_style_record(styles, "MLINESTYLE",
                          groups_of("100|AcDbMlineStyle|2|Wall2|70|3|62|5|51|90|49|0.5|62|1|6|BYBLOCK|49|0|49|-0.5|6|"));
  read_mline_style_record(styles, "MLINESTYLE", groups_of("100|AcDbMlineStyle|2|  "));
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles[0].elements.size(), 3u);
  EXPECT_EQ(styles[0].elements[0].color, doc::Color::index(1));
  EXPECT_EQ(styles[0].elements[0].linetype, "ByBlock");
  EXPECT_EQ(styles[0].elements[2].linetype, "ByLayer");
  EXPECT_EQ(styles[0].fill, doc::Color::index(5));
  EXPECT_TRUE(styles[0].joints);
  EXPECT_NEAR(styles[0].start_caps.angle, std::acos(0.0), 1e-12);
}

TEST(MLineStyles, RecordsAreReadWithoutMarkerAndMadeValid) {
  std::vector<doc::MLineStyle> styles;
  std::string many = "2|Many|51|5|52|179";
  for (int i = 0; i < 20; ++i) many += "|49|" + std::to_string(i);
  read_mline_style_record(styles, "MLINESTYLE", groups_of(many));
  ASSERT_EQ(styles.size(), 1u);
  ASSERT_EQ(styles[0].elements.size(), 16u);  // the first 16, largest offset first
  EXPECT_EQ(styles[0].elements.front().offset, 15.0);
  EXPECT_EQ(styles[0].elements.back().offset, 0.0);
  EXPECT_NEAR(styles[0].start_caps.angle, std::numbers::pi / 18, 1e-12);
  EXPECT_NEAR(styles[0].end_caps.angle, 17 * std::numbers::pi / 18, 1e-12);
  read_mline_style_record(styles, "MLINESTYLE", groups_of("3|no name|49|1"));
  EXPECT_EQ(styles.size(), 1u);
}

TEST(ChunkedText, JoinAndPointComparison) {
  EXPECT_EQ(join_chunk_groups(groups_of("1|a|3|b|2|c|3|d")), "bcd");
  const std::vector<doc::Vec2> a{{1e6, 0}, {1, 0}, {0, 0}};
  const std::vector<doc::Vec2> b{{1e6 + 0.0005, 0}, {1 + 1e-8, 0}, {0, std::nan("")}, {9, 9}, {9, 9}};
  EXPECT_EQ(points_differ_at(a, b, 0), 1u);
  EXPECT_EQ(points_differ_at(a, b, 2), 2u);
  EXPECT_EQ(points_differ_at(a, b, 3), std::nullopt);
}

}  // namespace
}  // namespace plandrix::io::dxf_read

namespace plandrix::io::dxf_read {
namespace {

TEST(TablesReader, ArrayParametersOnBlockRecords) {
  doc::Document d;
  ReadContext ctx;
  read_tables(groups_of("0|BLOCK_RECORD|5|40|2|*U1|1001|PLANDRIX|1000|ARRAY|1002|{"
                        "|1000|{\"source\":\"Bolt\",\"kind\":{\"type\":\"rect\",\"cols\":3,|1070|7"
                        "|1000|\"rows\":2,\"colSpacing\":1.5,\"rowSpacing\":2},|1000|\"levels\":1}|1002|}"
                        "|0|BLOCK_RECORD|5|41|2|*U2|1001|PLANDRIX|1000|ARRAY|1002|{"
                        "|1000|{\"source\":\"Bolt\",\"kind\":{\"type\":\"rect\",\"cols\":0,\"rows\":2},\"levels\":1}|1002|}"),
              d, ctx);
  ASSERT_TRUE(ctx.block_arrays.contains("*U1"));
  const auto& p = ctx.block_arrays.at("*U1").params;
  EXPECT_EQ(p.source, "Bolt");
  EXPECT_EQ(std::get<doc::RectArray>(p.kind).cols, 3u);
  EXPECT_EQ(std::get<doc::RectArray>(p.kind).col_spacing, 1.5);
  EXPECT_FALSE(ctx.block_arrays.contains("*U2"));  // no columns: refused, and kept for writing back
  ASSERT_TRUE(d.kept_payloads);
  EXPECT_EQ(d.kept_payloads->at("ARRAY *U2").text,
            "{\"source\":\"Bolt\",\"kind\":{\"type\":\"rect\",\"cols\":0,\"rows\":2},\"levels\":1}");
}

}  // namespace
}  // namespace plandrix::io::dxf_read
