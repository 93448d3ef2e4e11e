#include "engine/fault_guard.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using ::testing::ElementsAre;

// Counts its calls and throws from the operations named in `faulty`.
class Probe : public InteractiveCommand {
public:
    explicit Probe(std::string faulty) : faulty_(std::move(faulty)) {}
    std::string_view name() const override { return "PROBE"; }
    Prompt prompt(const Session&) const override {
        ++calls;
        fail_if("prompt");
        Prompt p("Specify next point", PromptAccept{.point = true, .enter = true});
        p.base = doc::Vec2{1, 1};
        p.keywords = {"Undo"};
        p.default_value = "Undo";
        return p;
    }
    StepResult step(Session&, const Input&) override {
        ++calls;
        fail_if("step");
        return StepOutcome::Continue;
    }
    StepResult start(Session&) override {
        fail_if("start");
        return StepOutcome::Done;
    }
    void cancel(Session&) override {
        ++calls;
        fail_if("cancel");
    }
    std::vector<doc::EntityKind> preview(const Session&, doc::Vec2) const override {
        ++calls;
        fail_if("preview");
        return {doc::Line{}};
    }
    std::optional<View> view_override(const Session&) const override {
        ++calls;
        fail_if("view");
        return View{};
    }
    const TextEditorState* text_editor() const override {
        ++calls;
        fail_if("editor");
        return nullptr;
    }

    mutable int calls = 0;

private:
    void fail_if(std::string_view op) const {
        if (faulty_ == op) throw std::runtime_error(std::string(op) + " broke");
    }
    std::string faulty_;
};

struct Guarded {
    explicit Guarded(std::string faulty) {
        auto p = std::make_unique<Probe>(std::move(faulty));
        probe = p.get();
        guard = std::make_unique<FaultGuard>(std::move(p));
    }
    Probe* probe;
    std::unique_ptr<FaultGuard> guard;
};

TEST(FaultGuard, PayloadTextOfCaughtFaults) {
    auto text_of = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return fault_payload_text(std::current_exception());
        }
    };
    EXPECT_EQ(text_of(std::out_of_range("index 9 out of range")), "index 9 out of range");
    EXPECT_EQ(text_of(std::string("owned text")), "owned text");
    EXPECT_EQ(text_of("borrowed text"), "borrowed text");
    EXPECT_EQ(text_of(42), "panic");
    EXPECT_EQ(fault_payload_text(nullptr), "panic");
}

TEST(FaultGuard, DisplayFaultsSetTheFaultTextAndSilenceTheCommand) {
    struct Case {
        const char* op;
        const char* fault;
    };
    const Case cases[] = {{"preview", "panic in preview"}, {"view", "panic in preview"}, {"editor", "panic in prompt"},
                          {"prompt", "panic in prompt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Session session;
        Guarded g(c.op);
        (void)g.guard->preview(session, {0, 0});
        (void)g.guard->view_override(session);
        (void)g.guard->text_editor();
        (void)g.guard->prompt(session);
        ASSERT_TRUE(g.guard->fault());
        EXPECT_EQ(*g.guard->fault(), c.fault);

        const int calls = g.probe->calls;
        EXPECT_EQ(g.guard->prompt(session), fault_prompt());
        EXPECT_TRUE(g.guard->preview(session, {0, 0}).empty());
        EXPECT_FALSE(g.guard->view_override(session));
        EXPECT_FALSE(g.guard->cursor_feedback(session, {0, 0}));
        g.guard->cancel(session);
        auto r = g.guard->step(session, Input::Keyword{"Undo"});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), CommandError::internal("probe", c.fault));
        EXPECT_EQ(g.probe->calls, calls);
        EXPECT_TRUE(session.history_lines.empty());
    }
}

TEST(FaultGuard, StartStepAndCancelFaultsReportAtOnce) {
    Session session;
    Guarded start("start");
    EXPECT_EQ(start.guard->start(session).error(), CommandError::internal("probe", "start broke"));
    EXPECT_FALSE(start.guard->fault());

    Guarded step("step");
    EXPECT_EQ(step.guard->step(session, Input::Enter{}).error(), CommandError::internal("probe", "step broke"));
    EXPECT_FALSE(step.guard->fault());

    Guarded cancel("cancel");
    cancel.guard->cancel(session);
    EXPECT_FALSE(cancel.guard->fault());
    EXPECT_THAT(session.history_lines,
                ElementsAre("internal error in `probe` (the drawing was kept as it was): cancel broke"));

    Guarded sound("");
    EXPECT_EQ(sound.guard->start(session), StepOutcome::Done);
    EXPECT_EQ(sound.guard->name(), "PROBE");
}

TEST(FaultGuard, FaultPromptAsksForEnterAsFreeText) {
    const Prompt p = fault_prompt();
    EXPECT_EQ(p.line_text(), "Internal error; press Enter to end the command:");
    EXPECT_TRUE(p.accept.text);
    EXPECT_FALSE(p.base);
}

TEST(FaultGuard, PendingPointModifiersChangeThePrompt) {
    using M = PointModifier;
    const doc::Vec2 p{3, 4};
    struct Case {
        const char* what;
        std::vector<PointModifier> stack;
        std::string message;
        std::optional<doc::Vec2> base;
    };
    const Case cases[] = {
        {"from", {M{M::From{}}}, "Base point", std::nullopt},
        {"from with its base", {M{M::From{p}}}, "<Offset>", p},
        {"mid", {M{M::MidBetween{}}}, "First point of mid", std::nullopt},
        {"mid second", {M{M::MidBetween{p}}}, "Second point of mid", p},
        {"filter", {M{M::Filter{true, true, false, std::nullopt}}}, ".XY of", doc::Vec2{1, 1}},
        {"filter second", {M{M::Filter{true, true, false, p}}}, "(need Z)", doc::Vec2{1, 1}},
        {"endpoint", {M{M::SnapOverride{1}}}, "Endpoint of", doc::Vec2{1, 1}},
        {"parallel", {M{M::SnapOverride{1u << 13}}}, "Parallel of", doc::Vec2{1, 1}},
        {"two snaps", {M{M::SnapOverride{3}}}, "None of", doc::Vec2{1, 1}},
        {"unknown snap bit", {M{M::SnapOverride{1u << 14}}}, "None of", doc::Vec2{1, 1}},
        {"temporary tracking", {M{M::TempTrack{}}}, "Specify temporary OTRACK point", std::nullopt},
        {"tracking", {M{M::Tracking{}}}, "First tracking point", std::nullopt},
        {"tracking on", {M{M::Tracking{p}}}, "Next point (Press ENTER to end tracking)", p},
        {"top entry wins", {M{M::From{}}, M{M::MidBetween{}}}, "First point of mid", std::nullopt},
        {"angle override is not shown", {M{M::From{}}, M{M::AngleOverride{{0, 0}, {1, 0}}}}, "Base point",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session;
        session.point_modifiers = c.stack;
        Guarded g("");
        const Prompt shown = g.guard->prompt(session);
        EXPECT_EQ(shown.message, c.message);
        EXPECT_EQ(shown.base, c.base);
        EXPECT_TRUE(shown.keywords.empty());
        EXPECT_FALSE(shown.default_value);
        EXPECT_TRUE(shown.accept.point);
    }
}

TEST(FaultGuard, ModifiersThatShowNothingLeaveThePromptAlone) {
    Session session;
    Guarded g("");
    const Prompt own = g.guard->prompt(session);
    EXPECT_EQ(own.line_text(), "Specify next point or [Undo] <Undo>:");
    for (const PointModifier& m : {PointModifier{PointModifier::SnapOverride{0}},
                                   PointModifier{PointModifier::AngleOverride{{0, 0}, {0, 1}}}}) {
        session.point_modifiers = {m};
        EXPECT_EQ(g.guard->prompt(session), own);
    }
}

TEST(FaultGuard, SnapOverrideKeepsTheCommandsInputKind) {
    PromptAccept select;
    select.select = true;
    Prompt p("Select objects", select);
    const Prompt shown = prompt_with_modifiers(p, {PointModifier{PointModifier::SnapOverride{2}}});
    EXPECT_EQ(shown.message, "Midpoint of");
    EXPECT_EQ(shown.accept, select);
}

}  // namespace
}  // namespace plandrix::engine
