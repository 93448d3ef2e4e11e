#pragma once

// A modify test that drives typed commands input by input and reads what
// they wrote to the command history.

#include <cstddef>
#include <string>
#include <utility>

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {

class TypedModifyTest : public ModifyTest {
protected:
    const std::string& last_line() { return session.history_lines.back(); }
    void input(Input in) { ASSERT_TRUE(session.handle_input(std::move(in))); }
    void point(double x, double y) { input(Input::Point{{x, y}}); }
    void keyword(std::string k) { input(Input::Keyword{std::move(k)}); }
    void text(std::string t) { input(Input::Text{std::move(t)}); }
    void enter() { input(Input::Enter{}); }
    // The number of objects in model space.
    std::size_t count() {
        std::size_t n = 0;
        for ([[maybe_unused]] const doc::Entity& e : model().model.iter()) ++n;
        return n;
    }
};

}  // namespace plandrix::engine::cmd::modify
