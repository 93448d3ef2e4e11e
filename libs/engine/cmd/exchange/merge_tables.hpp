#pragma once

// Taking over the named records another drawing has and the receiving
// drawing lacks: layers, linetypes, text, dimension, multileader, table and
// multiline styles. The receiving drawing wins: a record whose name it
// already uses (ASCII case ignored) is left out, whatever its content.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/document.hpp"
#include "doc/text.hpp"

namespace plandrix::engine::cmd::exchange {

// Appends a copy of every source record whose name the target does not have
// yet, in source order; answers how many were appended.
template <class Record>
std::uint64_t merge_missing(std::vector<Record>& target, const std::vector<Record>& source) {
    std::unordered_set<std::string> names;
    for (const Record& r : target) names.insert(doc::text::ascii_upper(r.name));
    std::uint64_t added = 0;
    for (const Record& r : source) {
        if (!names.insert(doc::text::ascii_upper(r.name)).second) continue;
        target.push_back(r);
        ++added;
    }
    return added;
}

inline std::uint64_t merge_missing_layers(doc::Document& t, const doc::Document& s) { return merge_missing(t.layers, s.layers); }
inline std::uint64_t merge_missing_linetypes(doc::Document& t, const doc::Document& s) {
    return merge_missing(t.linetypes, s.linetypes);
}
inline std::uint64_t merge_missing_text_styles(doc::Document& t, const doc::Document& s) {
    return merge_missing(t.text_styles, s.text_styles);
}
inline std::uint64_t merge_missing_dim_styles(doc::Document& t, const doc::Document& s) {
    return merge_missing(t.dim_styles, s.dim_styles);
}
inline std::uint64_t merge_missing_mleader_styles(doc::Document& t, const doc::Document& s) {
    return merge_missing(t.mleader_styles, s.mleader_styles);
}
inline std::uint64_t merge_missing_table_styles(doc::Document& t, const doc::Document& s) {
    return merge_missing(t.table_styles, s.table_styles);
}
inline std::uint64_t merge_missing_mline_styles(doc::Document& t, const doc::Document& s) {
    return merge_missing(t.mline_styles, s.mline_styles);
}

}  // namespace plandrix::engine::cmd::exchange
