#pragma once

// Lenient lookups of one record's values. Every lookup takes the first group
// with the code asked for and never fails: a missing group gives the default,
// a present but unreadable value gives 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/entity_kinds.hpp"
#include "doc/text.hpp"
#include "doc/vec.hpp"
#include "dxf/group.hpp"

namespace plandrix::io::dxf_read {

using Groups = std::span<const dxf::Group>;
// Upper-cased handle text → name (layers, text styles, blocks, linetypes).
using HandleNames = std::unordered_map<std::string, std::string>;

inline constexpr double kDegToRad = 0.017453292519943295;

// The value as a real: text trimmed and parsed, integers and booleans
// converted; unreadable or non-finite values give 0.
inline double real_of(const dxf::Group& g) { return g.value.as_real(); }
inline std::int64_t int_of(const dxf::Group& g) { return g.value.as_int(); }
inline std::string text_of(const dxf::Group& g) { return g.value.to_text(); }
// The value's text compared exactly with `s`, without copying text values.
bool text_is(const dxf::Group& g, std::string_view s);
// The value's text with Unicode white space trimmed.
std::string trimmed_text(const dxf::Group& g);

using doc::text::ascii_lower;
using doc::text::ascii_upper;
using doc::text::iequals;

// Position of the first group with the code at or after `from`; none when
// there is none.
std::optional<std::size_t> find_code(Groups groups, std::int32_t code, std::size_t from = 0);
const dxf::Group* first_group(Groups groups, std::int32_t code);
// Position of the first 100 group whose text is exactly `marker`.
std::optional<std::size_t> find_marker(Groups groups, std::string_view marker);

std::optional<double> group_real_opt(Groups groups, std::int32_t code);
double group_real_or(Groups groups, std::int32_t code, double fallback);
std::optional<std::int64_t> group_int_opt(Groups groups, std::int32_t code);
std::optional<std::string> group_text_opt(Groups groups, std::int32_t code);
std::string group_text_or(Groups groups, std::int32_t code, std::string_view fallback);
// x from code c, y from c + 10, z from c + 20, each looked up alone.
doc::Vec3 group_point(Groups groups, std::int32_t code);
// Every c value paired by position with every c + 10 value.
std::vector<doc::Vec2> group_points2d(Groups groups, std::int32_t code);
// The point of codes p, p + 10 turned by −angle and moved by the point of
// codes t, t + 10; the unturned point when that is not finite.
doc::Vec2 group_view_point(Groups groups, std::int32_t p, std::int32_t t, double angle);

// Caret notation undone: "^I" a tab, "^J" a line feed when `line_feeds`,
// "^ " a caret; every other character copied.
std::string decode_carets(std::string_view text, bool line_feeds);

// The layer names of a viewport's frozen-layer handles (341 and 331 groups
// outside group lists and before the extended data), then `held`, each name
// once ignoring ASCII case.
std::vector<std::string> frozen_layer_names(Groups groups, const std::vector<std::string>& held,
                                            const HandleNames& layer_names);

// The texts of the 2 and 3 groups joined in file order.
std::string joined_text_pieces(Groups groups);
// The texts of the 1000 groups after the system's own marker (trimmed text
// equal to `marker`) in its extended data, joined untrimmed; none without
// the marker or past 8 MiB.
std::optional<std::string> own_xdata_text(Groups groups, std::string_view marker);

// Access to an entity's kind record, the same for every kind whether the
// model keeps it in place or in a shared box.
template <class K>
const K* kind_if(const doc::EntityKind& kind) {
    return doc::get_if<K>(&kind);
}
template <class K>
K* kind_if(doc::EntityKind& kind) {
    return doc::get_if<K>(&kind);
}
template <class K>
bool kind_is(const doc::EntityKind& kind) {
    return doc::holds_alternative<K>(kind);
}

// x modulo 2π into [0, 2π); 0 when not finite or when it reaches 2π.
double normalize_angle(double x);

}  // namespace plandrix::io::dxf_read
