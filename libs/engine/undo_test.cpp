#include "engine/undo.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plandrix::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

UndoStep step(std::string label) { return UndoStep{std::move(label), {}, nullptr}; }

// Pushes steps labelled "s0", "s1", … continuing from the current count.
void push_n(UndoStack& stack, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) stack.push(step("s" + std::to_string(stack.steps.size())));
}

std::vector<std::string> labels(const UndoStack& stack) {
    std::vector<std::string> out;
    for (const UndoStep& s : stack.steps) out.push_back(s.label);
    return out;
}

TEST(UndoStack, NewStackIsEmptyWithControlAllAndSwitchesOn) {
    const UndoStack stack;
    EXPECT_THAT(stack.steps, IsEmpty());
    EXPECT_THAT(stack.redo, IsEmpty());
    EXPECT_THAT(stack.marks, IsEmpty());
    EXPECT_FALSE(stack.group.has_value());
    EXPECT_EQ(stack.control, UndoControl::All);
    EXPECT_TRUE(stack.auto_undo);
    EXPECT_TRUE(stack.combine);
    EXPECT_TRUE(stack.layer);
}

TEST(UndoStack, CapKeepsNewestStepsAndLowersMarksAndGroup) {
    UndoStack stack;
    push_n(stack, 10);
    stack.add_mark();  // at 10
    push_n(stack, 2);
    stack.group = 0;  // a group open since the very start
    push_n(stack, UndoStack::kMaxSteps - 12);
    ASSERT_EQ(stack.steps.size(), UndoStack::kMaxSteps);
    EXPECT_THAT(stack.marks, ElementsAre(10u));

    stack.push(step("newest"));
    EXPECT_EQ(stack.steps.size(), UndoStack::kMaxSteps);
    EXPECT_EQ(stack.steps.front().label, "s1");
    EXPECT_EQ(stack.steps.back().label, "newest");
    EXPECT_THAT(stack.marks, ElementsAre(9u));
    EXPECT_EQ(stack.group, 0u);  // not below 0
}

TEST(UndoStack, PushEmptiesRedoAndDropsMarksBeyondTheEnd) {
    UndoStack stack;
    push_n(stack, 5);
    stack.add_mark();  // at 5
    // Two undos: steps move to the redo list.
    for (int i = 0; i < 2; ++i) {
        stack.redo.push_back(std::move(stack.steps.back()));
        stack.steps.pop_back();
    }
    stack.group = 4;
    stack.push(step("new"));
    EXPECT_THAT(stack.redo, IsEmpty());
    EXPECT_THAT(stack.marks, IsEmpty());
    EXPECT_EQ(stack.group, 3u);
    EXPECT_THAT(labels(stack), ElementsAre("s0", "s1", "s2", "new"));
}

TEST(UndoStack, PushUnderControlOneKeepsOnlyTheLastStep) {
    UndoStack stack;
    stack.set_control(UndoControl::One);
    stack.redo.push_back(step("r"));
    push_n(stack, 3);
    stack.push(step("last"));
    EXPECT_THAT(labels(stack), ElementsAre("last"));
    EXPECT_THAT(stack.redo, IsEmpty());
}

TEST(UndoStack, PushUnderControlNoneRecordsNothing) {
    UndoStack stack;
    push_n(stack, 3);
    stack.control = UndoControl::None;  // as if set without the clean-up
    stack.redo.push_back(step("r"));
    stack.push(step("x"));
    EXPECT_THAT(stack.steps, IsEmpty());
    EXPECT_THAT(stack.redo, IsEmpty());
}

TEST(UndoStack, SetControlNoneOrOneDropsGroupMarksRedoAndOldSteps) {
    struct Case {
        UndoControl control;
        std::vector<std::string> kept;
    };
    for (const Case& c : {Case{UndoControl::None, {}}, Case{UndoControl::One, {"s3"}}}) {
        UndoStack stack;
        push_n(stack, 4);
        stack.add_mark();
        stack.group = 2;
        stack.redo.push_back(step("r"));
        stack.set_control(c.control);
        EXPECT_EQ(stack.control, c.control);
        EXPECT_EQ(labels(stack), c.kept);
        EXPECT_THAT(stack.marks, IsEmpty());
        EXPECT_THAT(stack.redo, IsEmpty());
        EXPECT_FALSE(stack.group.has_value());
    }
}

TEST(UndoStack, SetControlAllKeepsEverything) {
    UndoStack stack;
    push_n(stack, 3);
    stack.add_mark();
    stack.group = 1;
    stack.redo.push_back(step("r"));
    stack.set_control(UndoControl::All);
    EXPECT_EQ(stack.steps.size(), 3u);
    EXPECT_THAT(stack.marks, ElementsAre(3u));
    EXPECT_EQ(stack.group, 1u);
    EXPECT_EQ(stack.redo.size(), 1u);
}

TEST(UndoStack, EndGroupMergesTheStepsSinceItsStart) {
    UndoStack stack;
    push_n(stack, 3);
    stack.group = 3;
    stack.add_mark();  // at 3, kept
    push_n(stack, 2);
    stack.add_mark();  // at 5, dropped by the merge
    push_n(stack, 2);
    ASSERT_EQ(stack.steps.size(), 7u);

    EXPECT_EQ(stack.end_group(), 3u);
    EXPECT_THAT(labels(stack), ElementsAre("s0", "s1", "s2", "Group"));
    EXPECT_FALSE(stack.group.has_value());
    EXPECT_THAT(stack.marks, ElementsAre(3u));
}

TEST(UndoStack, EndGroupKeepsTheDrawingFromBeforeTheGroup) {
    UndoStack stack;
    auto before_group = doc::make_shared_record<doc::Document>();
    stack.group = 0;
    stack.push(UndoStep{"Line", {doc::Handle{7}}, before_group});
    stack.push(UndoStep{"Circle", {}, doc::make_shared_record<doc::Document>()});
    stack.end_group();
    ASSERT_EQ(stack.steps.size(), 1u);
    EXPECT_EQ(stack.steps[0].model, before_group);
    EXPECT_THAT(stack.steps[0].selection, ElementsAre(doc::Handle{7}));
}

TEST(UndoStack, EndGroupWithNothingRecordedChangesNoStep) {
    UndoStack stack;
    push_n(stack, 2);
    stack.group = 2;
    EXPECT_EQ(stack.end_group(), 2u);
    EXPECT_THAT(labels(stack), ElementsAre("s0", "s1"));
    EXPECT_FALSE(stack.group.has_value());
}

TEST(UndoStack, EndGroupWithoutOpenGroupAnswersNone) {
    UndoStack stack;
    push_n(stack, 2);
    stack.add_mark();
    EXPECT_FALSE(stack.end_group().has_value());
    EXPECT_THAT(labels(stack), ElementsAre("s0", "s1"));
    EXPECT_THAT(stack.marks, ElementsAre(2u));
}

TEST(UndoStack, MarksAreCappedAndStaleOnesDropped) {
    UndoStack stack;
    for (std::size_t i = 0; i < UndoStack::kMaxMarks; ++i) {
        stack.push(step("s"));
        EXPECT_EQ(stack.add_mark(), i + 1);
    }
    EXPECT_EQ(stack.marks.front(), 1u);
    stack.push(step("s"));
    EXPECT_EQ(stack.add_mark(), UndoStack::kMaxMarks);  // the 1001st removes the oldest
    EXPECT_EQ(stack.marks.front(), 2u);
    EXPECT_EQ(stack.marks.back(), UndoStack::kMaxMarks + 1);

    // A mark beyond the current count (left by undos) goes before a new one.
    UndoStack small;
    push_n(small, 4);
    small.add_mark();
    small.steps.pop_back();
    small.steps.pop_back();
    EXPECT_EQ(small.add_mark(), 1u);
    EXPECT_THAT(small.marks, ElementsAre(2u));
}

TEST(UndoStack, DroppedStepsReleaseTheirDrawing) {
    UndoStack stack;
    auto model = doc::make_shared_record<doc::Document>();
    stack.push(UndoStep{"Line", {}, model});
    EXPECT_EQ(model.use_count(), 2);
    stack.set_control(UndoControl::None);
    EXPECT_EQ(model.use_count(), 1);
}

}  // namespace
}  // namespace plandrix::engine
