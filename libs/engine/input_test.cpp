#include "engine/input.hpp"

#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

TEST(Input, AlternativesKeepTheirOrderAndPayload) {
    EXPECT_EQ(Input{}.value.index(), 5u);  // Enter when nothing else is said
    const Input inputs[] = {
        Input::Point{{1, 2}},
        Input::SnappedPoint{SnapResult{{3, 4}}},
        Input::Keyword{"Undo"},
        Input::Text{"hello"},
        Input::Handles{{doc::Handle{0x1A}}},
        Input::Enter{},
        Input::Cancel{},
    };
    for (std::size_t i = 0; i < std::size(inputs); ++i) EXPECT_EQ(inputs[i].value.index(), i);
    // Keyword and free text of the same spelling are different answers.
    EXPECT_NE(Input(Input::Keyword{"Undo"}), Input(Input::Text{"Undo"}));
    EXPECT_EQ(std::get<Input::SnappedPoint>(inputs[1].value).snap.point, (doc::Vec2{3, 4}));
}

}  // namespace
}  // namespace plandrix::engine
