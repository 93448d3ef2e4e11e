#include "doc/name.hpp"

#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace plandrix::doc {
namespace {

TEST(Name, ReadsAndComparesAsItsText) {
    const Name walls = "Walls";
    const std::string text = "Walls";
    const std::string_view view = walls;
    const std::string& str = walls;
    EXPECT_EQ(view, "Walls");
    EXPECT_EQ(str, "Walls");
    EXPECT_EQ(walls, text);
    EXPECT_EQ(walls, std::string_view("Walls"));
    EXPECT_EQ(walls, Name(text));
    EXPECT_NE(walls, "walls");  // case counts, as for a string
    EXPECT_NE(walls, Name("Wall"));
    EXPECT_TRUE(Name().empty());
    EXPECT_EQ(Name(), "");
    EXPECT_LT(Name("A"), Name("B"));
    EXPECT_LT(Name("B"), "C");

    // Maps keyed by text find a name.
    const std::map<std::string, int, std::less<>> layers{{"Walls", 1}};
    EXPECT_EQ(layers.find(walls.view())->second, 1);

    nlohmann::json j = walls;
    EXPECT_EQ(j, "Walls");
    EXPECT_EQ(j.get<Name>(), walls);
}

TEST(Name, EqualTextsMadeOnManyThreadsAreOneName) {
    constexpr int kThreads = 8;
    std::vector<std::vector<Name>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < 2000; ++i) made[t].emplace_back("Layer" + std::to_string(i % 50));
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(made[t][i], made[0][i]);
            ASSERT_EQ(made[t][i].data(), made[0][i].data());  // the very same text
            ASSERT_EQ(made[t][i], "Layer" + std::to_string(i % 50));
        }
    }
}

}  // namespace
}  // namespace plandrix::doc
