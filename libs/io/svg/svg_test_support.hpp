#pragma once
// Reading a written SVG document back in tests.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace plandrix::io::svg::testing {

// One element of the written document: its name and attributes.
struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    bool empty = false;
};

// Reads the document back: a run of tags with double-quoted attributes and
// nothing between them; fails the test on anything else.
inline std::vector<Element> parse(const std::string& svg) {
    std::vector<Element> out;
    std::size_t i = 0;
    const auto name_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-';
    };
    const auto fail = [&](const char* what) {
        ADD_FAILURE() << what << " at " << i;
        return out;
    };
    while (i < svg.size()) {
        if (svg[i] != '<') return fail("text between elements");
        ++i;
        Element e;
        if (i < svg.size() && svg[i] == '/') e.name = "/", ++i;
        const std::size_t name_start = i;
        while (i < svg.size() && name_char(svg[i])) ++i;
        if (i == name_start) return fail("element without a name");
        e.name += svg.substr(name_start, i - name_start);
        while (i < svg.size() && svg[i] == ' ') {
            ++i;
            const std::size_t key_start = i;
            while (i < svg.size() && name_char(svg[i])) ++i;
            if (i == key_start || svg.compare(i, 2, "=\"") != 0) return fail("malformed attribute");
            const std::string key = svg.substr(key_start, i - key_start);
            i += 2;
            const std::size_t end = svg.find('"', i);
            if (end == std::string::npos) return fail("unterminated attribute");
            const std::string value = svg.substr(i, end - i);
            if (value.find_first_of("<>&") != std::string::npos) return fail("markup inside an attribute");
            if (!e.attrs.emplace(key, value).second) return fail("repeated attribute");
            i = end + 1;
        }
        if (i < svg.size() && svg[i] == '/') e.empty = true, ++i;
        if (i >= svg.size() || svg[i] != '>') return fail("unterminated tag");
        ++i;
        out.push_back(std::move(e));
    }
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
        EXPECT_EQ(out.front().name, "svg");
        EXPECT_EQ(out.back().name, "/svg");
    }
    return out;
}

}  // namespace plandrix::io::svg::testing
