#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using ::testing::ElementsAre;

class TypedInputTest : public ::testing::Test {
protected:
    void SetUp() override { session.new_document(false); }
    const doc::Document& model() { return *session.current_document()->model; }
    template <class T>
    std::vector<T> all_of() {
        std::vector<T> out;
        for (const doc::Entity& e : model().model.iter()) {
            if (const auto* k = std::get_if<T>(&e.kind)) out.push_back(*k);
        }
        return out;
    }
    std::vector<std::string> history_since(std::size_t n) {
        return {session.history_lines.begin() + static_cast<std::ptrdiff_t>(n), session.history_lines.end()};
    }
    Session session;
};

TEST_F(TypedInputTest, Explore) {
    const std::string script =
        "line 0,0 @10<0 @0,10 u 10,5 c\n"
        "circle 20,0 5\n"
        "pline 30,0 @10,0 a 50,0 l 60,0 \n"
        "\n"
        "text 0,-10 2.5 0 Hello world\n"
        "hatch {\"points\": [[1, 1]]}\n";
    auto r = session.run_script(script);
    if (!r) std::cout << "ERR " << r.error().message() << "\n";
    for (auto& l : session.history_lines) std::cout << "[" << l << "]\n";
    std::cout << model().model.len() << "\n";
    for (const doc::Entity& e : model().model.iter()) std::cout << e.kind.index() << " ";
    std::cout << (session.active ? session.active->name : "-") << " " << session.ui_state() << "\n";
    for (auto& l : all_of<doc::Line>()) std::cout << l.a.x << "," << l.a.y << " -> " << l.b.x << "," << l.b.y << "\n";
    for (auto& l : all_of<doc::Text>()) std::cout << l.value << "|\n";
}

}  // namespace
}  // namespace plandrix::engine
