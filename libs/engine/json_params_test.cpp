#include "engine/json_params.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;
using doc::Handle;
using doc::Vec2;

std::string error_text(const CommandError& e) { return e.message(); }

TEST(JsonParams, PlainReadersFallBackToTheDefault) {
    const json p = {{"n", 2.5}, {"i", 3}, {"flag", true}, {"t", "true"}, {"s", "abc"}, {"nul", nullptr}};
    EXPECT_EQ(f64_param(p, "n", 9.0), 2.5);
    EXPECT_EQ(f64_param(p, "i", 9.0), 3.0);
    EXPECT_EQ(f64_param(p, "s", 9.0), 9.0);
    EXPECT_EQ(f64_param(p, "nul", 9.0), 9.0);
    EXPECT_EQ(f64_param(p, "missing", 9.0), 9.0);
    EXPECT_EQ(f64_param(json{{"inf", std::numeric_limits<double>::infinity()}}, "inf", 9.0), 9.0);

    EXPECT_TRUE(bool_param(p, "flag", false));
    EXPECT_FALSE(bool_param(p, "t", false));  // texts are not flags
    EXPECT_FALSE(bool_param(p, "i", false));  // nor numbers

    EXPECT_EQ(str_param(p, "s"), "abc");
    EXPECT_EQ(str_param(p, "n"), std::nullopt);
    // Keys are exact and parameters that are no object have none.
    EXPECT_EQ(str_param(p, "S"), std::nullopt);
    EXPECT_EQ(str_param(json::array({"s"}), "s"), std::nullopt);
    EXPECT_EQ(f64_param(json(5), "n", 1.0), 1.0);
}

TEST(JsonParams, PositiveNumbers) {
    struct Case {
        json params;
        bool zero_allowed;
        std::optional<double> value;  // when it succeeds
        const char* error;            // when it fails
    };
    const Case cases[] = {
        {{{"radius", 2.5}}, false, 2.5, nullptr},
        {{{"radius", 7}}, false, 7.0, nullptr},
        {json::object(), false, std::nullopt, nullptr},
        {{{"radius", nullptr}}, false, std::nullopt, nullptr},
        {{{"radius", 0}}, true, 0.0, nullptr},
        {{{"radius", -0.0}}, true, -0.0, nullptr},
        {{{"radius", 0}}, false, std::nullopt, "invalid parameters for `circle`: `radius` must be positive"},
        {{{"radius", -1}}, false, std::nullopt, "invalid parameters for `circle`: `radius` must be positive"},
        {{{"radius", "5"}}, false, std::nullopt, "invalid parameters for `circle`: `radius` must be positive"},
        {{{"radius", true}}, false, std::nullopt, "invalid parameters for `circle`: `radius` must be positive"},
        {{{"radius", -1}}, true, std::nullopt, "invalid parameters for `circle`: `radius` must be zero or positive"},
        {{{"radius", json::array({1})}}, true, std::nullopt,
         "invalid parameters for `circle`: `radius` must be zero or positive"},
    };
    for (const Case& c : cases) {
        const auto r = positive_f64_param("circle", c.params, "radius", c.zero_allowed);
        if (c.error != nullptr) {
            ASSERT_FALSE(r) << c.params.dump();
            EXPECT_EQ(error_text(r.error()), c.error);
        } else {
            ASSERT_TRUE(r) << c.params.dump();
            EXPECT_EQ(*r, c.value) << c.params.dump();
        }
    }
}

TEST(JsonParams, RequiredNumber) {
    EXPECT_EQ(required_f64_param("offset", json{{"distance", 4}}, "distance"), 4.0);
    for (const json& p : {json::object(), json{{"distance", nullptr}}, json{{"distance", "4"}}, json(4)}) {
        const auto r = required_f64_param("offset", p, "distance");
        ASSERT_FALSE(r) << p.dump();
        EXPECT_EQ(error_text(r.error()), "invalid parameters for `offset`: `distance` (number) is required");
    }
}

TEST(JsonParams, PointForms) {
    struct Case {
        json value;
        std::optional<Vec2> point;
    };
    const Case cases[] = {
        {json::array({1, 2}), Vec2{1, 2}},
        {json::array({1, 2, 3}), Vec2{1, 2}},
        {json::array({1.5, -2, "z"}), Vec2{1.5, -2}},
        {json{{"x", 1}, {"y", 2}, {"z", 9}}, Vec2{1, 2}},
        {json("1,2"), Vec2{1, 2}},
        {json(" 1,2,3 "), Vec2{1, 2}},
        {json("@1,2"), Vec2{1, 2}},
        {json("#1,2"), Vec2{1, 2}},
        {json("1'6,2"), Vec2{18, 2}},
        // Polar text: angles in plain degrees from east, whatever the
        // drawing says.
        {json("2<90"), Vec2{std::cos(M_PI / 2) * 2, 2}},
        {json::array({1}), std::nullopt},
        {json::array({"1", 2}), std::nullopt},
        {json::array({1, nullptr}), std::nullopt},
        {json{{"x", 1}}, std::nullopt},
        {json{{"x", "1"}, {"y", 2}}, std::nullopt},
        {json("abc"), std::nullopt},
        {json(""), std::nullopt},
        {json(nullptr), std::nullopt},
        {json(true), std::nullopt},
        {json(5), std::nullopt},
        {json::array({std::numeric_limits<double>::infinity(), 0}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = parse_point_value(c.value);
        ASSERT_EQ(p.has_value(), c.point.has_value()) << c.value.dump();
        if (p) {
            EXPECT_NEAR(p->x, c.point->x, 1e-12) << c.value.dump();
            EXPECT_NEAR(p->y, c.point->y, 1e-12) << c.value.dump();
        }
    }
}

TEST(JsonParams, PointParameters) {
    const json p = {{"at", {3, 4}}, {"bad", {3}}, {"pts", {{0, 0}, "1,1", {{"x", 2}, {"y", 2}}}},
                    {"mixed", {{0, 0}, "x"}}, {"none", json::array()}};
    EXPECT_EQ(point_param(p, "at"), (Vec2{3, 4}));
    EXPECT_EQ(point_param(p, "missing"), std::nullopt);
    EXPECT_EQ(required_point_param("move", p, "at"), (Vec2{3, 4}));
    for (const char* key : {"bad", "missing"}) {
        const auto r = required_point_param("move", p, key);
        ASSERT_FALSE(r);
        EXPECT_EQ(error_text(r.error()), fmt::format("invalid parameters for `move`: `{}` ([x, y]) is required", key));
    }
    EXPECT_EQ(points_param_by_key(p, "pts"), (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(points_param_by_key(p, "none"), std::vector<Vec2>{});
    EXPECT_EQ(points_param_by_key(p, "mixed"), std::nullopt);
    EXPECT_EQ(points_param_by_key(p, "at"), std::nullopt);  // numbers are no points
    EXPECT_EQ(points_param_by_key(p, "missing"), std::nullopt);
}

class HandlesParamTest : public ::testing::Test {
protected:
    Session session;
};

TEST_F(HandlesParamTest, AcceptedForms) {
    session.new_document(false);
    session.set_selection({Handle{7}, Handle{5}});
    const std::uint64_t big = 0xFFFFFFFFFFFFFFFFull;
    struct Case {
        json params;
        std::vector<Handle> handles;
    };
    const Case cases[] = {
        {json::parse(R"({"handles": ["1a2", " 1A2 ", 418]})"), {Handle{418}, Handle{418}, Handle{418}}},
        {json{{"handles", {"01A2", 0}}}, {Handle{418}, Handle{0}}},
        {json{{"handles", {std::to_string(0)}}}, {Handle{0}}},
        {json{{"handles", {big}}}, {Handle{big}}},
        {json{{"handles", {"FFFFFFFFFFFFFFFF"}}}, {Handle{big}}},
        // An empty list is a list: no fall-back to the selection.
        {json{{"handles", json::array()}, {"handle", "1A2"}}, {}},
        {json{{"handles", nullptr}, {"handle", "1A2"}}, {Handle{0x1A2}}},
        {json{{"handle", "0"}}, {Handle{0}}},
        {json{{"handle", 16}}, {Handle{16}}},
        {json{{"handle", nullptr}}, {Handle{7}, Handle{5}}},
        {json::object(), {Handle{7}, Handle{5}}},
        {json("1A2"), {Handle{7}, Handle{5}}},
    };
    for (const Case& c : cases) {
        const auto r = handles_param(session, c.params);
        ASSERT_TRUE(r) << c.params.dump() << ": " << r.error().message();
        EXPECT_EQ(*r, c.handles) << c.params.dump();
    }
}

TEST_F(HandlesParamTest, RefusedForms) {
    struct Case {
        json params;
        const char* error;
    };
    const Case cases[] = {
        {json{{"handles", {"1A2", "zz"}}},
         R"(`handles`: "zz" is not an object handle (a hex string such as "1A2"))"},
        {json{{"handles", {-1}}}, R"(`handles`: -1 is not an object handle (a hex string such as "1A2"))"},
        {json{{"handles", {1.5}}}, R"(`handles`: 1.5 is not an object handle (a hex string such as "1A2"))"},
        {json{{"handles", {"0x1A"}}}, R"(`handles`: "0x1A" is not an object handle (a hex string such as "1A2"))"},
        {json{{"handles", {"10000000000000000"}}},
         R"(`handles`: "10000000000000000" is not an object handle (a hex string such as "1A2"))"},
        {json{{"handles", {{1, 2}}}}, R"(`handles`: [1,2] is not an object handle (a hex string such as "1A2"))"},
        {json{{"handles", "1A2"}}, R"(`handles` must be an array of object handles, got "1A2")"},
        {json{{"handles", 418}}, R"(`handles` must be an array of object handles, got 418)"},
        {json{{"handle", -1}}, R"(`handle`: -1 is not an object handle (a hex string such as "1A2"))"},
        {json{{"handle", 1.5}}, R"(`handle`: 1.5 is not an object handle (a hex string such as "1A2"))"},
        {json{{"handle", "G1"}}, R"(`handle`: "G1" is not an object handle (a hex string such as "1A2"))"},
        {json{{"handle", {"1A2"}}}, R"(`handle`: ["1A2"] is not an object handle (a hex string such as "1A2"))"},
    };
    for (const Case& c : cases) {
        const auto r = handles_param(session, c.params);
        ASSERT_FALSE(r) << c.params.dump();
        // Shown without the "invalid parameters for" prefix.
        EXPECT_EQ(r.error(), CommandError::plain(c.error));
    }
}

TEST_F(HandlesParamTest, NoDocumentGivesNoSelection) {
    EXPECT_EQ(handles_param(session, json::object()), std::vector<Handle>{});
}

TEST(JsonParams, DedupPoints) {
    const std::vector<Vec2> in = {{0, 0}, {0, 0}, {1, 0}, {1, 0.0000000000001}, {0, 0}};
    EXPECT_EQ(dedup_points(in), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(dedup_points({}), std::vector<Vec2>{});
    // Within 1e-12 of the last kept point, not of the previous input: a slow
    // drift is kept once it has moved far enough.
    const std::vector<Vec2> drift = {{0, 0}, {0.8e-12, 0}, {1.6e-12, 0}};
    EXPECT_EQ(dedup_points(drift), (std::vector<Vec2>{{0, 0}, {1.6e-12, 0}}));
}

TEST(JsonParams, WholeNumbers) {
    struct Case {
        std::optional<std::int64_t> already;
        json value;
        std::optional<std::int64_t> result;
    };
    const Case cases[] = {
        {std::nullopt, json(3.0), 3},
        {std::nullopt, json(-3), -3},
        {std::nullopt, json(3.5), std::nullopt},
        {std::nullopt, json(1e15), std::nullopt},
        {std::nullopt, json(-1e15), std::nullopt},
        {std::nullopt, json(999999999999999.0), 999999999999999},
        {std::nullopt, json("12"), 12},
        {std::nullopt, json("1'"), 12},
        {std::nullopt, json("1.5"), std::nullopt},
        {std::nullopt, json(true), std::nullopt},
        {std::nullopt, json(nullptr), std::nullopt},
        {7, json("anything"), 7},
    };
    for (const Case& c : cases) EXPECT_EQ(json_number_param(c.already, c.value), c.result) << c.value.dump();
}

TEST(JsonParams, UnsignedIntegers) {
    struct Case {
        json value;
        std::optional<std::uint64_t> result;
    };
    const Case cases[] = {
        {json("+42"), 42},
        {json(" 7 "), 7},
        {json("18446744073709551615"), 18446744073709551615ull},
        {json("18446744073709551616"), std::nullopt},
        {json("-1"), std::nullopt},
        {json("+"), std::nullopt},
        {json("-"), std::nullopt},
        {json(""), std::nullopt},
        {json("4 2"), std::nullopt},
        {json("++4"), std::nullopt},
        {json(42), 42},
        {json::parse("42"), 42},
        {json(-1), std::nullopt},
        {json(4.5), std::nullopt},
        {json(4.0), std::nullopt},
        {json(true), std::nullopt},
        {json::array({1}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(json_integer_param(c.value), c.result) << c.value.dump();
}

TEST(JsonParams, SkippedObjectsReport) {
    struct Case {
        std::size_t locked, outside, changed;
        json result;
    };
    const Case cases[] = {
        {2, 0, 0, {{"changed", 0}, {"locked", 2}, {"message", "2 objects were on a locked layer. Nothing was changed."}}},
        {0, 0, 5, {{"changed", 5}, {"locked", 0}}},
        {0, 0, 0, {{"changed", 0}, {"locked", 0}}},
        {1, 1, 3,
         {{"changed", 3},
          {"locked", 2},
          {"message", "1 object was on a locked layer. 1 object was not in the working set."}}},
        {0, 4, 0,
         {{"changed", 0}, {"locked", 4}, {"message", "4 objects were not in the working set. Nothing was changed."}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report_skipped_objects(c.locked, c.outside, c.changed), c.result) << c.result.dump();
    }
}

}  // namespace
}  // namespace plandrix::engine
