#include "render/table.hpp"

#include <memory>

#include <gtest/gtest.h>

namespace plandrix::render {
namespace {

doc::Table grid(std::size_t rows, std::size_t cols, double w = 2.0, double h = 1.0) {
    doc::Table t;
    t.insert = {10, 20, 0};
    t.col_widths.assign(cols, w);
    t.row_heights.assign(rows, h);
    t.cells.assign(rows, std::vector<doc::TableCell>(cols));
    return t;
}

// A document whose Standard table style holds one stored cell style.
doc::Document with_cell_style(doc::CellStyle cs, double text_height = 0.18) {
    doc::Document d;
    d.table_styles.clear();
    doc::TableStyle ts;
    ts.text_height = text_height;
    ts.cell_styles.push_back(std::move(cs));
    d.table_styles.push_back(ts);
    return d;
}

TEST(TableLayout, NoRowsOrNoColumnsGiveNothing) {
    const doc::Document d;
    for (auto [rows, cols] : {std::pair{0, 3}, {3, 0}, {0, 0}}) {
        const TableLayout l = layout_table(d, grid(rows, cols));
        EXPECT_TRUE(l.fills.empty() && l.lines.empty() && l.texts.empty()) << rows << "x" << cols;
    }
}

TEST(TableLayout, OversizedGridIsItsFrameInByBlock) {
    const doc::Document d;
    doc::Table t;
    t.insert = {0, 0, 0};
    t.col_widths.assign(1000, 1.0);
    t.row_heights.assign(1001, 0.5);
    const TableLayout l = layout_table(d, t);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_TRUE(l.fills.empty() && l.texts.empty());
    const doc::Vec2 corners[5] = {{0, 0}, {1000, 0}, {1000, -500.5}, {0, -500.5}, {0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l.lines[i].a, corners[i]);
        EXPECT_EQ(l.lines[i].b, corners[i + 1]);
        EXPECT_EQ(l.lines[i].color, doc::Color::by_block());
        EXPECT_EQ(l.lines[i].lineweight, doc::Lineweight{doc::Lineweight::ByBlock{}});
    }
}

TEST(TableLayout, EqualBordersJoinIntoOneLinePerGridLine) {
    const doc::Document d;
    const TableLayout l = layout_table(d, grid(2, 2));
    ASSERT_EQ(l.lines.size(), 6u);
    // Horizontal first, top to bottom, each across both columns.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.lines[i].a, (doc::Vec2{10, 20.0 - i}));
        EXPECT_EQ(l.lines[i].b, (doc::Vec2{14, 20.0 - i}));
    }
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(l.lines[3 + j].a, (doc::Vec2{10.0 + 2 * j, 20}));
        EXPECT_EQ(l.lines[3 + j].b, (doc::Vec2{10.0 + 2 * j, 18}));
    }
}

TEST(TableLayout, DifferentStylesMeetOnTheLowerStylesTopBorderShownOnlyWhenBothAre) {
    doc::CellStyle red;
    red.name = "Red";
    red.borders.top.color = doc::Color::index(1);
    red.borders.top.lineweight = doc::Lineweight{doc::Lineweight::Mm100{35}};
    doc::Document d = with_cell_style(red);
    doc::Table t = grid(2, 1);
    t.row_styles = {"", "Red"};
    TableLayout l = layout_table(d, t);
    // Top edge, the boundary between the rows, bottom edge, two sides.
    ASSERT_EQ(l.lines.size(), 5u);
    EXPECT_EQ(l.lines[1].a, (doc::Vec2{10, 19}));
    EXPECT_EQ(l.lines[1].color, doc::Color::index(1));
    EXPECT_EQ(l.lines[1].lineweight, doc::Lineweight{doc::Lineweight::Mm100{35}});
    // A side line changes colour where the style does not: still one line each
    // side, as both styles' left and right borders are equal.
    EXPECT_EQ(l.lines[3].a, (doc::Vec2{10, 20}));
    EXPECT_EQ(l.lines[3].b, (doc::Vec2{10, 18}));

    doc::CellStyle hidden_data;  // the Data row hides its bottom border
    hidden_data.borders.bottom.visible = false;
    d.table_styles[0].cell_styles.push_back(hidden_data);
    l = layout_table(d, t);
    ASSERT_EQ(l.lines.size(), 4u);
    for (const TableLine& line : l.lines) EXPECT_FALSE(line.a.y == 19 && line.b.y == 19);
}

TEST(TableLayout, MergedRangeIsOneCellWithoutInnerLinesAndIsCutAtTheEdge) {
    const doc::Document d;
    doc::Table t = grid(3, 3);
    t.cells[0][0].merged = std::pair{2u, 2u};
    t.cells[0][0].text = "A";
    t.cells[0][1].text = "hidden";
    t.cells[1][1].text = "hidden";
    t.cells[2][2].text = "C";
    TableLayout l = layout_table(d, t);
    ASSERT_EQ(l.texts.size(), 2u);
    EXPECT_EQ(l.texts[0].text, "A");
    // Data aligns middle left: margin in from the left, halfway down the range.
    EXPECT_DOUBLE_EQ(l.texts[0].anchor.x, 10.06);
    EXPECT_DOUBLE_EQ(l.texts[0].anchor.y, 19.0);
    auto crosses_inside = [](const TableLine& line) {
        // The inner boundaries of the range: y 19 from x 10 to 14, x 12 from y 20 to 18.
        const bool h = line.a.y == 19 && line.b.y == 19 && std::min(line.a.x, line.b.x) < 14;
        const bool v = line.a.x == 12 && line.b.x == 12 && std::max(line.a.y, line.b.y) > 18;
        return h || v;
    };
    for (const TableLine& line : l.lines) EXPECT_FALSE(crosses_inside(line));

    t.cells[0][0].merged.reset();
    t.cells[1][1].merged = std::pair{5u, 5u};
    t.cells[1][1].text = "B";
    l = layout_table(d, t);
    const auto b = std::ranges::find(l.texts, std::string("B"), &TableText::text);
    ASSERT_NE(b, l.texts.end());
    EXPECT_DOUBLE_EQ(b->anchor.y, 20.0 - 2.0);  // halfway down rows 1 and 2
    EXPECT_EQ(std::ranges::count(l.texts, std::string("C"), &TableText::text), 0);
}

TEST(TableLayout, TitleAndHeaderRowsUseTheBuiltInStyles) {
    const doc::Document d;  // the Standard style stores no cell styles
    doc::Table t = grid(3, 1);
    t.title = t.header = true;
    for (auto& row : t.cells) row[0].text = "x";
    const TableLayout l = layout_table(d, t);
    ASSERT_EQ(l.texts.size(), 3u);
    EXPECT_DOUBLE_EQ(l.texts[0].height, 1.4 * 0.18);
    EXPECT_EQ(l.texts[0].align, 5);
    EXPECT_DOUBLE_EQ(l.texts[0].anchor.x, 11.0);
    EXPECT_DOUBLE_EQ(l.texts[1].height, 0.18);
    EXPECT_EQ(l.texts[1].align, 5);
    EXPECT_EQ(l.texts[2].align, 4);
}

TEST(TableLayout, CellStyleNamesIgnoreCaseAndUnknownTableStylesFallBack) {
    doc::CellStyle note;
    note.name = "Note";
    note.fill = doc::Color::index(3);
    doc::Document d = with_cell_style(note);
    doc::Table t = grid(1, 2);
    t.cells[0][0].style = " NOTE ";
    t.cells[0][1].style = "note";
    TableLayout l = layout_table(d, t);
    ASSERT_EQ(l.fills.size(), 2u);
    EXPECT_EQ(l.fills[1].color, doc::Color::index(3));
    EXPECT_EQ(l.fills[1].corners[0], (doc::Vec2{12, 19}));
    EXPECT_EQ(l.fills[1].corners[2], (doc::Vec2{14, 20}));

    // Another style name: the built-in Standard values, not the document's
    // Standard, so no Note style and the default text height.
    d.table_styles[0].text_height = 5.0;
    t.style = "Missing";
    t.text_height = 0.18;
    t.cells[0][0].text = "a";
    l = layout_table(d, t);
    EXPECT_TRUE(l.fills.empty());
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_DOUBLE_EQ(l.texts[0].height, 0.18);
    EXPECT_EQ(table_style_of(d, t), doc::TableStyle::standard());
}

TEST(TableLayout, TableTextHeightScalesStyleHeightsAndMargins) {
    struct Case {
        double style_height, table_height;
    };
    // A style height of 0 gives scale 1; half the table's doubles.
    for (const Case c : {Case{0.0, 0.5}, Case{0.25, 0.5}, Case{0.18, 0.18}}) {
        doc::CellStyle data;  // a stored Data style with its own height
        data.text_height = 0.25;
        data.align = 9;
        doc::Document d = with_cell_style(data, c.style_height);
        doc::Table t = grid(1, 1);
        t.text_height = c.table_height;
        t.cells[0][0].text = "x";
        const TableLayout l = layout_table(d, t);
        ASSERT_EQ(l.texts.size(), 1u);
        const double s = c.style_height > 0 ? c.table_height / c.style_height : 1.0;
        EXPECT_DOUBLE_EQ(l.texts[0].height, 0.25 * s) << c.style_height;
        // Alignment 9: right − marginH, bottom − marginV.
        EXPECT_DOUBLE_EQ(l.texts[0].anchor.x, 12.0 - 0.06 * s);
        EXPECT_DOUBLE_EQ(l.texts[0].anchor.y, 19.0 + 0.06 * s);
    }
}

TEST(TableLayout, CellTextHeightIsScaledWhenUsable) {
    doc::Document d;
    doc::Table t = grid(1, 3);
    t.text_height = 0.36;  // twice the built-in style's
    const auto cell = [](std::string text, double height) {
        doc::TableCell c;
        c.text = std::move(text);
        c.text_height = height;
        return c;
    };
    t.cells[0][0] = cell("a", 1.0);
    t.cells[0][1] = cell("b", -1.0);
    t.cells[0][2] = cell("c", std::nan(""));
    const TableLayout l = layout_table(d, t);
    ASSERT_EQ(l.texts.size(), 3u);
    EXPECT_DOUBLE_EQ(l.texts[0].height, 2.0);
    EXPECT_DOUBLE_EQ(l.texts[1].height, 0.36);
    EXPECT_DOUBLE_EQ(l.texts[2].height, 0.36);
}

TEST(TableLayout, BrokenTableKeepsRowStylesAndReportsWholeTableRows) {
    const doc::Document d;
    doc::Table t = grid(6, 1);
    t.title = t.header = true;
    for (std::size_t r = 0; r < 6; ++r) t.cells[r][0].text = std::to_string(r);
    t.breaks = doc::TableBreak{};
    t.breaks->enabled = true;
    t.breaks->repeat_top = true;
    t.breaks->height = 3.0;
    t.breaks->spacing = 1.0;
    const TableLayout l = layout_table(d, t);
    // Parts of three rows: the title and header rows repeat above each body row.
    std::vector<std::size_t> rows;
    for (const TableText& text : l.texts) {
        rows.push_back(text.row);
        EXPECT_EQ(text.text, std::to_string(text.row));
        const int want_align = text.row <= 1 ? 5 : 4;
        EXPECT_EQ(text.align, want_align) << text.row;
        if (text.row == 0) {
            EXPECT_DOUBLE_EQ(text.height, 1.4 * 0.18);
        }
    }
    EXPECT_EQ(rows, (std::vector<std::size_t>{0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 1, 5}));
    // The second part sits beside the first.
    EXPECT_GT(l.texts[3].anchor.x, l.texts[0].anchor.x + 2.0);
}

TEST(TableLayout, BrokenPartCutsMergesToItsConsecutiveRows) {
    const doc::Document d;
    doc::Table t = grid(4, 2);
    t.cells[1][0].text = "M";
    t.cells[1][0].merged = std::pair{3u, 1u};
    t.breaks = doc::TableBreak{};
    t.breaks->enabled = true;
    t.breaks->repeat_top = false;
    t.breaks->height = 2.0;
    const TableLayout l = layout_table(d, t);
    // Parts: rows 0–1 and rows 2–3. Row 1 starts a merge over three rows; in
    // its part only itself follows, so it is no longer merged: the part's
    // boundary under it is drawn.
    const auto m = std::ranges::find(l.texts, std::string("M"), &TableText::text);
    ASSERT_NE(m, l.texts.end());
    EXPECT_DOUBLE_EQ(m->anchor.y, 20.0 - 1.5);
    // Rows 2 and 3 are covered in the whole table but are plain rows of the
    // second part: each part draws its full grid of three horizontal and
    // three vertical lines.
    EXPECT_EQ(l.lines.size(), 12u);
    EXPECT_EQ(std::ranges::count(l.texts, std::string("M"), &TableText::text), 1);
}

TEST(TableCellGrid, MarksMergedCellsAndStopsAtItsBudget) {
    doc::Table t = grid(3, 3);
    t.cells[0][1].merged = std::pair{2u, 5u};
    TableCellGrid g = table_cell_grid(t);
    EXPECT_FALSE(g.truncated);
    EXPECT_FALSE(g.covered(0, 1));
    EXPECT_TRUE(g.covered(0, 2));
    EXPECT_TRUE(g.covered(1, 1) && g.covered(1, 2));
    EXPECT_FALSE(g.covered(2, 1) || g.covered(1, 0));

    // Every cell opens a range over the whole rest of the table: the marking
    // runs out of steps instead of visiting ~R²C² cells.
    doc::Table huge = grid(200, 200);
    for (auto& row : huge.cells)
        for (auto& cell : row) cell.merged = std::pair{200u, 200u};
    g = table_cell_grid(huge);
    EXPECT_TRUE(g.truncated);
    const TableLayout l = layout_table(doc::Document{}, huge);
    EXPECT_EQ(l.lines.size(), 4u);

    doc::Table big = grid(1001, 1000);
    big.cells.clear();
    g = table_cell_grid(big);
    EXPECT_TRUE(g.truncated);
    EXPECT_TRUE(g.flags.empty());
}

TEST(TableLayout, RunningOffsetsCountUnusableSizesAsZero) {
    EXPECT_EQ(running_offsets({1.0, std::nan(""), 2.0}, 3), (std::vector<double>{0, 1, 1, 3}));
    EXPECT_EQ(running_offsets({1.0}, 3), (std::vector<double>{0, 1, 1, 1}));
}

TEST(DrawTable, ColoursAndWidthsFollowTheEntityWhereTheLayoutSaysByBlock) {
    doc::CellStyle data;
    data.fill = doc::Color::by_block();
    data.borders.top = {true, doc::Color::index(1), doc::Lineweight{doc::Lineweight::Mm100{35}}};
    data.borders.bottom = {true, doc::Color::index(7), doc::Lineweight{doc::Lineweight::Default{}}};
    data.borders.left.visible = data.borders.right.visible = false;
    data.text_color = doc::Color::true_color({1, 2, 3});
    doc::Document d = with_cell_style(data);
    d.header.set("LWDEFAULT", doc::HeaderValue::Int{50});
    doc::Table t = grid(1, 1);
    t.cells[0][0].text = "ab";

    DrawContext ctx;
    ctx.document = &d;
    ctx.owner = 0x42;
    const ResolvedColor entity{false, 0, 255, 0, 3};
    auto settings = std::make_shared<RenderSettings>();
    settings->lineweights = true;
    PrimitiveBuilder b(settings);
    draw_table(b, ctx, t, entity, 0.7f);

    const auto& p = b.list.primitives;
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[0].kind, PrimitiveKind::Triangles);
    EXPECT_EQ(p[0].count, 6u);
    EXPECT_EQ(p[0].g, 255);
    EXPECT_EQ(p[1].kind, PrimitiveKind::Stroke);  // top: red, 0.35 mm
    EXPECT_EQ((std::array{p[1].r, p[1].g, p[1].b}), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_FLOAT_EQ(p[1].width, 0.35f);
    EXPECT_EQ(p[2].kind, PrimitiveKind::Stroke);  // bottom: index 7, LWDEFAULT
    EXPECT_TRUE(p[2].follow_background);
    EXPECT_FLOAT_EQ(p[2].width, 0.5f);
    for (std::size_t i = 3; i < p.size(); ++i)
        EXPECT_EQ((std::array{p[i].r, p[i].g, p[i].b}), (std::array<std::uint8_t, 3>{1, 2, 3})) << i;

    settings->text = false;
    settings->fills = false;
    settings->lineweights = false;
    PrimitiveBuilder plain(settings);
    draw_table(plain, ctx, t, entity, 0.7f);
    ASSERT_EQ(plain.list.primitives.size(), 2u);
    EXPECT_EQ(plain.list.primitives[0].width, 0.0f);
}

}  // namespace
}  // namespace plandrix::render
