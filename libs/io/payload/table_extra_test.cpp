#include "io/payload/table_extra.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

doc::Table table(std::size_t rows, std::size_t cols) {
    doc::Table t;
    t.col_widths.assign(cols, 1.0);
    t.row_heights.assign(rows, 1.0);
    t.cells.assign(rows, std::vector<doc::TableCell>(cols));
    return t;
}

TEST(TableExtraPayload, WritesOnlyWhatTheTableHas) {
    doc::Table t = table(2, 2);
    EXPECT_FALSE(table_extra_text(t));

    t.data_link = doc::DataLink{"parts.csv", 0};
    EXPECT_EQ(*table_extra_text(t), R"({"v":1,"link":{"path":"parts.csv","startRow":0}})");

    t.data_link.reset();
    t.row_styles = {"Title", ""};
    t.cells[0][1].formula = "=A1";
    t.cells[1][0].style = "Note";
    t.breaks = doc::TableBreak{.enabled = true,
                               .direction = doc::BreakDirection::Down,
                               .height = std::nan(""),
                               .heights = {2.5, INFINITY},
                               .spacing = std::nan(""),
                               .offsets = {{1.0, -2.0}}};
    // A number that is not finite is written as its member's default, so
    // the payload still reads back.
    const std::string text = *table_extra_text(t);
    EXPECT_EQ(text, R"({"v":1,"rows":["Title",""],"cells":[[0,1,"","=A1"],[1,0,"Note",null]],)"
                    R"("breaks":{"enabled":true,"direction":"down","repeatTop":false,"repeatBottom":false,)"
                    R"("height":0.0,"heights":[2.5,0.0],"spacing":0.5,"offsets":[{"x":1.0,"y":-2.0}]}})");
    const auto back = table_extra_from_json(text);
    ASSERT_TRUE(back) << back.error().message;
    doc::Table read = table(2, 2);
    apply_table_extra(*back, read);
    EXPECT_EQ(read.row_styles, t.row_styles);
    EXPECT_EQ(read.cells, t.cells);
    EXPECT_EQ(read.breaks->heights, (std::vector<double>{2.5, 0.0}));
    EXPECT_EQ(read.breaks->spacing, 0.5);
}

TEST(TableExtraPayload, MissingMembersTakeThePayloadDefaults) {
    auto e = table_extra_from_json(R"({"v":1,"breaks":{},"link":null})");
    ASSERT_TRUE(e) << e.error().message;
    ASSERT_TRUE(e->breaks);
    doc::TableBreak want;
    want.enabled = false;
    want.direction = doc::BreakDirection::Right;
    want.repeat_top = true;
    want.repeat_bottom = false;
    want.height = 0.0;
    want.spacing = 0.5;
    EXPECT_EQ(*e->breaks, want);
    EXPECT_FALSE(e->link);

    e = table_extra_from_json(R"([1])");
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, TableExtra{});
    e = table_extra_from_json(R"({"v":1,"breaks":{"direction":{"left":null}},"future":[1,2]})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->breaks->direction, doc::BreakDirection::Left);
}

TEST(TableExtraPayload, RefusesTheWholeTextOnAnyFault) {
    for (const char* text : {
             R"({"v":1,"breaks":{"direction":"up"}})",
             R"({"v":"1"})",
             R"({"rows":[]})",
             R"({"v":2})",
             R"({"v":1,"link":{"path":"a","startRow":-1}})",
             R"({"v":1,"link":{"path":"a","startRow":1.0}})",
             R"({"v":1,"rows":["a"],"rows":["b"]})",
             R"({"v":1,"cells":[[0,0,"Data"]]})",
             R"({"v":1,"cells":[[0,0,5,null]]})",
             R"({"v":1,"rows":[null]})",
             R"({"v":1,"breaks":{"height":null}})",
             R"({"v":1} x)",
         })
        EXPECT_FALSE(table_extra_from_json(text)) << text;
}

TEST(TableExtraPayload, AppliesWithinTheGridAndTheLengthLimits) {
    const std::string formula_1024(1024, 'x');
    TableExtra e;
    e.rows = {std::string(300, 'r'), "b", "c"};
    e.cells = {{99, 0, "Data", std::nullopt}, {0, 0, "A", formula_1024}, {0, 1, "B", formula_1024 + "x"},
               {0, 0, "A2", std::nullopt}};
    e.breaks = doc::TableBreak{.heights = std::vector<double>(1500, 1.0),
                               .offsets = std::vector<doc::Vec2>(1200, doc::Vec2{})};
    e.link = doc::DataLink{"   ", 3};
    doc::Table t = table(2, 2);
    t.cells[0][1].formula = "=old";
    t.data_link = doc::DataLink{"old.csv", 0};
    apply_table_extra(e, t);
    ASSERT_EQ(t.row_styles.size(), 2u);
    EXPECT_EQ(t.row_styles[0], std::string(255, 'r'));
    // The later entry for a cell wins, a formula of 1025 characters is dropped.
    EXPECT_EQ(t.cells[0][0].style, "A2");
    EXPECT_FALSE(t.cells[0][0].formula);
    EXPECT_EQ(t.cells[0][1].style, "B");
    EXPECT_FALSE(t.cells[0][1].formula);
    EXPECT_EQ(t.breaks->heights.size(), 1000u);
    EXPECT_EQ(t.breaks->offsets.size(), 1000u);
    EXPECT_FALSE(t.data_link);

    e.cells = {{0, 0, "A", formula_1024}};
    e.link = doc::DataLink{std::string(4097, 'p'), 0};
    apply_table_extra(e, t);
    EXPECT_EQ(t.cells[0][0].formula, formula_1024);
    EXPECT_FALSE(t.data_link);
    e.link = doc::DataLink{std::string(4096, 'p'), 0};
    apply_table_extra(e, t);
    EXPECT_TRUE(t.data_link);
}

}  // namespace
}  // namespace plandrix::io::payload
