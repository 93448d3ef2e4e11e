#include <set>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/sample_drawing.hpp"

namespace plandrix::engine {
namespace {

TEST(SampleDrawing, HoldsTheBracketInItsFixedOrder) {
    const doc::Document d = build_sample_drawing();
    ASSERT_EQ(d.model.len(), 46u);
    EXPECT_TRUE(d.blocks.empty() || std::all_of(d.blocks.begin(), d.blocks.end(),
                                                [](const auto& b) { return b.second->entities.len() == 0; }));
    std::set<std::string> layers;
    std::size_t dims = 0;
    std::size_t own_text = 0;
    std::uint64_t expected_handle = doc::Document::kFirstHandle;
    for (const doc::Entity& e : d.model.iter()) {
        EXPECT_EQ(e.handle.value, expected_handle++);
        layers.insert(e.common.layer);
        if (const auto* dim = doc::get_if<doc::Dimension>(&e.kind)) {
            ++dims;
            if (!dim->text.empty()) {
                ++own_text;
                EXPECT_EQ(dim->text, "4X <>");
            }
        }
    }
    EXPECT_EQ(layers, (std::set<std::string>{"Outline", "Center", "Hidden", "Dimensions", "Hatch", "Notes", "Title"}));
    EXPECT_EQ(dims, 6u);
    EXPECT_EQ(own_text, 1u);
    ASSERT_NE(d.layer("Center"), nullptr);
    EXPECT_NE(d.linetype(d.layer("Center")->linetype), nullptr);
    EXPECT_NE(d.linetype(d.layer("Hidden")->linetype), nullptr);
    EXPECT_NE(d.layer(d.header.get_str("CLAYER", "")), nullptr);
    EXPECT_EQ(d.header.get_f64("LTSCALE", 0), 0.5);
    EXPECT_EQ(d.dim_styles.front().decimals, 2);
}

TEST(SampleDrawing, IsTheSameEveryTime) {
    const doc::Document a = build_sample_drawing();
    const doc::Document b = build_sample_drawing();
    EXPECT_EQ(a.layers, b.layers);
    EXPECT_EQ(a.linetypes, b.linetypes);
    EXPECT_EQ(a.header, b.header);
    auto ia = a.model.iter().begin();
    for (const doc::Entity& e : b.model.iter()) {
        EXPECT_EQ(e, *ia);
        ++ia;
    }
}

}  // namespace
}  // namespace plandrix::engine
