#include "fonts/text_layout.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/bidi.hpp"
#include "fonts/paragraph.hpp"
#include "fonts/thai_breaks.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

NormalParams normalise_params(const TextParams& p) {
    NormalParams n{};
    n.h = std::isfinite(p.height) && p.height > 0 ? p.height : 1.0;
    n.w = std::isfinite(p.width_factor) && p.width_factor > 0 ? p.width_factor : 1.0;
    n.reference_width = std::isfinite(p.reference_width) && p.reference_width > 0 ? p.reference_width : 0.0;
    n.rotation = std::isfinite(p.rotation) ? p.rotation : 0.0;
    n.oblique = std::isfinite(p.oblique) ? p.oblique : 0.0;
    n.spacing = std::isfinite(p.line_spacing_factor) && p.line_spacing_factor > 0
                    ? std::clamp(p.line_spacing_factor, 0.25, 4.0)
                    : 1.0;
    n.attachment = std::clamp<int>(p.attachment == 0 ? 1 : p.attachment, 1, 9);
    n.base.font = p.font;
    n.base.height = n.h;
    n.base.width_factor = n.w;
    n.base.oblique = n.oblique;
    return n;
}

void add_run_geometry(TextLayout& layout, GlyphGeometry g, const ColourOverride& colour, Point offset,
                      const TextParams& params, double rotation) {
    g.transform(offset, rotation, params.insertion_point);
    if (!layout.runs.empty() && layout.runs.back().colour == colour) layout.runs.back().geometry.append(std::move(g));
    else layout.runs.push_back({std::move(g), colour});
}

void finish_layout(TextLayout& layout, double x0, double y0, double x1, double y1, double rotation, Point insertion) {
    std::size_t count = 0;
    for (const auto& run : layout.runs) {
        count += run.geometry.strokes.size();
        for (const auto& o : run.geometry.outlines) count += o.size();
    }
    layout.polylines.reserve(count);
    for (const auto& run : layout.runs) {
        for (const auto& s : run.geometry.strokes) layout.polylines.push_back(s);
        for (const auto& o : run.geometry.outlines)
            for (const auto& ring : o) layout.polylines.push_back(ring);
    }
    const double c = std::cos(rotation), s = std::sin(rotation);
    layout.bounding_box = Box::empty();
    for (const Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}}) {
        const double x = insertion.x + c * p.x - s * p.y;
        const double y = insertion.y + s * p.x + c * p.y;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        layout.bounding_box.min_x = std::min(layout.bounding_box.min_x, x);
        layout.bounding_box.min_y = std::min(layout.bounding_box.min_y, y);
        layout.bounding_box.max_x = std::max(layout.bounding_box.max_x, x);
        layout.bounding_box.max_y = std::max(layout.bounding_box.max_y, y);
    }
}

namespace {

struct LineItem {
    const RunItem* item = nullptr;  // null for a space
    std::size_t style = 0;
    double pen_x = 0.0;
    double width = 0.0;
    std::size_t char_offset = 0;
};

struct Line {
    std::vector<LineItem> items;
    std::string text;
    double width = 0.0;
    double tallest = 0.0;
    std::size_t chars = 0;
    std::size_t paragraph = 0;
};


bool has_rtl(std::string_view utf8) {
    for (char32_t c : utf8_to_u32(utf8))
        if (c >= 0x80 && is_rtl_class(c)) return true;
    return false;
}

}  // namespace

TextLayout layout_text(std::string_view text, const TextParams& params) {
    const std::string decoded = decode_mtext_escapes(text);
    if (needs_paragraph_layout(decoded, params)) {
        const NormalParams n = normalise_params(params);
        return layout_mtext_paragraphs(decoded, params, n.base);
    }
    const NormalParams n = normalise_params(params);
    const InlineText inl = parse_inline_codes(decoded, n.base);
    const double W = n.reference_width;

    // Split words (Thai parts) must outlive the lines that point at their items.
    std::vector<std::vector<RunItem>> split_storage;
    std::vector<Line> lines(1);
    std::optional<std::size_t> pending;  // style of the pending space
    std::size_t paragraph = 0;
    std::size_t last_style = 0;

    auto close_line = [&] {
        lines.back().paragraph = paragraph;
        lines.emplace_back();
    };
    auto set_word = [&](const std::vector<RunItem>& items, const std::vector<double>& widths, double word_width) {
        Line* line = &lines.back();
        double b = 0.0;
        if (pending) b = styled_space_width(inl.style(*pending));
        if (W > 0 && !line->items.empty() && line->width + b + word_width > W + 1e-9) {
            close_line();
            line = &lines.back();
            pending.reset();
        } else if (pending) {
            line->items.push_back({nullptr, *pending, line->width, b, line->chars});
            line->text.push_back(' ');
            line->chars += 1;
            line->width += b;
        }
        for (std::size_t k = 0; k < items.size(); ++k) {
            const RunItem& item = items[k];
            const std::size_t st = item.style();
            line->items.push_back({&item, st, line->width, widths[k], line->chars});
            line->tallest = std::max(line->tallest, inl.style(st).height);
            const std::string t = item_line_text(item);
            line->text += t;
            line->chars += char_count(t);
            line->width += widths[k];
            last_style = st;
        }
        pending.reset();
    };
    auto widths_of = [&](const std::vector<RunItem>& items, double& total) {
        std::vector<double> w;
        w.reserve(items.size());
        total = 0.0;
        for (const auto& item : items) {
            w.push_back(run_item_width(item, inl.style(item.style())));
            total += w.back();
        }
        return w;
    };

    for (const Token& token : inl.tokens) {
        if (const auto* sp = std::get_if<Token::Space>(&token.value)) {
            if (!lines.back().items.empty() || pending) pending = sp->style;
            last_style = sp->style;
        } else if (const auto* br = std::get_if<Token::LineBreak>(&token.value)) {
            if (lines.back().items.empty()) lines.back().tallest = inl.style(br->style).height;
            close_line();
            ++paragraph;
            pending.reset();
            last_style = br->style;
        } else {
            const auto& word = std::get<Token::Word>(token.value).items;
            double total = 0.0;
            std::vector<double> widths = widths_of(word, total);
            if (W > 0 && total > W + 1e-9) {
                auto parts = split_thai_words(word);
                if (parts.size() > 1) {
                    for (auto& part : parts) {
                        split_storage.push_back(std::move(part));
                        const auto& stored = split_storage.back();
                        double pw = 0.0;
                        auto pws = widths_of(stored, pw);
                        set_word(stored, pws, pw);
                    }
                    continue;
                }
            }
            set_word(word, widths, total);
        }
    }
    if (lines.back().items.empty()) lines.back().tallest = inl.style(last_style).height;
    lines.back().paragraph = paragraph;

    // Paragraph directions: the first line of a paragraph with a strong
    // character decides for the whole paragraph.
    std::vector<int> direction(paragraph + 1, 2);
    for (const Line& line : lines)
        if (direction[line.paragraph] == 2) direction[line.paragraph] = first_strong_direction(line.text);
    for (Line& line : lines) {
        if (!has_rtl(line.text)) continue;
        const auto levels = bidi_levels(line.text, direction[line.paragraph]);
        std::vector<std::uint8_t> item_levels;
        for (const auto& it : line.items)
            item_levels.push_back(it.char_offset < levels.size() ? levels[it.char_offset] : 0);
        std::vector<LineItem> reordered;
        double x = 0.0;
        for (std::size_t idx : visual_order(item_levels)) {
            LineItem it = line.items[idx];
            it.pen_x = x;
            x += it.width;
            reordered.push_back(it);
        }
        line.items = std::move(reordered);
    }

    // Baselines.
    std::vector<double> baseline(lines.size());
    double y = 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double hi = lines[i].tallest > 0 ? lines[i].tallest : n.h;
        if (i == 0) y = hi;
        else y += 5.0 / 3.0 * (params.exact_line_spacing ? n.h : hi) * n.spacing;
        baseline[i] = -y;
    }
    const double depth = y;

    double block = W;
    if (!(W > 0)) {
        block = 0.0;
        for (const auto& l : lines) block = std::max(block, l.width);
    }
    const int row = (n.attachment - 1) / 3, col = (n.attachment - 1) % 3;
    const double dy = row == 0 ? 0.0 : row == 1 ? depth / 2 : depth;
    const double bx = col == 0 ? 0.0 : col == 1 ? -block / 2 : -block;

    TextLayout layout;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const double shift = col == 0 ? 0.0 : col == 1 ? -line.width / 2 : -line.width;
        for (const auto& it : line.items) {
            if (!it.item) continue;
            const RunStyle& st = inl.style(it.style);
            add_run_geometry(layout, run_item_geometry(*it.item, st, it.pen_x), st.colour, {shift, dy + baseline[i]},
                             params, n.rotation);
        }
        layout.lines.push_back(line.text);
    }
    finish_layout(layout, bx, dy, bx + block, dy - depth, n.rotation, params.insertion_point);
    return layout;
}

}  // namespace plandrix::fonts
