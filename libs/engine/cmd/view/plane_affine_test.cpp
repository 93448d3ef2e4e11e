#include "engine/cmd/view/plane_affine.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

void expect_identity(const geom::Affine2& t) {
    const geom::Affine2 id = geom::Affine2::identity();
    for (auto [got, want] : {std::pair{t.a, id.a}, {t.b, id.b}, {t.c, id.c}, {t.d, id.d}, {t.e, id.e}, {t.f, id.f}})
        EXPECT_NEAR(got, want, 1e-12);
}

TEST(PlaneAffine, InverseUndoesARotationEitherWay) {
    const geom::Affine2 turn = geom::rotation_about({5, 5}, std::numbers::pi / 6);
    const std::optional<geom::Affine2> back = affine_inverse(turn);
    ASSERT_TRUE(back);
    expect_identity(affine_compose(*back, turn));
    expect_identity(affine_compose(turn, *back));
}

TEST(PlaneAffine, ComposeAppliesTheSecondArgumentFirst) {
    const geom::Affine2 shift{.a = 1, .b = 0, .c = 0, .d = 1, .e = 1, .f = 0};
    const geom::Affine2 twice{.a = 2, .b = 0, .c = 0, .d = 2, .e = 0, .f = 0};
    EXPECT_EQ(affine_compose(shift, twice).apply({1, 1}), (geom::Vec2{3, 2}));
    EXPECT_EQ(affine_compose(twice, shift).apply({1, 1}), (geom::Vec2{4, 2}));
}

TEST(PlaneAffine, NoInverseForACollapsedPlane) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const geom::Affine2 cases[] = {
        {.a = 1e-160, .b = 0, .c = 0, .d = 1e-160, .e = 0, .f = 0},  // det 1e-320
        {.a = nan, .b = 0, .c = 0, .d = 1, .e = 0, .f = 0},
        {.a = 1, .b = 2, .c = 2, .d = 4, .e = 0, .f = 0},
    };
    for (const geom::Affine2& t : cases) EXPECT_FALSE(affine_inverse(t)) << t.a << " " << t.d;
}

}  // namespace
}  // namespace plandrix::engine
