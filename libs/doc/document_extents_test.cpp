// The extents of a large space, measured in pieces on the work pool, cover
// every entity that counts, from the first group to the last.

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::doc {
namespace {

TEST(DocumentExtents, LargeSpaceCoversEveryCountedEntityOfEveryGroup) {
    Document doc;
    Layer frozen = Layer::named("Frozen");
    frozen.frozen = true;
    doc.layers.push_back(frozen);
    const auto add = [&](Common common, EntityKind kind) {
        auto h = doc.add_entity(Space::model(), std::move(common), std::move(kind));
        EXPECT_TRUE(h);
        return h.value_or(Handle{});
    };
    // Many groups' worth of short lines in a band; the corners of the box
    // come from entities far apart in the drawing order.
    for (int i = 0; i < 30000; ++i) {
        const double x = (i * 7919) % 1000;
        add(Common{}, Line{{x, 1, 0}, {x + 0.5, 2, 0}});
    }
    add(Common{}, Circle{{-50, 500, 0}, 10});
    Common on_frozen;
    on_frozen.layer = "Frozen";
    add(on_frozen, Line{{-1e6, -1e6, 0}, {1e6, 1e6, 0}});
    Common invisible;
    invisible.visible = false;
    add(invisible, Line{{5e6, 0, 0}, {6e6, 0, 0}});
    const Handle hidden = add(Common{}, Line{{0, -7e5, 0}, {0, -6e5, 0}});
    doc.hidden.insert(hidden);
    add(Common{}, Line{{3, 0, 0}, {4, 0, 0}});
    ASSERT_GT(doc.model.groups().size(), 8u);

    const Extents box = doc.extents(Space::model());
    EXPECT_EQ(box.min.x, -60.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.x, 999.5);
    EXPECT_EQ(box.max.y, 510.0);
}

}  // namespace
}  // namespace plandrix::doc
