#include "fonts/shaped_text.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include <hb.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "fonts/bidi.hpp"
#include "fonts/fallback.hpp"
#include "fonts/outline.hpp"
#include "fonts/stroke_font.hpp"
#include "fonts/text_codes.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {

namespace {

constexpr std::size_t kPointBudget = 8000000;

// ---- Arabic presentation forms -------------------------------------------------

struct Forms {
    char32_t isolated = 0, final = 0, initial = 0, medial = 0;
};

bool has_forms(char32_t c) {
    if ((c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A)) return true;
    switch (c) {
        case 0x0671: case 0x0679: case 0x067E: case 0x0686: case 0x0688: case 0x0691: case 0x0698: case 0x06A9:
        case 0x06AF: case 0x06BA: case 0x06BE: case 0x06C0: case 0x06C1: case 0x06CC: case 0x06D2:
            return true;
        default:
            return false;
    }
}

// The forms of each letter, read from the compatibility decompositions of the
// presentation-form blocks.
const std::unordered_map<char32_t, Forms>& forms_table() {
    static const std::unordered_map<char32_t, Forms> table = [] {
        std::unordered_map<char32_t, Forms> t;
        UErrorCode err = U_ZERO_ERROR;
        const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(err);
        if (U_FAILURE(err)) return t;
        auto scan = [&](char32_t lo, char32_t hi) {
            for (char32_t p = lo; p <= hi; ++p) {
                icu::UnicodeString d;
                if (!nfkd->getRawDecomposition(static_cast<UChar32>(p), d) || d.countChar32() != 1) continue;
                const char32_t base = static_cast<char32_t>(d.char32At(0));
                if (!has_forms(base)) continue;
                Forms& f = t[base];
                switch (u_getIntPropertyValue(static_cast<UChar32>(p), UCHAR_DECOMPOSITION_TYPE)) {
                    case U_DT_ISOLATED: if (!f.isolated) f.isolated = p; break;
                    case U_DT_FINAL: if (!f.final) f.final = p; break;
                    case U_DT_INITIAL: if (!f.initial) f.initial = p; break;
                    case U_DT_MEDIAL: if (!f.medial) f.medial = p; break;
                    default: break;
                }
            }
        };
        scan(0xFE80, 0xFEF4);
        scan(0xFB50, 0xFBFF);
        return t;
    }();
    return table;
}

int joining_type(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE); }
bool joins_forward(int jt) { return jt == U_JT_DUAL_JOINING || jt == U_JT_JOIN_CAUSING; }
bool joins_any(int jt) { return jt == U_JT_DUAL_JOINING || jt == U_JT_JOIN_CAUSING || jt == U_JT_RIGHT_JOINING; }

}  // namespace

std::vector<SourcedChar> arabic_presentation_forms(const FaceHandle& face, const std::vector<SourcedChar>& chars) {
    const std::size_t n = chars.size();
    std::vector<int> jt(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].c;
        jt[i] = (c == 0x0640 || c == 0x200D) ? U_JT_JOIN_CAUSING : joining_type(c);
    }
    auto prev_joins = [&](std::size_t i) {
        for (std::size_t k = i; k-- > 0;)
            if (jt[k] != U_JT_TRANSPARENT) return joins_forward(jt[k]);
        return false;
    };
    auto next_index = [&](std::size_t i) {
        for (std::size_t k = i + 1; k < n; ++k)
            if (jt[k] != U_JT_TRANSPARENT) return k;
        return n;
    };
    auto maps = [&](char32_t c) { return c != 0 && face_glyph(face, c).has_value(); };
    const auto& table = forms_table();
    std::vector<SourcedChar> out;
    out.reserve(n);
    std::vector<bool> dropped(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (dropped[i]) continue;
        const char32_t c = chars[i].c;
        const bool right = jt[i] == U_JT_RIGHT_JOINING || jt[i] == U_JT_DUAL_JOINING;
        const bool joins_prev = right && prev_joins(i);
        const std::size_t nx = next_index(i);
        const bool joins_next = jt[i] == U_JT_DUAL_JOINING && nx < n && joins_any(jt[nx]);
        if (c == 0x0644 && nx < n) {
            char32_t lig = 0;
            switch (chars[nx].c) {
                case 0x0622: lig = 0xFEF5; break;
                case 0x0623: lig = 0xFEF7; break;
                case 0x0625: lig = 0xFEF9; break;
                case 0x0627: lig = 0xFEFB; break;
                default: break;
            }
            if (lig && joins_prev) ++lig;
            if (lig && maps(lig)) {
                out.push_back({lig, chars[i].source});
                for (std::size_t k = i + 1; k < nx; ++k) out.push_back(chars[k]);
                for (std::size_t k = i + 1; k <= nx; ++k) dropped[k] = true;
                continue;
            }
        }
        const auto it = table.find(c);
        if (it == table.end()) {
            out.push_back(chars[i]);
            continue;
        }
        const Forms& f = it->second;
        char32_t form;
        if (joins_prev && joins_next) form = f.medial ? f.medial : f.final;
        else if (joins_prev) form = f.final;
        else if (joins_next) form = f.initial ? f.initial : f.isolated;
        else form = f.isolated;
        out.push_back({maps(form) ? form : c, chars[i].source});
    }
    return out;
}

namespace {

enum class SegKind { Stroke, Box, Face };

struct Segment {
    SegKind kind;
    FaceHandle face;
    std::vector<std::size_t> chars;  // indices into the decoded text, logical order
};

}  // namespace

std::optional<GlyphGeometry> layout_shaped_text(const std::optional<FaceHandle>& face, std::string_view text,
                                                double height, double width_factor, double oblique, int direction) {
    const auto decoded = decode_text_codes(text);
    if (decoded.empty() || decoded.size() > kMaxShapedChars) return std::nullopt;
    const double h = normal_height(height);
    const double w = normal_width_factor(width_factor);
    const double shear = shear_of(oblique);
    const double unit = h / 6.0;
    std::u32string chars;
    chars.reserve(decoded.size());
    for (const auto& d : decoded) chars.push_back(d.c);

    GlyphGeometry g;
    std::vector<CharSpan> spans;
    std::size_t budget = kPointBudget;
    double pen = 0.0;
    bool last_stroke = false;

    for (const BidiRun& run : visual_runs(chars, direction)) {
        std::vector<Segment> segs;
        for (std::size_t i = run.start; i < run.start + run.length; ++i) {
            const char32_t c = chars[i];
            if (is_invisible(c)) continue;
            Segment* cur = segs.empty() ? nullptr : &segs.back();
            SegKind kind;
            FaceHandle fh;
            if (cur && cur->kind == SegKind::Face && is_nonspacing_mark(c)) {
                kind = SegKind::Face;
                fh = cur->face;
            } else if (face) {
                kind = SegKind::Face;
                if (is_white_space(c) || face_glyph(*face, c)) fh = *face;
                else if (cur && cur->kind == SegKind::Face && face_glyph(cur->face, c)) fh = cur->face;
                else if (auto fb = fallback_face_for_char(c)) fh = *fb;
                else fh = *face;
            } else if (is_white_space(c) || stroke_glyph(c)) {
                kind = SegKind::Stroke;
            } else if (cur && cur->kind == SegKind::Face && face_glyph(cur->face, c)) {
                kind = SegKind::Face;
                fh = cur->face;
            } else if (auto fb = fallback_face_for_char(c)) {
                kind = SegKind::Face;
                fh = *fb;
            } else {
                kind = SegKind::Box;
            }
            if (cur && cur->kind == kind && (kind != SegKind::Face || cur->face == fh)) cur->chars.push_back(i);
            else segs.push_back({kind, fh, {i}});
        }
        if (run.rtl) std::reverse(segs.begin(), segs.end());

        for (const Segment& seg : segs) {
            if (seg.kind != SegKind::Face) {
                std::vector<std::size_t> order = seg.chars;
                if (run.rtl) std::reverse(order.begin(), order.end());
                for (std::size_t i : order) {
                    const char32_t c = run.rtl ? mirror_paired(chars[i]) : chars[i];
                    const double start = pen;
                    if (seg.kind == SegKind::Stroke) {
                        if (auto sg = stroke_glyph(c)) {
                            draw_stroke_glyph(g, sg->strokes, pen, unit, w, shear);
                            pen += (sg->advance + kStrokeGap) * unit * w;
                        } else {
                            pen += 4.0 * unit * w;
                        }
                        last_stroke = true;
                    } else {
                        push_missing_glyph_box(g, pen, h, unit * w);
                        pen += (4.0 + kStrokeGap) * unit * w;
                        last_stroke = false;
                    }
                    spans.push_back({start, pen, decoded[i].underline, decoded[i].overline});
                }
                continue;
            }
            hb_font_t* font = seg.face.data ? seg.face.data->font(seg.face.index) : nullptr;
            if (!font) continue;
            std::vector<SourcedChar> input;
            input.reserve(seg.chars.size());
            bool arabic = false;
            for (std::size_t i : seg.chars) {
                input.push_back({chars[i], i});
                arabic |= chars[i] >= 0x0600 && chars[i] <= 0x08FF;
            }
            if (arabic && !has_contextual_forms(seg.face)) input = arabic_presentation_forms(seg.face, input);
            hb_buffer_t* buf = hb_buffer_create();
            for (const auto& sc : input) hb_buffer_add(buf, sc.c, static_cast<unsigned>(sc.source));
            hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
            hb_buffer_set_direction(buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buf);
            hb_shape(font, buf, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
            const unsigned upem = hb_face_get_upem(hb_font_get_face(font));
            const double k = 1000.0 / (upem ? upem : 1);
            // Characters for the glyph records: left-to-right segments of at
            // most 32 characters give each glyph the first unclaimed character
            // whose own glyph it is.
            std::vector<std::optional<char32_t>> glyph_char(count);
            if (!run.rtl && input.size() <= 32) {
                std::vector<bool> given(input.size(), false);
                for (unsigned gi = 0; gi < count; ++gi) {
                    for (std::size_t ci = 0; ci < input.size(); ++ci) {
                        if (given[ci]) continue;
                        const auto own = face_glyph(seg.face, input[ci].c);
                        if (own && *own == info[gi].codepoint) {
                            given[ci] = true;
                            glyph_char[gi] = input[ci].c;
                            break;
                        }
                    }
                }
            }
            for (unsigned gi = 0; gi < count; ++gi) {
                const auto outline = glyph_outline(seg.face, true, info[gi].codepoint);
                const double scale = h / outline->cap_height;
                const double xo = pos[gi].x_offset * k, yo = pos[gi].y_offset * k;
                const double origin_x = pen + w * scale * xo;
                if (outline->point_count <= budget) {
                    budget -= outline->point_count;
                    Contours placed = place_glyph_contours(outline->contours, origin_x, 0.0, scale, w, shear);
                    for (auto& ring : placed)
                        for (auto& p : ring) {
                            p.x += shear * scale * yo;
                            p.y += scale * yo;
                        }
                    std::optional<GlyphRecord> rec;
                    if (glyph_char[gi] && !is_white_space(*glyph_char[gi]))
                        rec = glyph_record(*outline, *glyph_char[gi], origin_x + shear * scale * yo, scale * yo, scale,
                                           w, shear);
                    if (!placed.empty() || rec) g.add_outline(std::move(placed), rec ? &*rec : nullptr);
                }
                const std::size_t src = std::min<std::size_t>(info[gi].cluster, decoded.size() - 1);
                const double start = pen;
                pen += w * scale * pos[gi].x_advance * k;
                spans.push_back({start, pen, decoded[src].underline, decoded[src].overline});
            }
            hb_buffer_destroy(buf);
            last_stroke = false;
        }
    }
    for (auto& line : decoration_strokes(spans, h)) g.strokes.push_back(std::move(line));
    if (last_stroke) pen = std::max(0.0, pen - w * kStrokeGap * unit);
    g.advance = pen;
    return g;
}

}  // namespace plandrix::fonts
