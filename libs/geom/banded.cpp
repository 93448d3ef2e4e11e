#include "geom/banded.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plandrix::geom::spline {

namespace {

bool suspicious(double v) { return std::isnan(v) || std::fabs(v) > 1e100; }

}  // namespace

std::optional<std::vector<double>> solve_banded(std::vector<std::vector<double>> a, std::vector<double> r) {
    const std::size_t n = r.size();
    if (a.size() != n) return std::nullopt;
    for (const auto& row : a)
        if (row.size() != n) return std::nullopt;
    if (n == 0) return std::vector<double>{};

    // Lower and upper bandwidths.
    std::size_t kl = 0, ku = 0;
    bool full = std::ranges::any_of(r, suspicious);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& row = a[i];
        std::size_t first = n, last = 0;
        for (std::size_t c = 0; c < n; ++c) {
            if (row[c] != 0.0) {  // NaN counts as non-zero
                if (first == n) first = c;
                last = c;
            }
        }
        if (first == n) continue;
        if (first < i) kl = std::max(kl, i - first);
        if (last > i) ku = std::max(ku, last - i);
        for (std::size_t c = first; c <= last && !full; ++c) full = suspicious(row[c]);
    }
    if (full) kl = ku = n;
    // Row exchanges let a row fill in up to ku + kl columns right of the diagonal.
    const std::size_t w = ku + kl;

    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t below = std::min(j + kl, n - 1);
        std::size_t pivot = j;
        double magnitude = -1.0;
        for (std::size_t row = j; row <= below; ++row) {
            const double m = std::fabs(a[row][j]);
            if (m >= magnitude) {  // the later row wins a tie; NaN never wins
                magnitude = m;
                pivot = row;
            }
        }
        if (magnitude < 1e-14) return std::nullopt;
        if (pivot != j) {
            std::swap(a[pivot], a[j]);
            std::swap(r[pivot], r[j]);
        }
        const std::size_t right = std::min(j + w, n - 1);
        for (std::size_t k = j + 1; k <= below; ++k) {
            const double f = a[k][j] / a[j][j];
            if (f == 0.0) continue;
            for (std::size_t c = j; c <= right; ++c) a[k][c] -= f * a[j][c];
            r[k] -= f * r[j];
        }
    }

    std::vector<double> x(n, 0.0);
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t right = std::min(i + w, n - 1);
        double s = 0.0;
        for (std::size_t l = i + 1; l <= right; ++l) s += a[i][l] * x[l];
        // An exact zero from a short range is checked against the whole row.
        if (right < n - 1 && s == 0.0) {
            for (std::size_t l = i + 1; l < n; ++l) s += a[i][l] * x[l];
        }
        x[i] = (r[i] - s) / a[i][i];
    }
    return x;
}

}  // namespace plandrix::geom::spline
