#pragma once

// The text a dimension shows for its measured value, under its effective
// style: linear factor, units, rounding, zero suppression, separator,
// fractions, limits, tolerances, alternate units, the prefix and suffix
// templates, the user's text override and the inspection label and rate.
// The result is multiline-text content (it may hold \H, \S, \A and %%p).

#include <string>
#include <string_view>

#include "doc/dim_style.hpp"
#include "doc/entity.hpp"

namespace plandrix::render {

// Texts built here never grow beyond this many bytes.
inline constexpr std::size_t kMaxDimensionTextBytes = 65'536;

// measurement in drawing units; prefix "R", "%%c", the arc sign or empty.
std::string measurement_text(double measurement, const doc::Dimension& dimension, const doc::DimStyle& style,
                             std::string_view prefix);
// A template with "<>" gets the value in its place; one without follows the
// value.
std::string apply_post(std::string_view post, std::string_view text);
// Every "<>" of the template replaced by the text.
std::string replace_measurement_marker(std::string_view templ, std::string_view text);
// The sign before a formatted value, unless the value reads as zero or
// already carries a minus sign.
std::string signed_deviation(std::string_view text, char sign);
// The label, the text and the rate of an inspection dimension joined by two
// spaces (empty ones left out); the text unchanged without inspection.
std::string inspection_text(const doc::Dimension& dimension, std::string_view text);
// A user text override applied to the measured text: none keeps it, a blank
// one empties it, any other has its "<>" replaced.
std::string apply_text_override(std::string_view user_text, std::string_view measured);

}  // namespace plandrix::render
