#pragma once

// Point-list checks shared by the render tests.

#include <gtest/gtest.h>

#include <vector>

#include "doc/vec.hpp"

namespace plandrix::render::testing_support {

// Same length, and each point within `tol` of its counterpart per coordinate.
inline void expect_points_near(const std::vector<doc::Vec2>& got, const std::vector<doc::Vec2>& want,
                               double tol = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    }
}

}  // namespace plandrix::render::testing_support
