#pragma once

// Helpers of the writer tests: building expected groups tersely and showing
// a group list as one line per group ("code=value"; reals always carry a
// decimal point or exponent, so an Int 1 and a Real 1.0 never look alike).

#include <charconv>
#include <string>
#include <vector>

#include "dxf/group.hpp"

namespace plandrix::io::dxf_write::test {

using Groups = std::vector<dxf::Group>;

inline dxf::Group G(std::int32_t code, const char* text) { return {code, dxf::Value::text(text)}; }
inline dxf::Group G(std::int32_t code, std::string text) { return {code, dxf::Value::text(std::move(text))}; }
inline dxf::Group G(std::int32_t code, double v) { return {code, dxf::Value::real(v)}; }
inline dxf::Group G(std::int32_t code, int v) { return {code, dxf::Value::integer(v)}; }
inline dxf::Group G(std::int32_t code, long v) { return {code, dxf::Value::integer(v)}; }

inline std::string show_value(const dxf::Value& v) {
    if (const auto* d = std::get_if<double>(&v.variant())) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        std::string s(buf, end);
        if (s.find_first_of(".ein") == std::string::npos) s += ".0";
        return s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v.variant())) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&v.variant())) return *b ? "true" : "false";
    if (const auto* t = std::get_if<std::string>(&v.variant())) return *t;
    return "<binary>" + std::string(v.raw_text());
}

inline std::string show(const Groups& groups) {
    std::string out;
    for (const auto& g : groups) out += std::to_string(g.code) + "=" + show_value(g.value) + "\n";
    return out;
}

}  // namespace plandrix::io::dxf_write::test
