#include "doc/error.hpp"

namespace plandrix::doc {

std::string DocError::message() const {
    struct Visitor {
        std::string operator()(const NoSuchLayer& e) const { return "no such layer `" + e.name + "`"; }
        std::string operator()(const NoSuchBlock& e) const { return "no such block `" + e.name + "`"; }
        std::string operator()(const NoSuchEntity& e) const { return "no such entity " + e.handle.diagnostic(); }
        std::string operator()(const Message& e) const { return e.text; }
    };
    return std::visit(Visitor{}, kind_);
}

}  // namespace plandrix::doc
