// The MTEXT paragraph layout: indents, tab stops, alignment, space before and
// after, justified and distributed lines, and columns.

#include <algorithm>
#include <cmath>
#include <deque>

#include "fonts/bidi.hpp"
#include "fonts/paragraph.hpp"
#include "fonts/thai_breaks.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

struct Placed {
    const RunItem* item;
    std::size_t style;
    double pen_x;
    double width;
    std::size_t gap_index;
    std::size_t char_offset;
};

struct PLine {
    std::vector<Placed> items;
    std::string text;
    std::size_t chars = 0;
    double end_x = 0.0;
    double tallest = 0.0;
    std::size_t gaps = 0;
    std::size_t segment = 0;
    bool ends_paragraph = false;
};


// A word's items cut at every TAB: parts of items, with TAB markers between.
struct WordPart {
    bool tab = false;
    std::vector<RunItem> items;
};

std::vector<WordPart> cut_at_tabs(const std::vector<RunItem>& word) {
    std::vector<WordPart> parts(1);
    for (const auto& item : word) {
        const auto* t = std::get_if<RunItem::Text>(&item.value);
        if (!t || t->text.find('\t') == std::string::npos) {
            parts.back().items.push_back(item);
            continue;
        }
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = t->text.find('\t', start);
            const std::string piece = t->text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!piece.empty()) parts.back().items.push_back(RunItem{RunItem::Text{piece, t->style}});
            if (tab == std::string::npos) break;
            parts.push_back({true, {}});
            parts.push_back({});
            start = tab + 1;
        }
    }
    return parts;
}

}  // namespace

TextLayout layout_mtext_paragraphs(std::string_view decoded, const TextParams& params, const RunStyle& base) {
    const NormalParams n = normalise_params(params);
    const double h = n.h;
    const double W = n.reference_width;
    const ParagraphStructure structure = scan_mtext_paragraphs(decoded);
    const InlineText inl = parse_inline_codes(decoded, base);

    std::deque<std::vector<RunItem>> storage;  // word parts the lines point into
    std::vector<PLine> lines(1);
    std::size_t segment = 0;
    std::optional<std::size_t> pending;
    std::size_t last_style = 0;
    auto settings = [&]() -> const ParagraphSettings& { return structure.settings_of(segment); };
    double pen = std::max(settings().left_indent + settings().first_line_indent, 0.0);
    auto right_edge = [&] { return std::max(W - settings().right_indent, 0.0); };

    auto close_line = [&](bool ends_paragraph, double next_start) {
        PLine& l = lines.back();
        l.end_x = pen;
        l.segment = segment;
        l.ends_paragraph = ends_paragraph;
        lines.emplace_back();
        pen = next_start;
    };
    auto widths = [&](const std::vector<RunItem>& items, double& total) {
        std::vector<double> w;
        total = 0.0;
        for (const auto& item : items) {
            w.push_back(run_item_width(item, inl.style(item.style())));
            total += w.back();
        }
        return w;
    };
    auto place_word = [&](bool glued, const std::vector<RunItem>& items) {
        double total = 0.0;
        const auto w = widths(items, total);
        const double b = pending ? styled_space_width(inl.style(*pending)) : 0.0;
        if (W > 0 && !lines.back().items.empty() && pen + b + total > right_edge() + 1e-9) {
            close_line(false, std::max(settings().left_indent, 0.0));
        } else if (!glued && pending) {
            pen += b;
            lines.back().text.push_back(' ');
            lines.back().chars += 1;
            lines.back().gaps += 1;
        }
        pending.reset();
        PLine& line = lines.back();
        for (std::size_t k = 0; k < items.size(); ++k) {
            const std::size_t st = items[k].style();
            line.items.push_back({&items[k], st, pen, w[k], line.gaps, line.chars});
            line.tallest = std::max(line.tallest, inl.style(st).height);
            const std::string t = item_line_text(items[k]);
            line.text += t;
            line.chars += char_count(t);
            pen += w[k];
            last_style = st;
        }
    };
    auto tab_to = [&](double following_width) {
        const ParagraphSettings& s = settings();
        const double x = pen;
        const TabStop* found = nullptr;
        for (const auto& t : s.tabs)
            if (t.position > x + 1e-9) { found = &t; break; }
        double target;
        std::uint8_t kind = 0;
        if (s.left_indent > x + 1e-9) {
            target = s.left_indent;
            if (found && found->position <= s.left_indent) {
                target = found->position;
                kind = found->kind;
            }
        } else if (found) {
            target = found->position;
            kind = found->kind;
        } else {
            target = (std::floor((x + 1e-9) / (4 * h)) + 1) * 4 * h;
        }
        double start = kind == 2 || kind == 3 ? target - following_width : kind == 1 ? target - following_width / 2 : target;
        start = std::max(start, x);
        if (W > 0 && start > right_edge() + 1e-9 && !lines.back().items.empty()) {
            close_line(false, std::max(s.left_indent, 0.0));
        } else {
            pen = start;
            lines.back().text.push_back(' ');
            lines.back().chars += 1;
        }
    };

    for (const Token& token : inl.tokens) {
        if (const auto* sp = std::get_if<Token::Space>(&token.value)) {
            if (!lines.back().items.empty() || pending) pending = sp->style;
            last_style = sp->style;
            continue;
        }
        if (const auto* br = std::get_if<Token::LineBreak>(&token.value)) {
            pending.reset();
            if (lines.back().items.empty()) lines.back().tallest = inl.style(br->style).height;
            last_style = br->style;
            const ParagraphSettings& next = structure.settings_of(segment + 1);
            close_line(true, std::max(next.left_indent + next.first_line_indent, 0.0));
            ++segment;
            continue;
        }
        const auto& word = std::get<Token::Word>(token.value).items;
        const auto parts = cut_at_tabs(word);
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const bool glued = p > 0;
            if (parts[p].tab) {
                double following = 0.0;
                if (p + 1 < parts.size() && !parts[p + 1].tab) widths(parts[p + 1].items, following);
                tab_to(following);
                continue;
            }
            if (parts[p].items.empty()) continue;
            storage.push_back(parts[p].items);
            const auto& stored = storage.back();
            double total = 0.0;
            if (W > 0) widths(stored, total);
            const double x0 = lines.back().items.empty() ? pen : std::max(settings().left_indent, 0.0);
            if (W > 0 && total > right_edge() - x0 + 1e-9) {
                auto pieces = split_thai_words(stored);
                if (pieces.size() > 1) {
                    for (std::size_t k = 0; k < pieces.size(); ++k) {
                        storage.push_back(std::move(pieces[k]));
                        place_word(glued || k > 0, storage.back());
                    }
                    continue;
                }
            }
            place_word(glued, stored);
        }
    }
    {
        PLine& l = lines.back();
        if (l.items.empty()) l.tallest = inl.style(last_style).height;
        l.end_x = pen;
        l.segment = segment;
        l.ends_paragraph = true;
    }

    // Right-to-left lines keep their logical text but their items are set
    // again in visual order, each item carrying the room that followed it.
    {
        std::vector<int> direction;
        for (PLine& line : lines) {
            if (direction.size() <= line.segment) direction.resize(line.segment + 1, 2);
            if (direction[line.segment] == 2) direction[line.segment] = first_strong_direction(line.text);
        }
        for (PLine& line : lines) {
            bool rtl = false;
            for (char32_t c : utf8_to_u32(line.text))
                if (c >= 0x80 && is_rtl_class(c)) { rtl = true; break; }
            if (!rtl || line.items.size() < 2) continue;
            const auto levels = bidi_levels(line.text, direction[line.segment]);
            std::vector<std::uint8_t> item_levels;
            std::vector<double> trailing;
            std::vector<std::size_t> blanks_after;
            for (std::size_t k = 0; k < line.items.size(); ++k) {
                const Placed& it = line.items[k];
                item_levels.push_back(it.char_offset < levels.size() ? levels[it.char_offset] : 0);
                const bool last = k + 1 == line.items.size();
                trailing.push_back(last ? 0.0 : line.items[k + 1].pen_x - (it.pen_x + it.width));
                blanks_after.push_back(last ? 0 : line.items[k + 1].gap_index - it.gap_index);
            }
            // Between two visual neighbours that were logical neighbours the
            // room they had stays; otherwise the left one keeps its own.
            std::vector<Placed> reordered;
            double x = line.items.front().pen_x;
            std::size_t gap = line.items.front().gap_index;
            const auto order = visual_order(item_levels);
            for (std::size_t v = 0; v < order.size(); ++v) {
                const std::size_t idx = order[v];
                Placed it = line.items[idx];
                it.pen_x = x;
                it.gap_index = gap;
                reordered.push_back(it);
                if (v + 1 == order.size()) break;
                const std::size_t next = order[v + 1];
                const std::size_t room = (idx + 1 == next || next + 1 == idx) ? std::min(idx, next) : idx;
                x += it.width + trailing[room];
                gap += blanks_after[room];
            }
            line.items = std::move(reordered);
        }
    }

    // Vertical layout and columns.
    const bool column_mode = params.columns.has_value() && W > 0;
    std::size_t limit = 1;
    if (column_mode) {
        const auto& cs = *params.columns;
        limit = cs.kind == 1 ? 1000 : std::min<std::size_t>(cs.count == 0 ? 1 : cs.count, 1000);
    }
    auto column_height = [&](std::size_t i) {
        const auto& cs = *params.columns;
        double v = cs.heights.empty() ? cs.column_height : cs.heights[std::min(i, cs.heights.size() - 1)];
        return std::isfinite(v) && v > 0 ? v : 0.0;
    };
    std::vector<double> baseline(lines.size());
    std::vector<std::size_t> column(lines.size());
    std::vector<double> depth_used(1, 0.0);
    std::size_t col = 0;
    double y = 0.0;
    bool first_in_column = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PLine& line = lines[i];
        const double H = line.tallest > 0 ? line.tallest : h;
        const double Hp = params.exact_line_spacing ? h : H;
        double advance = 5.0 / 3.0 * Hp * n.spacing;
        if (i > 0 && line.segment != lines[i - 1].segment)
            advance += structure.settings_of(line.segment).space_before * h;
        if (column_mode && !first_in_column && col + 1 < limit) {
            const PLine& prev = lines[i - 1];
            const bool column_break = prev.ends_paragraph && prev.segment < structure.segments.size() &&
                                      structure.segments[prev.segment].break_kind == 1;
            const double ch = column_height(col);
            if (column_break || (ch > 0 && y + advance > ch + 1e-9)) {
                ++col;
                depth_used.push_back(0.0);
                y = 0.0;
                first_in_column = true;
            }
        }
        if (first_in_column) advance = H;
        first_in_column = false;
        y += advance;
        baseline[i] = -y;
        column[i] = col;
        depth_used[col] = y;
        if (line.ends_paragraph) y += structure.settings_of(line.segment).space_after * h;
    }
    const std::size_t ncols = !column_mode || params.columns->kind == 1 ? col + 1 : limit;
    double depth = 0.0;
    for (double d : depth_used) depth = std::max(depth, d);
    if (column_mode)
        for (std::size_t i = 0; i < ncols; ++i) depth = std::max(depth, column_height(i));

    // Horizontal placement.
    double B = W;
    if (!(W > 0)) {
        B = 0.0;
        for (const auto& l : lines) B = std::max(B, l.end_x + structure.settings_of(l.segment).right_indent);
    }
    double G = 0.0;
    if (column_mode && std::isfinite(params.columns->gutter) && params.columns->gutter > 0) G = params.columns->gutter;
    const double T = static_cast<double>(ncols) * B + static_cast<double>(ncols - 1) * G;
    const int row = (n.attachment - 1) / 3, acol = (n.attachment - 1) % 3;
    const double dy = row == 0 ? 0.0 : row == 1 ? depth / 2 : depth;
    const double bx = acol == 0 ? 0.0 : acol == 1 ? -T / 2 : -T;
    const bool reversed = column_mode && params.columns->flow_reversed;

    TextLayout layout;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PLine& line = lines[i];
        const ParagraphSettings& s = structure.settings_of(line.segment);
        ParagraphAlign align = s.alignment;
        if (align == ParagraphAlign::None)
            align = acol == 0 ? ParagraphAlign::Left : acol == 1 ? ParagraphAlign::Center : ParagraphAlign::Right;
        const double F = B - s.right_indent - line.end_x;
        double shift = 0.0, spread = 0.0;
        if (align == ParagraphAlign::Center) shift = F / 2;
        else if (align == ParagraphAlign::Right) shift = F;
        else if (W > 0 && F > 0 && line.gaps > 0) {
            if (align == ParagraphAlign::Distributed || (align == ParagraphAlign::Justified && !line.ends_paragraph))
                spread = F / static_cast<double>(line.gaps);
        }
        const std::size_t k = reversed ? ncols - 1 - column[i] : column[i];
        const double lx = static_cast<double>(k) * (B + G) + bx + shift;
        for (const auto& it : line.items) {
            const RunStyle& st = inl.style(it.style);
            add_run_geometry(layout, run_item_geometry(*it.item, st, it.pen_x), st.colour,
                             {lx + static_cast<double>(it.gap_index) * spread, baseline[i] + dy}, params, n.rotation);
        }
        layout.lines.push_back(line.text);
    }
    finish_layout(layout, bx, dy, bx + T, dy - depth, n.rotation, params.insertion_point);
    return layout;
}

}  // namespace plandrix::fonts
