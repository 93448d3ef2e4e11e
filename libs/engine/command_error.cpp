#include "engine/command_error.hpp"

#include <fmt/format.h>

namespace plandrix::engine {

namespace {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};

}  // namespace

void CommandError::write_to(std::string& out) const {
    auto sink = std::back_inserter(out);
    std::visit(Overload{
                   [&](const UnknownCommand& e) { fmt::format_to(sink, "unknown command `{}`", e.name); },
                   [&](const NotAvailable& e) {
                       fmt::format_to(sink, "command `{}` is not available right now: {}", e.name, e.why);
                   },
                   [&](const InvalidParams& e) {
                       fmt::format_to(sink, "invalid parameters for `{}`: {}", e.name, e.message);
                   },
                   [&](const NoDocument&) { out += "no active document"; },
                   [&](const Message& e) { out += e.text; },
                   [&](const Internal& e) {
                       fmt::format_to(sink, "internal error in `{}` (the drawing was kept as it was): {}", e.name,
                                      e.message);
                   },
               },
               kind_);
}

std::string CommandError::message() const {
    std::string out;
    write_to(out);
    return out;
}

}  // namespace plandrix::engine
