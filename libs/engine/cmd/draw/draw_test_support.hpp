#pragma once

// A fixture for driving draw commands through a session with one new
// drawing open, as the command line and the canvas drive them.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine::draw {

class DrawCommandTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }

    DocumentEntry& entry() { return *session.current_document(); }
    const doc::Document& model() { return *entry().model; }
    // The model-space entities of kind T, in drawing order.
    template <class T>
    std::vector<T> all_of() {
        std::vector<T> out;
        for (const doc::Entity& e : model().model.iter()) {
            if (const auto* k = doc::get_if<T>(&e.kind)) out.push_back(*k);
        }
        return out;
    }
    std::string prompt_line() { return session.prompt() ? session.prompt()->line_text() : std::string(); }
    void start(std::string_view name) { ASSERT_TRUE(session.start_command(name)); }
    void input(Input in) { ASSERT_TRUE(session.handle_input(std::move(in))); }
    void point(double x, double y) { input(Input::Point{{x, y}}); }
    void keyword(std::string k) { input(Input::Keyword{std::move(k)}); }
    void typed(std::string t) { input(Input::Text{std::move(t)}); }
    void enter() { input(Input::Enter{}); }
    std::string last_history() { return session.history_lines.empty() ? "" : session.history_lines.back(); }
    bool running() { return session.active.has_value(); }

    Session session;
};

}  // namespace plandrix::engine::draw
