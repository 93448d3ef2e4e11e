#include "engine/cmd/inquiry/self_check.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plandrix::engine::inquiry {
namespace {

TEST(SelfCheck, BoundsSlackAndNonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value, bound;
        bool recorded;
    } cases[] = {
        {10.000000001, 10, false}, {10.0001, 10, true}, {10, 10, false}, {-4.9, -5, true},
        {std::nan(""), 1, false},  {inf, 1, false},     {5, inf, false},
    };
    for (const auto& c : cases) {
        SelfCheck s;
        s.check_bound(doc::Handle{0x2A}, "Circle", "area", c.value, c.bound, "more than the box");
        EXPECT_EQ(s.implausible.size(), c.recorded ? 1u : 0u) << c.value << " " << c.bound;
    }
    SelfCheck s;
    s.check_bound(doc::Handle{0x2A}, "Circle", "area", 12.5, 10, "more than the box");
    EXPECT_EQ(s.implausible[0].dump(),
              R"({"bound":10.0,"field":"area","handle":"2A","reason":"more than the box","type":"Circle","value":12.5})");
}

TEST(SelfCheck, SkipsCapsAndTheObject) {
    SelfCheck s;
    EXPECT_EQ(s.to_json().dump(),
              R"({"analyzed":0,"caps":{},"found":0,"implausible":[],"schema":1,"skipped":{}})");
    for (int i = 0; i < 3; ++i) s.skip("Arc", "open", 1);
    s.skip("Polyline", "open", 1);
    s.skip("Polyline", "fewer than two vertices", 1);
    s.skip("Polyline", "open", std::numeric_limits<std::uint64_t>::max());
    s.set_cap("limit", 200);
    s.set_cap("limit", 200);
    s.set_cap("limit", 100);
    EXPECT_EQ(s.skipped_json().dump(),
              R"({"Arc":{"count":3,"reason":"open"},"Polyline":{"count":18446744073709551615,)"
              R"("reason":"fewer than two vertices; open"}})");
    EXPECT_EQ(s.to_json()["caps"].dump(), R"({"limit":100})");
}

}  // namespace
}  // namespace plandrix::engine::inquiry
