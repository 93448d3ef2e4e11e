#pragma once
// MTEXT paragraph codes ("\p...;"), lists, and the paragraph layout with
// indents, tab stops, alignment, space before and after, and columns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/text_layout.hpp"

namespace plandrix::fonts {

struct TabStop {
    double position = 0.0;
    std::uint8_t kind = 0;  // 0 left, 1 center, 2 right, 3 decimal
};

enum class ParagraphAlign : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3, Justified = 4, Distributed = 5 };

struct ParagraphSettings {
    static constexpr std::size_t kMaxTabs = 64;
    std::vector<TabStop> tabs;
    double first_line_indent = 0.0;
    double left_indent = 0.0;
    double right_indent = 0.0;
    double space_before = 0.0;
    double space_after = 0.0;
    ParagraphAlign alignment = ParagraphAlign::None;
};

void parse_mtext_paragraph(ParagraphSettings& settings, std::string_view argument);
std::string format_mtext_paragraph(const ParagraphSettings& settings);
std::string make_mtext_list(const std::vector<std::string>& lines, std::uint8_t kind, double indent);
std::string list_label(std::uint8_t kind, std::size_t index);
std::string letter_label(std::size_t index, bool upper);
std::string format_mtext_number(double value);

struct ParagraphStructure {
    static constexpr std::size_t kMaxRecords = 10000;
    std::vector<ParagraphSettings> records;
    struct Segment {
        std::size_t record = 0;
        std::uint8_t break_kind = 0;  // 0 paragraph, 1 column
    };
    std::vector<Segment> segments;

    const ParagraphSettings& settings_of(std::size_t segment) const;
};

ParagraphStructure scan_mtext_paragraphs(std::string_view decoded);
// Columns, a tab, or a "\p" code that is not an escaped backslash followed by p.
bool needs_paragraph_layout(std::string_view decoded, const TextParams& params);
TextLayout layout_mtext_paragraphs(std::string_view decoded, const TextParams& params, const RunStyle& base);

}  // namespace plandrix::fonts
