#include "render/dimension_draw.hpp"

#include <gtest/gtest.h>

#include "render/dim/test_dimensions.hpp"

namespace plandrix::render {
namespace {

using testing::horizontal;

struct Scene {
    doc::Document document;
    RenderSettings settings;
    DrawContext context;
    doc::Entity entity{doc::Handle{0x40}, {}, doc::Line{}};

    // A dimension whose block "*D1" holds one line from (0, 0) to (1, 0),
    // placed at (5, 5).
    Scene() {
        doc::Block block = doc::Block::named("*D1");
        block.entities.insert(doc::Entity{doc::Handle{0x41}, {}, doc::Line{{0, 0, 0}, {1, 0, 0}}});
        document.insert_block(std::make_shared<const doc::Block>(std::move(block)));
        doc::Dimension d = horizontal(10);
        d.block = "*D1";
        d.insertion_point = {5, 5, 0};
        entity.kind = d;
        context.document = &document;
    }
    const doc::Dimension& dimension() const { return doc::get<doc::Dimension>(entity.kind); }

    DisplayList draw(std::shared_ptr<std::atomic<std::uint64_t>> counter = nullptr) {
        PrimitiveBuilder b(std::make_shared<RenderSettings>(settings), nullptr, std::move(counter));
        draw_dimension(b, context, entity, dimension(), 0.0f, nullptr, 1.0);
        return std::move(b.list);
    }
};

TEST(DrawDimension, FromItsBlockWhenThereIsOne) {
    Scene s;
    const DisplayList list = s.draw();
    ASSERT_EQ(list.primitives.size(), 1u);
    const auto pts = list.points(list.primitives[0]);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], (Vec2{5, 5}));
    EXPECT_EQ(pts[1], (Vec2{6, 5}));
    EXPECT_EQ(list.nested_count, 1u);
    EXPECT_FALSE(list.truncated);
}

TEST(DrawDimension, FromComputedGeometryWithoutItsBlockOrTooDeep) {
    Scene s;
    const std::size_t computed = [&] {
        Scene missing;
        missing.document.blocks.clear();
        return missing.draw().primitives.size();
    }();
    EXPECT_GT(computed, 4u);  // extension lines, dimension line, arrowheads, text
    s.context.depth = 15;
    EXPECT_EQ(s.draw().primitives.size(), 1u);
    s.context.depth = 16;
    EXPECT_EQ(s.draw().primitives.size(), computed);
}

TEST(DrawDimension, StopsWhenTheItemBudgetIsSpent) {
    Scene s;
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(ITEM_BUDGET - 1);
    DisplayList last = s.draw(counter);
    EXPECT_EQ(last.primitives.size(), 1u);
    EXPECT_FALSE(last.truncated);
    DisplayList over = s.draw(counter);
    EXPECT_TRUE(over.primitives.empty());
    EXPECT_TRUE(over.truncated);
}

TEST(EffectiveDimscale, StyleThenHeaderThenOne) {
    struct Case {
        std::optional<double> header;
        std::optional<double> style;  // none: no style given
        double expected;
    };
    for (const Case& c : {Case{2.0, 0.0, 2.0}, {2.0, 4.0, 4.0}, {std::nullopt, 0.0, 1.0}, {2.0, std::nullopt, 1.0},
                          {-1.0, -2.0, 1.0}}) {
        doc::Document d;
        if (c.header) d.header.set("DIMSCALE", doc::HeaderValue::Real{*c.header});
        doc::DimStyle style;
        if (c.style) style.scale = *c.style;
        EXPECT_DOUBLE_EQ(effective_dimscale(d, c.style ? &style : nullptr), c.expected);
    }
    // Without a style the Standard style's own scale (1) wins.
    doc::Document d;
    d.header.set("DIMSCALE", doc::HeaderValue::Text{" 3 "});
    doc::DimStyle zero;
    zero.scale = 0.0;
    EXPECT_DOUBLE_EQ(effective_dimscale(d, &zero), 3.0);
}

}  // namespace
}  // namespace plandrix::render
