#include "io/payload/cell_styles.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

doc::TableStyle applied(std::string_view text) {
    doc::TableStyle style;
    doc::CellStyle from_groups;
    from_groups.name = "FromGroups";
    style.cell_styles.push_back(from_groups);
    if (const auto styles = cell_styles_from_json(text)) apply_cell_styles(*styles, style);
    return style;
}

TEST(CellStylesPayload, WritesEveryMemberInOrder) {
    doc::TableStyle style;
    EXPECT_FALSE(cell_styles_text(style));
    doc::CellStyle s;
    s.name = "Note";
    s.text_height = std::nan("");
    s.fill = doc::Color::true_color({255, 128, 0});
    s.borders.left = {false, doc::Color::index(1), doc::Lineweight{doc::Lineweight::Mm100{35}}};
    s.format = doc::CellFormat::Percent;
    style.cell_styles.push_back(s);
    const std::string border = R"({"visible":true,"color":{"kind":"byBlock"},"lineweight":"byBlock"})";
    EXPECT_EQ(*cell_styles_text(style),
              R"({"v":1,"styles":[{"name":"Note","textStyle":"Standard","textHeight":0.18,)"
              R"("textColor":{"kind":"byBlock"},"fill":{"kind":"true","value":[255,128,0]},"align":4,)"
              R"("marginH":0.06,"marginV":0.06,"borders":{"top":)" +
                  border + R"(,"insideH":)" + border + R"(,"bottom":)" + border +
                  R"(,"left":{"visible":false,"color":{"kind":"index","value":1},"lineweight":{"mm100":35}},)"
                  R"("insideV":)" + border + R"(,"right":)" + border +
                  R"(},"format":"percent","precision":2,"merge":false}]})");
    // The text reads back to the style, the unreadable height as its default.
    const auto back = cell_styles_from_json(*cell_styles_text(style));
    ASSERT_TRUE(back) << back.error().message;
    s.text_height = 0.18;
    EXPECT_EQ(*back, std::vector<doc::CellStyle>{s});
}

TEST(CellStylesPayload, ApplyingReplacesTheListThroughTheStylesInsert) {
    // An entry of all defaults is the built-in Data style: nothing is stored.
    EXPECT_TRUE(applied(R"({"v":1,"styles":[{}]})").cell_styles.empty());
    EXPECT_TRUE(applied(R"({"v":1,"styles":[]})").cell_styles.empty());
    EXPECT_TRUE(applied(R"([1,[[]]])").cell_styles.empty());

    doc::TableStyle s = applied(R"({"v":1,"styles":[{"name":"A","align":0,"precision":9,"textHeight":-1,)"
                                R"("marginH":-2},{"name":"   "},{"name":"Note"},{"name":"NOTE","align":12,)"
                                R"("format":{"text":null},"fill":null}]})");
    ASSERT_EQ(s.cell_styles.size(), 2u);
    EXPECT_EQ(s.cell_styles[0].align, 4);
    EXPECT_EQ(s.cell_styles[0].precision, 8);
    EXPECT_EQ(s.cell_styles[0].text_height, 0.18);
    EXPECT_EQ(s.cell_styles[0].margin_h, 0.0);
    EXPECT_EQ(s.cell_styles[1].name, "NOTE");
    EXPECT_EQ(s.cell_styles[1].format, doc::CellFormat::Text);
    EXPECT_FALSE(s.cell_styles[1].fill);

    std::string many = R"({"v":1,"styles":[)";
    for (int i = 0; i < 70; ++i) many += (i ? "," : "") + std::string(R"({"name":"S)") + std::to_string(i) + "\"}";
    s = applied(many + "]}");
    EXPECT_EQ(s.cell_styles.size(), 64u);
    EXPECT_EQ(s.cell_styles.back().name, "S63");
}

TEST(CellStylesPayload, RefusedTextsLeaveTheStylesOfTheGroups) {
    for (const char* text : {
             R"({"v":2,"styles":[]})",
             R"({"styles":[]})",
             R"({"v":1})",
             R"([1])",
             R"({"v":1,"styles":[{"align":4.0}]})",
             R"({"v":1,"styles":[{"precision":300}]})",
             R"({"v":1,"styles":[{"textColor":null}]})",
             R"({"v":1,"styles":[{"format":"currency"}]})",
             R"({"v":1,"styles":[{"name":"a","name":"b"}]})",
             R"({"v":1,"styles":[{"borders":{"top":{"lineweight":"Default"}}}]})",
         }) {
        const doc::TableStyle s = applied(text);
        ASSERT_EQ(s.cell_styles.size(), 1u) << text;
        EXPECT_EQ(s.cell_styles[0].name, "FromGroups");
    }
}

}  // namespace
}  // namespace plandrix::io::payload
