#include "engine/line_input.hpp"

#include "engine/cmdline.hpp"
#include "engine/input.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {

namespace {

std::expected<void, CommandError> submit_word(Session& session, std::string_view word) {
    if (word.empty()) return session.handle_input(Input::Enter{});
    if (!session.active) return session.start_command(word);
    return session.handle_input(Input::Text{std::string(word)});
}

}  // namespace

std::expected<void, CommandError> submit_line(Session& session, std::string_view line) {
    std::optional<std::string_view> rest = line;
    if (line.empty()) return submit_word(session, line);
    while (rest) {
        auto [word, next] = cmdline::split_line(*rest);
        if (auto done = submit_word(session, word); !done) return done;
        rest = next;
    }
    return {};
}

std::expected<void, CommandError> run_script(Session& session, std::string_view script) {
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == ';') continue;
        if (auto done = submit_line(session, line); !done) return done;
    }
    return {};
}

}  // namespace plandrix::engine
