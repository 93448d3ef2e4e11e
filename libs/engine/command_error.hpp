#pragma once

// The error of a command run: what a command, its parameter readers and the
// session's start and run functions answer when they refuse. `message()` is
// the exact text the command line shows.

#include <concepts>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace plandrix::engine {

class CommandError {
public:
    // The typed or sent name matched no command.
    struct UnknownCommand {
        std::string name;
        friend bool operator==(const UnknownCommand&, const UnknownCommand&) = default;
    };
    // The command's guard refused; `why` is the guard's reason.
    struct NotAvailable {
        std::string name;
        std::string why;
        friend bool operator==(const NotAvailable&, const NotAvailable&) = default;
    };
    // The JSON parameters were missing or malformed.
    struct InvalidParams {
        std::string name;
        std::string message;
        friend bool operator==(const InvalidParams&, const InvalidParams&) = default;
    };
    // The command needs a current document and there is none.
    struct NoDocument {
        friend bool operator==(const NoDocument&, const NoDocument&) = default;
    };
    // A free message shown as it is.
    struct Message {
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    // A fault inside the command; the drawing was put back as it was.
    struct Internal {
        std::string name;
        std::string message;
        friend bool operator==(const Internal&, const Internal&) = default;
    };
    using Kind = std::variant<UnknownCommand, NotAvailable, InvalidParams, NoDocument, Message, Internal>;

    CommandError(Kind kind) : kind_(std::move(kind)) {}

    static CommandError unknown_command(std::string name) { return CommandError(UnknownCommand{std::move(name)}); }
    static CommandError not_available(std::string name, std::string why) {
        return CommandError(NotAvailable{std::move(name), std::move(why)});
    }
    static CommandError invalid_params(std::string name, std::string message) {
        return CommandError(InvalidParams{std::move(name), std::move(message)});
    }
    static CommandError no_document() { return CommandError(NoDocument{}); }
    static CommandError plain(std::string text) { return CommandError(Message{std::move(text)}); }
    static CommandError internal(std::string name, std::string message) {
        return CommandError(Internal{std::move(name), std::move(message)});
    }
    // Any other layer's error, shown by its own text.
    template <class E>
        requires requires(const E& e) {
            { e.message() } -> std::convertible_to<std::string>;
        }
    static CommandError from_error(const E& error) {
        return plain(std::string(error.message()));
    }

    const Kind& kind() const { return kind_; }

    // "unknown command `{name}`", "command `{name}` is not available right
    // now: {why}", "invalid parameters for `{name}`: {message}", "no active
    // document", the free message, or "internal error in `{name}` (the
    // drawing was kept as it was): {message}".
    std::string message() const;
    // Appends the same text to `out`.
    void write_to(std::string& out) const;

    friend bool operator==(const CommandError&, const CommandError&) = default;

private:
    Kind kind_;
};

}  // namespace plandrix::engine

template <>
struct fmt::formatter<plandrix::engine::CommandError> : fmt::formatter<std::string> {
    template <class Ctx>
    auto format(const plandrix::engine::CommandError& e, Ctx& ctx) const {
        return fmt::formatter<std::string>::format(e.message(), ctx);
    }
};
