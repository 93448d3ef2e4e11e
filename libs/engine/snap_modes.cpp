#include "engine/snap_modes.hpp"

#include <bit>
#include <initializer_list>

#include "doc/text.hpp"

namespace plandrix::engine {

namespace {

struct KeywordRow {
    OsnapMode value;
    std::initializer_list<std::string_view> words;
};

// Searched in this order: the first keyword the text begins wins, so "int"
// is Intersection while "ins" is Insertion.
const std::array<KeywordRow, 15>& keyword_rows() {
    static const std::array<KeywordRow, 15> rows{{
        {kOsnapEndpoint, {"endpoint"}},
        {kOsnapMidpoint, {"midpoint"}},
        {kOsnapCenter, {"center", "centre"}},
        {kOsnapGeometricCenter, {"gcenter", "gcentre"}},
        {kOsnapNode, {"node"}},
        {kOsnapQuadrant, {"quadrant"}},
        {kOsnapIntersection, {"intersection"}},
        {kOsnapApparent, {"apparent", "appint"}},
        {kOsnapExtension, {"extension"}},
        {kOsnapInsertion, {"insertion"}},
        {kOsnapPerpendicular, {"perpendicular"}},
        {kOsnapTangent, {"tangent"}},
        {kOsnapNearest, {"nearest"}},
        {kOsnapParallel, {"parallel"}},
        {0, {"none"}},
    }};
    return rows;
}

}  // namespace

std::string trim_input_prefix(std::string_view text) {
    std::string_view t = doc::text::trim(text);
    while (!t.empty() && (t.front() == '_' || t.front() == '\'')) t.remove_prefix(1);
    return std::string(t);
}

std::optional<OsnapMode> parse_osnap_mode(std::string_view text) {
    const std::string word = doc::text::ascii_lower(trim_input_prefix(text));
    if (word.size() < 3) return std::nullopt;
    for (const KeywordRow& row : keyword_rows()) {
        for (std::string_view keyword : row.words) {
            if (keyword.starts_with(word)) return row.value;
        }
    }
    return std::nullopt;
}

std::string osnap_mode_label(OsnapMode kind) {
    if (std::popcount(kind) == 1 && kind < (1u << 14)) {
        for (const OsnapLabel& l : kOsnapLabels) {
            if (l.value == kind) return std::string(l.label);
        }
    }
    return "Snap";
}

}  // namespace plandrix::engine
