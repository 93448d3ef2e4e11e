#include "geom/banded.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace plandrix::geom {
namespace {

using Matrix = std::vector<std::vector<double>>;

std::vector<double> multiply(const Matrix& a, const std::vector<double>& x) {
    std::vector<double> r(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j) r[i] += a[i][j] * x[j];
    return r;
}

Matrix tridiagonal(std::size_t n, double lower, double diag, double upper) {
    Matrix a(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        a[i][i] = diag;
        if (i > 0) a[i][i - 1] = lower;
        if (i + 1 < n) a[i][i + 1] = upper;
    }
    return a;
}

TEST(SolveBanded, SolvesKnownSystems) {
    struct Case {
        const char* what;
        Matrix a;
    };
    Matrix periodic = tridiagonal(7, 1, 4, 1);
    periodic[0][6] = 1;  // the corners of a closed curve's system
    periodic[6][0] = 1;
    Matrix pivoting = tridiagonal(6, 1, 1e-6, 2);  // every column wants a row exchange
    Matrix dense(5, std::vector<double>(5));
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t j = 0; j < 5; ++j) dense[i][j] = std::sin(double(3 * i + 7 * j + 1)) + (i == j ? 3 : 0);
    Matrix huge = tridiagonal(5, 1, 4, 1);
    huge[2][2] = 1e120;  // widens the band to the full matrix
    Matrix wide_upper(6, std::vector<double>(6, 0.0));
    for (std::size_t i = 0; i < 6; ++i) {
        wide_upper[i][i] = 2;
        if (i + 3 < 6) wide_upper[i][i + 3] = -1;
    }

    const Case cases[] = {
        {"tridiagonal", tridiagonal(8, -1, 2.5, -1)},
        {"diagonal", tridiagonal(4, 0, 3, 0)},
        {"first pivot zero", Matrix{{0, 2, 0}, {1, 1, 0}, {0, 1, 3}}},
        {"periodic corners", periodic},
        {"pivoting", pivoting},
        {"dense", dense},
        {"huge entry", huge},
        {"upper band only", wide_upper},
        {"single", Matrix{{-4}}},
    };
    for (const Case& c : cases) {
        std::vector<double> x(c.a.size());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1.0 + 0.5 * double(i) - 0.1 * double(i * i);
        const auto got = spline::solve_banded(c.a, multiply(c.a, x));
        ASSERT_TRUE(got.has_value()) << c.what;
        ASSERT_EQ(got->size(), x.size()) << c.what;
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR((*got)[i], x[i], 1e-9) << c.what << " " << i;
    }
}

TEST(SolveBanded, RefusesSingularAndMalformedSystems) {
    EXPECT_FALSE(spline::solve_banded(Matrix{{1, 0, 2}, {3, 0, 1}, {0, 0, 5}}, {1, 2, 3}).has_value());
    EXPECT_FALSE(spline::solve_banded(Matrix{{1, 2}, {2, 4}}, {1, 2}).has_value());
    EXPECT_FALSE(spline::solve_banded(Matrix{{1e-15, 0}, {0, 1}}, {1, 1}).has_value());
    // Not n rows of n entries.
    EXPECT_FALSE(spline::solve_banded(Matrix{{1, 0}, {0, 1}}, {1, 2, 3}).has_value());
    EXPECT_FALSE(spline::solve_banded(Matrix{{1, 0}, {0}}, {1, 2}).has_value());
    // A column of NaN has no pivot.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(spline::solve_banded(Matrix{{nan, 1}, {nan, 2}}, {1, 2}).has_value());
    // Nothing to solve.
    const auto empty = spline::solve_banded({}, {});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(SolveBanded, NaNRightHandSideReachesTheSolution) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto got = spline::solve_banded(tridiagonal(4, 1, 4, 1), {1, nan, 2, 3});
    ASSERT_TRUE(got.has_value());
    bool any_nan = false;
    for (const double v : *got) any_nan = any_nan || std::isnan(v);
    EXPECT_TRUE(any_nan);
}

}  // namespace
}  // namespace plandrix::geom
