// A payload text that reading refuses survives open and save unchanged while
// the drawing leaves its member alone, and gives way to the member's own
// text once a command changes it.

#include "io/payload/kept.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/open.hpp"
#include "io/payload/json.hpp"
#include "io/save.hpp"

namespace plandrix::io::payload {
namespace {

doc::Document drawing_with_every_payload() {
    doc::Document d;
    d.layer_states.push_back(doc::LayerState{"Night", {}});
    doc::PlotStyleTable pens;
    pens.name = "Pens";
    pens.styles.push_back(doc::PlotStyle::create("Pen"));
    d.plot_style_tables.push_back(pens);
    doc::Constraint c;
    c.id = 4;
    c.refs.push_back(doc::GeomRef{0x2A, {}});
    d.constraints.push_back(c);
    d.header.set("CANNOSCALE", doc::HeaderValue::Text{"1:2"});
    for (doc::TableStyle& style : d.table_styles) {
        doc::CellStyle data = style.cell_style("Data");
        data.text_height = 0.3;
        EXPECT_TRUE(style.set_cell_style(data));
    }

    doc::Table table;
    table.col_widths = {2.0};
    table.row_heights = {1.0};
    table.cells = {{doc::TableCell{}}};
    table.row_styles = {"Rows"};
    EXPECT_TRUE(d.add_entity(doc::Space::model(), {}, table));

    doc::Block arr = doc::Block::named("Arr");
    doc::RectArray rect;
    rect.cols = rect.rows = 1;
    arr.array = doc::ArrayParams{"Bolt", rect, 1, 0.0, {}};
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(arr)));
    return d;
}

std::string save(const doc::Document& d) {
    auto bytes = dxf_bytes(d, {dxf::DxfVersion::AC1032, false});
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    return bytes ? *bytes : std::string();
}

doc::Document reopen(const std::string& bytes) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto opened = open(data, "kept.dxf");
    EXPECT_TRUE(opened);
    return opened ? std::move(opened->document) : doc::Document();
}

// The whole line of the file that holds `piece`.
std::string line_holding(const std::string& text, const std::string& piece) {
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return {};
    const std::size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

struct Case {
    const char* name;
    // The member's text as written, and the damage done to it (of the same
    // length, so that the file's pieces keep their places).
    std::string good;
    std::string damaged;
    // A word of the warning line.
    std::string warned;
    std::function<void(doc::Document&)> edit;
    // A piece of the member's own text after the edit.
    std::string edited;
};

TEST(KeptPayloads, RefusedTextsAreWrittenBackUntilTheirMemberChanges) {
    const std::vector<Case> cases{
        {"layer states", R"({"version":1,"states")", R"({"version":2,"states")", "PLANDRIX_LAYERSTATES",
         [](doc::Document& d) { d.layer_states.push_back(doc::LayerState{"Day", {}}); }, R"("name":"Day")"},
        {"plot styles", R"({"version":1,"tables")", R"({"version":9,"tables")", "PLANDRIX_PLOTSTYLES",
         [](doc::Document& d) {
             doc::PlotStyleTable mine;
             mine.name = "Mine";
             d.plot_style_tables.push_back(mine);
         },
         R"("name":"Mine")"},
        {"constraints", R"({"version":1,"constraints")", R"({"version":7,"constraints")",
         "PLANDRIX_CONSTRAINTS",
         [](doc::Document& d) {
             doc::Constraint c;
             c.id = 12;
             d.constraints.push_back(c);
         },
         R"({"version":1,"constraints")"},
        {"annotation", R"({"version":1,"cannoscale":"1:2")", R"({"version":3,"cannoscale":"1:2")",
         "PLANDRIX_ANNOTATION",
         [](doc::Document& d) { d.header.set("CANNOSCALE", doc::HeaderValue::Text{"1:4"}); },
         R"({"version":1,"cannoscale":"1:4")"},
        {"table extras", R"({"v":1,"rows":["Rows"])", R"({"v":1,"rows":[123456])", "TABLEX",
         [](doc::Document& d) {
             for (const doc::Entity& e : d.model.iter()) {
                 if (!doc::holds_alternative<doc::Table>(e.kind)) continue;
                 ASSERT_TRUE(d.update_entity(e.handle, [](doc::Entity& t) {
                     doc::get<doc::Table>(t.kind).row_styles = {"Other"};
                 }));
             }
         },
         R"({"v":1,"rows":["Other"])"},
        {"cell styles", R"({"v":1,"styles")", R"({"v":5,"styles")", "CELLSTYLES",
         [](doc::Document& d) {
             for (doc::TableStyle& s : d.table_styles) {
                 doc::CellStyle data = s.cell_style("Data");
                 data.text_height = 0.5;
                 ASSERT_TRUE(s.set_cell_style(data));
             }
         },
         R"({"v":1,"styles")"},
        {"array parameters", R"("levels":1,)", R"("levels":0,)", "ARRAY",
         [](doc::Document& d) {
             doc::RectArray rect;
             rect.cols = 2;
             rect.rows = 1;
             doc::make_mut(d.blocks.at("Arr")).array = doc::ArrayParams{"Bolt", rect, 1, 0.0, {}};
         },
         R"("cols":2,)"},
    };
    const std::string written = save(drawing_with_every_payload());
    // The array block holds no items, so its parameters cannot bind on
    // reading: they are kept as well.
    const std::string array_line = line_holding(written, R"("levels":1,)");
    ASSERT_FALSE(array_line.empty());
    EXPECT_NE(save(reopen(written)).find("\n" + array_line + "\n"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string good_line = line_holding(written, c.good);
        ASSERT_FALSE(good_line.empty()) << written;
        std::string damaged_line = good_line;
        damaged_line.replace(damaged_line.find(c.good), c.good.size(), c.damaged);
        std::string damaged_file = written;
        for (std::size_t at = damaged_file.find(good_line); at != std::string::npos;
             at = damaged_file.find(good_line, at + damaged_line.size()))
            damaged_file.replace(at, good_line.size(), damaged_line);

        doc::Document opened = reopen(damaged_file);
        bool warned = false;
        for (const std::string& w : opened.warnings)
            warned = warned || (w.find(c.warned) != std::string::npos && w.find("written back") != std::string::npos);
        EXPECT_TRUE(warned);

        // Other changes leave the kept text alone, and it survives a second
        // round as well.
        ASSERT_TRUE(opened.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1, 1, 0}}));
        const std::string resaved = save(opened);
        EXPECT_NE(resaved.find("\n" + damaged_line + "\n"), std::string::npos);
        EXPECT_NE(save(reopen(resaved)).find("\n" + damaged_line + "\n"), std::string::npos);

        c.edit(opened);
        const std::string edited = save(opened);
        EXPECT_EQ(edited.find(damaged_line), std::string::npos);
        EXPECT_NE(edited.find(c.edited), std::string::npos);
    }
}

TEST(KeptPayloads, TextForSaveFollowsTheMember) {
    doc::Document d;
    keep_refused(d, "PLANDRIX_CONSTRAINTS", R"({"version":2})", "PLANDRIX_CONSTRAINTS", "version 2 is not 1");
    keep_refused(d, kept_table_key(doc::Handle{0x77}), R"({"v":2})", "the TABLEX data of table 77", "newer");
    // Cut off on reading: not the file's text, so not kept.
    keep_refused(d, "PLANDRIX_LAYERSTATES", std::string(kMaxPayloadBytes + 1, ' '), "PLANDRIX_LAYERSTATES", "too long");
    EXPECT_EQ(d.warnings.back(), "PLANDRIX_LAYERSTATES was not read (too long); it is longer than 64 MiB and is not kept");
    settle_kept(d);
    // No table 77: nothing to write it back with.
    ASSERT_TRUE(d.kept_payloads);
    EXPECT_EQ(d.kept_payloads->size(), 1u);
    EXPECT_EQ(d.warnings.front(),
              "PLANDRIX_CONSTRAINTS was not read (version 2 is not 1); it is kept as it was and written back unchanged");

    EXPECT_EQ(text_for_save(d.kept_payloads, "PLANDRIX_CONSTRAINTS", std::nullopt), R"({"version":2})");
    EXPECT_EQ(text_for_save(d.kept_payloads, "PLANDRIX_CONSTRAINTS", std::string("{}")), "{}");
    EXPECT_EQ(text_for_save(d.kept_payloads, "PLANDRIX_LAYERSTATES", std::nullopt), std::nullopt);
    EXPECT_EQ(text_for_save(nullptr, "PLANDRIX_CONSTRAINTS", std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace plandrix::io::payload
