#include "engine/cmd/draworder/draworder.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine::cmd::draworder {
namespace {

using nlohmann::json;

class DrawOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.run_command_json("new", json{{"metric", true}}));
        for (int i = 0; i < 5; ++i) handles_.push_back(add(json{{"points", {{i, 0}, {i, 1}}}}, "line"));
    }
    doc::Handle add(const json& params, std::string_view command) {
        auto r = session_.run_command_json(command, params);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return last();
    }
    doc::Handle last() const {
        doc::Handle h;
        for (const doc::Entity& e : session_.current_document()->model->model.iter()) h = e.handle;
        return h;
    }
    // The lines' places as letters, in draw order: "abcde" at first.
    std::string order() const {
        std::string out;
        for (const doc::Entity& e : session_.current_document()->model->model.iter()) {
            const auto it = std::find(handles_.begin(), handles_.end(), e.handle);
            out += it == handles_.end() ? '*' : static_cast<char>('a' + (it - handles_.begin()));
        }
        return out;
    }
    json hex(std::initializer_list<int> which) const {
        json out = json::array();
        for (int i : which) out.push_back(handles_[static_cast<std::size_t>(i)].to_hex());
        return out;
    }
    std::string error_of(std::string_view name, const json& params) {
        auto r = session_.run_command_json(name, params);
        EXPECT_FALSE(r);
        return r ? std::string() : r.error().message();
    }
    Session session_;
    std::vector<doc::Handle> handles_;
};

TEST_F(DrawOrderTest, MovesKeepTheMovedObjectsInTheirOrder) {
    const struct {
        const char* command;
        json params;
        std::string order;
        std::size_t moved;
    } cases[] = {
        {"draworder", json{{"handles", {}}}, "abcde", 0},
        {"draworder", json{{"order", " FRONT "}, {"handles", {}}}, "abcde", 0},
        {"draworder.back", json::object(), "abcde", 0},
    };
    for (const auto& c : cases) {
        auto r = session_.run_command_json(c.command, c.params);
        ASSERT_TRUE(r) << c.command;
        EXPECT_EQ(order(), c.order) << c.command;
    }
    auto run = [&](std::string_view command, json params) {
        auto r = session_.run_command_json(command, params);
        EXPECT_TRUE(r) << command << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    };
    EXPECT_EQ(run("draworder", json{{"order", "front"}, {"handles", hex({1, 0, 3, 1})}})["moved"], 3);
    EXPECT_EQ(order(), "ceabd");
    run("draworder.back", json{{"handles", hex({1, 3, 0})}});
    EXPECT_EQ(order(), "abdce");
    // Above r1 (low) and r2 (high): right after r2; under: right before r1.
    EXPECT_EQ(run("draworder.above", json{{"handles", hex({0, 1})}, {"reference", hex({3, 4})}})["moved"], 2);
    EXPECT_EQ(order(), "dceab");
    run("draworder", json{{"order", "under"}, {"handles", hex({0, 1})}, {"reference", hex({2, 4})}});
    EXPECT_EQ(order(), "dabce");
}

TEST_F(DrawOrderTest, Refusals) {
    const std::string p = "invalid parameters for `draworder`: ";
    EXPECT_EQ(error_of("draworder", json{{"order", 2}}),
              p + "`order` must be \"front\", \"back\", \"above\" or \"under\", got 2");
    EXPECT_EQ(error_of("draworder", json{{"order", ""}}),
              p + "`order` must be \"front\", \"back\", \"above\" or \"under\", got \"\"");
    EXPECT_EQ(error_of("draworder", json{{"order", "above"}, {"handles", hex({0})}}),
              p + "`reference` (object handles) is required");
    EXPECT_EQ(error_of("draworder.above", json{{"handles", hex({0})}}),
              "invalid parameters for `draworder.above`: `reference` (object handles) is required");
    EXPECT_EQ(error_of("draworder.under", json{{"handles", hex({0, 1})}, {"reference", hex({1, 0})}}),
              "no reference objects");
    EXPECT_EQ(error_of("draworder.under", json{{"handles", hex({0})}, {"reference", "1F"}}),
              "`handles` must be an array of object handles, got \"1F\"");
    EXPECT_EQ(error_of("texttofront", json{{"objects", "hatches"}}),
              "invalid parameters for `texttofront`: `objects` must be \"text\", \"dimensions\", \"leaders\" or "
              "\"all\", got \"hatches\"");
    EXPECT_EQ(order(), "abcde");
}

TEST_F(DrawOrderTest, AnnotationsToFrontAndHatchesToBack) {
    const doc::Handle text = add(json{{"at", {0, 0}}, {"height", 1}, {"text", "A"}}, "text");
    const doc::Handle line = add(json{{"points", {{0, 5}, {1, 5}}}}, "line");
    (void)line;
    auto r = session_.run_command_json("hatchtoback", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"moved", 0}, {"message", "0 hatch object(s) sent to back."}}));
    r = session_.run_command_json("texttofront", json{{"objects", "leaders"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["moved"], 0);
    r = session_.run_command_json("texttofront", json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (json{{"moved", 1}, {"message", "1 object(s) brought to front."}}));
    EXPECT_EQ(last(), text);
}

TEST_F(DrawOrderTest, TypedForms) {
    session_.set_selection({handles_[0], handles_[1]});
    ASSERT_TRUE(session_.submit_line("draworder"));
    EXPECT_EQ(session_.prompt()->message, "Enter object ordering option");
    ASSERT_TRUE(session_.submit_line("sideways"));
    EXPECT_EQ(session_.history_lines.back(), "Invalid option keyword.");
    ASSERT_TRUE(session_.submit_line("F"));
    EXPECT_EQ(order(), "cdeab");
    EXPECT_TRUE(session_.current_document()->selection.empty());

    // Objects, U, then the same objects as references: the move is refused.
    session_.set_selection({handles_[2]});
    ASSERT_TRUE(session_.submit_line("draworder"));
    ASSERT_TRUE(session_.submit_line("under objects"));
    ASSERT_TRUE(session_.handle_input(Input::Handles{{handles_[2]}}));
    ASSERT_TRUE(session_.submit_line(""));
    EXPECT_EQ(session_.history_lines.back(), "no reference objects");
    EXPECT_EQ(order(), "cdeab");

    // Enter at the order prompt sends to the back.
    session_.set_selection({handles_[1]});
    ASSERT_TRUE(session_.submit_line("draworder"));
    ASSERT_TRUE(session_.submit_line(""));
    EXPECT_EQ(order(), "bcdea");

    ASSERT_TRUE(session_.submit_line("texttofront"));
    ASSERT_TRUE(session_.submit_line(""));
    EXPECT_EQ(session_.history_lines.back(), "0 object(s) brought to front.");
}

}  // namespace
}  // namespace plandrix::engine::cmd::draworder
