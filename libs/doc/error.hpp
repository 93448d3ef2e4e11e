#pragma once

// The errors of the drawing model. Each has `message()`, the exact text the
// user sees.

#include <string>
#include <utility>
#include <variant>

#include "doc/handle.hpp"

namespace plandrix::doc {

class DocError {
public:
    struct NoSuchLayer { std::string name; };
    struct NoSuchBlock { std::string name; };
    struct NoSuchEntity { Handle handle; };
    struct Message { std::string text; };
    using Kind = std::variant<NoSuchLayer, NoSuchBlock, NoSuchEntity, Message>;

    DocError(Kind kind) : kind_(std::move(kind)) {}
    static DocError no_such_layer(std::string name) { return DocError(NoSuchLayer{std::move(name)}); }
    static DocError no_such_block(std::string name) { return DocError(NoSuchBlock{std::move(name)}); }
    static DocError no_such_entity(Handle h) { return DocError(NoSuchEntity{h}); }
    static DocError plain(std::string text) { return DocError(Message{std::move(text)}); }

    const Kind& kind() const { return kind_; }
    // "no such layer `A`", "no such block `B`", "no such entity Handle(42)"
    // or the plain message.
    std::string message() const;

    friend bool operator==(const DocError& a, const DocError& b) { return a.message() == b.message(); }

private:
    Kind kind_;
};

// The failure of reading one of the system's own records from JSON; the
// message names the field or value at fault ("missing field `kind`").
struct JsonError {
    std::string text;
    const std::string& message() const { return text; }
    friend bool operator==(const JsonError&, const JsonError&) = default;
};

}  // namespace plandrix::doc
