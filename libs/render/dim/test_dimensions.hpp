#pragma once

// Dimensions and checks shared by the dimension tests.

#include <gtest/gtest.h>

#include "doc/entity.hpp"
#include "doc/vec.hpp"

namespace plandrix::render::testing {

// A horizontal linear dimension from (0, 0) to (length, 0) with its line at
// y = 1 and its text in the middle of that line.
inline doc::Dimension horizontal(double length) {
    doc::Dimension d;
    d.kind.value = doc::DimKind::Linear{0.0};
    d.p13 = {0, 0, 0};
    d.p14 = {length, 0, 0};
    d.defpt = {length, 1, 0};
    d.text_mid = {length / 2, 1, 0};
    return d;
}

inline void expect_near(doc::Vec2 a, doc::Vec2 b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace plandrix::render::testing
