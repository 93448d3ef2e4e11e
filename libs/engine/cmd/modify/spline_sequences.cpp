#include "engine/cmd/modify/spline_sequences.hpp"

namespace plandrix::engine::cmd::modify {

std::vector<double> periodic_knots(std::span<const double> pattern, double period, std::int64_t base,
                                   std::int64_t first, std::int64_t end) {
    std::vector<double> out;
    const auto n = static_cast<std::int64_t>(pattern.size());
    if (end <= first || n == 0) return out;
    out.reserve(static_cast<std::size_t>(end - first));
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t d = i - base;
        std::int64_t q = d / n;
        if (d % n != 0 && d < 0) --q;  // round toward minus infinity
        const std::int64_t s = d - q * n;
        out.push_back(static_cast<double>(q) * period + pattern[static_cast<std::size_t>(s)]);
    }
    return out;
}

std::vector<double> weights_in_range(const geom::Spline& spline, std::size_t first, std::size_t end) {
    std::vector<double> out;
    for (std::size_t k = first; k < end; ++k) out.push_back(k < spline.weights.size() ? spline.weights[k] : 1.0);
    return out;
}

}  // namespace plandrix::engine::cmd::modify
