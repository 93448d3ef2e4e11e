#include <gtest/gtest.h>

#include "io/dxf_write/payloads.hpp"
#include "io/payload/plot_styles.hpp"

namespace plandrix::io::dxf_read {
namespace {

// The tables a drawing reads from the entry's text, or none when it is dropped.
std::optional<std::vector<doc::PlotStyleTable>> read_plot_styles_payload(std::string_view text) {
    doc::Document d;
    if (!payload::read_plot_styles(d, text).applied) return std::nullopt;
    return d.plot_style_tables;
}

std::string payload(const std::string& tables, int version = 1) {
    return R"({"version":)" + std::to_string(version) + R"(,"tables":[)" + tables + "]}";
}

TEST(PlotStylesPayload, ReadsWhatTheWriterWritesAndRefusesAnyFault) {
    doc::PlotStyleTable table = doc::PlotStyleTable::new_named("Pens", "", {});
    doc::PlotStyle pen = doc::PlotStyle::create("Thick");
    pen.join = doc::JoinStyle::Round;
    pen.lineweight = 50;
    table.styles.push_back(pen);
    table.normalize();
    const auto strings = io::dxf_write::plot_styles_payload({table});
    ASSERT_TRUE(strings);
    std::string joined;
    for (const std::string& s : *strings) joined += s;
    const auto back = read_plot_styles_payload(joined);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front(), table);

    const std::string style = R"({"name":"A","description":"","kind":"named","styles":[{"name":"Normal"},{"name":"S","join":)";
    EXPECT_TRUE(read_plot_styles_payload(payload(style + R"({"round":null}}]})")));
    EXPECT_FALSE(read_plot_styles_payload(payload(style + R"("Round"}]})")));
    EXPECT_FALSE(read_plot_styles_payload(payload(style + R"({"round":1}}]})")));
    EXPECT_FALSE(read_plot_styles_payload(payload("", 2)));
    EXPECT_TRUE(read_plot_styles_payload(payload("") + " \r\n"));
    const auto blank = read_plot_styles_payload(payload(R"({"name":"   ","description":"","kind":"named","styles":[]})"));
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->empty());
    std::string many;
    for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + R"({"name":"T","description":"","kind":"colorDependent","styles":[]})";
    EXPECT_FALSE(read_plot_styles_payload(payload(many)));
}

}  // namespace
}  // namespace plandrix::io::dxf_read
