#include "engine/transform_copies.hpp"

#include <gtest/gtest.h>

#include "doc/cow.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

TEST(TransformCopies, UniformTest) {
    EXPECT_TRUE(is_uniform_transform({1, 0, 0, 1, 5, 5}));
    EXPECT_TRUE(is_uniform_transform({2, 0, 0, 2, 0, 0}));
    EXPECT_TRUE(is_uniform_transform({2, 0, 0, 2 + 1e-13, 0, 0}));
    EXPECT_FALSE(is_uniform_transform({2, 0, 0, 3, 0, 0}));
    EXPECT_FALSE(is_uniform_transform({-1, 0, 0, -1, 0, 0}));
    EXPECT_FALSE(is_uniform_transform({0, 1, -1, 0, 0, 0}));
}

TEST(TransformCopies, OleFramesRefuseOtherTransformsAndThePreviewIsCapped) {
    Session session;
    session.new_document(false);
    doc::Document& d = doc::make_mut(session.current_document()->model);
    std::vector<doc::Handle> selection;
    selection.push_back(*d.add_entity(doc::Space::model(), {}, doc::Unknown{"ole2frame", {}}));
    for (int i = 0; i < 999; ++i)
        selection.push_back(*d.add_entity(doc::Space::model(), {}, doc::Line{{0, 0, 0}, {1, 0, 0}}));

    const geom::Affine2 move{1, 0, 0, 1, 10, 0};
    const geom::Affine2 rotate{0, 1, -1, 0, 0, 0};
    EXPECT_TRUE(check_ole_transform(session, selection, std::vector{move, geom::Affine2{2, 0, 0, 2, 0, 0}}));
    const auto refused = check_ole_transform(session, selection, std::vector{move, rotate});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
              "non-uniform scale, alignment) are not supported.");
    const std::vector<doc::Handle> lines(selection.begin() + 1, selection.end());
    EXPECT_TRUE(check_ole_transform(session, lines, std::vector{rotate}));

    const auto preview = array_preview_copies(session, selection, std::vector{move, move, move});
    EXPECT_EQ(preview.size(), 2000u);
    EXPECT_EQ(doc::get<doc::Line>(preview[1]).a.x, 10.0);
    EXPECT_TRUE(array_preview_copies(session, selection, {}).empty());
    EXPECT_TRUE(array_preview_copies(Session{}, selection, std::vector{move}).empty());
}

}  // namespace
}  // namespace plandrix::engine
