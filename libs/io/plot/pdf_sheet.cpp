#include "io/plot/pdf_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "doc/text.hpp"
#include "fonts/outline.hpp"
#include "fonts/unicode.hpp"
#include "io/payload/hyperlinks.hpp"
#include "io/plot/sheet_display_list.hpp"
#include "render/clip.hpp"

namespace plandrix::io::plot {

namespace {

constexpr float kMaxFloat = std::numeric_limits<float>::max();

bool in_range(double v) { return std::isfinite(v) && std::fabs(v) <= kCoordinateBound; }
bool in_range(render::Vec2 p) { return in_range(p.x) && in_range(p.y); }

// The first `n` characters of UTF-8 text.
std::string cut_chars(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        char32_t c = 0;
        const std::size_t len = doc::text::decode_utf8(text, i, c);
        i += len == 0 ? 1 : len;
    }
    return std::string(text.substr(0, i));
}

pdf::Path circle_path(float cx, float cy, float r) {
    const auto k = static_cast<float>(kCircleConstant) * r;
    pdf::Path p;
    p.move_to(cx + r, cy);
    p.cubic_to(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    p.cubic_to(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    p.cubic_to(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    p.cubic_to(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    p.close();
    return p;
}

float opacity_of(int transparency) {
    return static_cast<float>(std::min(1.0, (100.0 - std::min(transparency, kMaxTransparency)) / 100.0));
}

// Draws the primitives of one page; holds the open layer section and the
// stroke batch between primitives.
class PageDrawer {
public:
    PageDrawer(pdf::Writer& writer, const SheetPage& page, const LayerGroupMap& groups, PdfFontCache& fonts)
        : writer_(writer), page_(page), groups_(groups), fonts_(fonts) {
        const auto& c = page.clip_box;
        clip_ = render::Rect{c[0], c[1], c[2], c[3]};
        const auto count = page.display_list.primitives.size();
        for (const auto& run : page.display_list.text_runs)
            if (run.glyph.glyph_id != 0 && run.glyph.primitive < count) glyphs_.try_emplace(run.glyph.primitive, &run.glyph);
    }

    std::expected<void, std::string> draw() {
        const auto& list = page_.display_list;
        for (std::size_t k = 0; k < list.primitives.size(); ++k) {
            if (auto r = enter_section(k); !r) return r;
            draw_primitive(list.primitives[k], k);
        }
        flush_stroke_batch(writer_, batch_);
        if (open_) {
            if (auto r = writer_.end_optional_content(); !r) return std::unexpected(failed(r.error()));
            open_.reset();
        }
        return {};
    }

private:
    static std::string failed(const pdf::WriterError& e) { return "PDF export failed: " + e.message(); }

    std::expected<void, std::string> enter_section(std::size_t k) {
        std::optional<pdf::GroupRef> group;
        const auto& layers = page_.display_list.layer_indices;
        if (!groups_.empty() && k < layers.size())
            if (auto it = groups_.find(layers[k]); it != groups_.end()) group = it->second;
        if (group && open_ && open_->index == group->index) return {};
        if (!group && !open_) return {};
        flush_stroke_batch(writer_, batch_);
        if (open_) {
            if (auto r = writer_.end_optional_content(); !r) return std::unexpected(failed(r.error()));
            open_.reset();
        }
        if (group) {
            if (auto r = writer_.begin_optional_content(*group); !r) return std::unexpected(failed(r.error()));
            open_ = group;
        }
        return {};
    }

    render::Vec2 to_page(render::Vec2 p) const {
        const auto q = page_.to_page(p.x, p.y);
        return {q[0], q[1]};
    }

    // The points in page points; false when one of them is out of range.
    bool map_points(std::span<const render::Vec2> pts, std::vector<render::Vec2>& mapped) const {
        mapped.reserve(pts.size());
        bool all_in = true;
        for (const auto& v : pts) {
            mapped.push_back(to_page(v));
            all_in = all_in && in_range(mapped.back());
        }
        return all_in;
    }

    void draw_primitive(const render::Primitive& p, std::size_t k) {
        using K = render::PrimitiveKind;
        const auto& list = page_.display_list;
        const bool fill_kind = p.kind == K::Triangles || p.kind == K::BackgroundFill;
        const auto& array = fill_kind ? list.fill_points : list.stroke_points;
        const std::uint64_t end = std::uint64_t{p.first} + p.count;
        if (end > array.size()) return;
        const std::span<const render::Vec2> pts(array.data() + p.first, p.count);
        if (!std::all_of(pts.begin(), pts.end(), [](render::Vec2 v) { return v.is_finite(); })) return;

        pdf::Rgb color{p.r, p.g, p.b};
        if (p.follow_background) color = {};
        int transparency = std::min<int>(p.transparency, kMaxTransparency);
        if (p.kind == K::BackgroundFill) transparency = 0;
        double w = static_cast<double>(p.width) * kMmToPoints;
        w = std::isfinite(w) && w > 0.0 ? std::min(w, kMaxStrokeWidth) : 0.0;

        switch (p.kind) {
        case K::Stroke: {
            if (pts.size() < 2) return;
            std::vector<render::Vec2> mapped;
            if (map_points(pts, mapped)) {
                add_run(mapped, static_cast<float>(w), color, transparency);
            } else {
                const double g = w + 1.0;
                const render::Rect grown{clip_.min_x - g, clip_.min_y - g, clip_.max_x + g, clip_.max_y + g};
                for (const auto& run : render::clip_polyline_to_rect(mapped, grown))
                    add_run(run, static_cast<float>(w), color, transparency);
            }
            return;
        }
        case K::Triangles:
        case K::BackgroundFill:
            flush_stroke_batch(writer_, batch_);
            if (p.kind == K::Triangles)
                if (auto it = glyphs_.find(static_cast<std::uint32_t>(k)); it != glyphs_.end()) {
                    const auto& g = *it->second;
                    if (draw_text(g.face, g.origin, g.x_axis, g.y_axis, g.character, g.glyph_id, color, transparency))
                        return;
                }
            fill_triangles(pts, p.kind == K::BackgroundFill ? pdf::Rgb{255, 255, 255} : color, transparency);
            return;
        case K::Point: {
            if (pts.empty()) return;
            flush_stroke_batch(writer_, batch_);
            const render::Vec2 c = to_page(pts[0]);
            const double half = std::max(w, kMinPointSide) / 2.0;
            if (auto square = rect_path(c.x - half, c.y - half, c.x + half, c.y + half)) fill(*square, color, transparency);
            return;
        }
        case K::InfiniteLine: {
            if (pts.size() < 2) return;
            const render::Vec2 base = to_page(pts[0]);
            const render::Vec2 tip = to_page(pts[0] + pts[1]);
            if (auto seg = render::clip_line_to_rect(base, tip - base, p.ray, clip_))
                add_run({seg->first, seg->second}, static_cast<float>(w), color, transparency);
            return;
        }
        case K::Image:
            return;
        }
    }

    // One glyph as real text under the glyph's own matrix. False when the
    // font cache gives no font (the caller draws the triangles instead);
    // true also when the glyph is skipped for an unusable matrix.
    bool draw_text(const fonts::FaceHandle& face, render::Vec2 origin, render::Vec2 x_axis, render::Vec2 y_axis,
                   char32_t character, std::uint16_t glyph_id, pdf::Rgb color, int transparency) {
        const auto font = fonts_.font(writer_, face);
        if (!font) return false;
        const render::Vec2 anchor = to_page(origin);
        const double k = page_.scale * page_.points_per_unit;
        const render::Vec2 a = x_axis * k;
        const render::Vec2 b = y_axis * k;
        if (!in_range(anchor) || !in_range(a) || !in_range(b)) return true;
        const float det = static_cast<float>(a.x) * static_cast<float>(b.y) - static_cast<float>(a.y) * static_cast<float>(b.x);
        if (det == 0.0f || !std::isfinite(det)) return true;
        std::string text;
        if (character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF)) fonts::append_utf8(text, character);
        writer_.set_stroke(std::nullopt);
        writer_.set_fill(pdf::FillStyle{color, opacity_of(transparency)});
        writer_.draw_glyph(*font, glyph_id, text, 1.0f, pdf::Matrix{a.x, a.y, b.x, b.y, anchor.x, anchor.y});
        return true;
    }

    void fill(const pdf::Path& path, pdf::Rgb color, int transparency) {
        writer_.set_stroke(std::nullopt);
        writer_.set_fill(pdf::FillStyle{color, opacity_of(transparency)});
        writer_.draw_path(path);
    }

    void fill_triangles(std::span<const render::Vec2> pts, pdf::Rgb color, int transparency) {
        std::vector<render::Vec2> mapped;
        if (!map_points(pts, mapped)) mapped = render::clip_triangles_to_rect(mapped, clip_);
        pdf::Path path;
        for (std::size_t i = 0; i + 3 <= mapped.size(); i += 3) {
            if (!in_range(mapped[i]) || !in_range(mapped[i + 1]) || !in_range(mapped[i + 2])) continue;
            path.move_to(static_cast<float>(mapped[i].x), static_cast<float>(mapped[i].y));
            path.line_to(static_cast<float>(mapped[i + 1].x), static_cast<float>(mapped[i + 1].y));
            path.line_to(static_cast<float>(mapped[i + 2].x), static_cast<float>(mapped[i + 2].y));
            path.close();
        }
        fill(path, color, transparency);
    }

    void add_run(const std::vector<render::Vec2>& run, float w, pdf::Rgb color, int transparency) {
        if (transparency != 0 ||
            (!batch_.empty() && (batch_.width != w || batch_.color != color || batch_.transparency != 0)))
            flush_stroke_batch(writer_, batch_);
        if (!std::all_of(run.begin(), run.end(), [](render::Vec2 v) { return in_range(v); })) return;
        const auto fx = [](double v) { return static_cast<float>(v); };
        const bool dot = std::all_of(run.begin(), run.end(), [&](render::Vec2 v) {
            return fx(v.x) == fx(run[0].x) && fx(v.y) == fx(run[0].y);
        });
        if (dot) {
            flush_stroke_batch(writer_, batch_);
            const float r = w == 0.0f ? static_cast<float>(kZeroWidthDotRadius) : w / 2.0f;
            fill(circle_path(fx(run[0].x), fx(run[0].y), r), color, transparency);
            return;
        }
        if (batch_.empty()) {
            batch_.width = w;
            batch_.color = color;
            batch_.transparency = static_cast<std::uint8_t>(transparency);
        }
        batch_.path.move_to(fx(run[0].x), fx(run[0].y));
        for (std::size_t i = 1; i < run.size(); ++i) batch_.path.line_to(fx(run[i].x), fx(run[i].y));
    }

    pdf::Writer& writer_;
    const SheetPage& page_;
    const LayerGroupMap& groups_;
    PdfFontCache& fonts_;
    render::Rect clip_;
    // Filled-triangle primitives that also draw as text, by index.
    std::unordered_map<std::uint32_t, const render::TextGlyph*> glyphs_;
    StrokeBatch batch_;
    std::optional<pdf::GroupRef> open_;
};

}  // namespace

std::optional<pdf::FontRef> PdfFontCache::font(pdf::Writer& writer, const fonts::FaceHandle& face) {
    if (!enabled_ || !face.data) return std::nullopt;
    const Key key{face.data.get(), face.index};
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    const std::size_t size = face.data->bytes().size();
    std::optional<pdf::FontRef> answer;
    if (accepted_ < kMaxFonts && size <= kMaxFontBytes - std::min(accepted_bytes_, kMaxFontBytes) &&
        fonts::embedding_permission(face.data->bytes(), face.index) == 0) {
        answer = writer.load_font(face);
        if (answer) {
            ++accepted_;
            accepted_bytes_ = accepted_bytes_ > std::numeric_limits<std::size_t>::max() - size
                                  ? std::numeric_limits<std::size_t>::max()
                                  : accepted_bytes_ + size;
        }
    }
    entries_.emplace(key, answer);
    return answer;
}

std::optional<pdf::Path> rect_path(double x0, double y0, double x1, double y1) {
    if (!in_range(x0) || !in_range(y0) || !in_range(x1) || !in_range(y1)) return std::nullopt;
    if (x1 < x0 || y1 < y0) return std::nullopt;
    if (!(x1 - x0 < kMaxFloat) || !(y1 - y0 < kMaxFloat)) return std::nullopt;
    const auto f = [](double v) { return static_cast<float>(v); };
    pdf::Path p;
    p.move_to(f(x0), f(y0));
    p.line_to(f(x1), f(y0));
    p.line_to(f(x1), f(y1));
    p.line_to(f(x0), f(y1));
    p.close();
    return p;
}

void flush_stroke_batch(pdf::Writer& writer, StrokeBatch& batch) {
    if (batch.empty()) return;
    writer.set_fill(std::nullopt);
    writer.set_stroke(pdf::StrokeStyle{batch.color, batch.width, kStrokeMiterLimit, opacity_of(batch.transparency)});
    writer.draw_path(batch.path);
    batch.path.clear();
}

void pdf_layer_groups(LayerGroupMap& groups, pdf::Writer& writer, const doc::Document& document,
                      const std::vector<std::uint32_t>& layers) {
    for (std::uint32_t index : layers) {
        if (groups.size() >= kMaxLayerGroups) return;
        if (groups.contains(index) || index >= document.layers.size()) continue;
        const auto& layer = document.layers[index];
        groups.emplace(index, writer.add_layer(cut_chars(layer.name, kMaxTextChars), layer.on));
    }
}

std::expected<void, std::string> pdf_page(pdf::Writer& writer, const SheetPage& page, const LayerGroupMap& groups,
                                          PdfFontCache& fonts) {
    const auto w = static_cast<float>(page.page_width);
    const auto h = static_cast<float>(page.page_height);
    if (!(std::isfinite(w) && w > 0.0f && std::isfinite(h) && h > 0.0f)) return std::unexpected("the sheet has no area");
    writer.start_page(w, h, cut_chars(page.name, kMaxTextChars));

    for (const auto& area : page.link_areas) {
        // Only http, https and mailto links are written: a plotted sheet
        // must never carry a link that runs script or opens a local file.
        const auto uri = payload::exported_link_url(area.url);
        if (!uri) continue;
        const auto x0 = static_cast<float>(area.x0), y0 = static_cast<float>(area.y0);
        const auto x1 = static_cast<float>(area.x1), y1 = static_cast<float>(area.y1);
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
        if (x1 < x0 || y1 < y0 || !(x1 - x0 < kMaxFloat) || !(y1 - y0 < kMaxFloat)) continue;
        writer.add_link(x0, y0, x1, y1, *uri);
    }

    const auto& c = page.clip_box;
    const auto clip = rect_path(c[0], c[1], c[2], c[3]);
    if (!clip) {
        if (auto r = writer.finish_page(); !r) return std::unexpected("PDF export failed: " + r.error().message());
        return {};
    }
    writer.push_clip(*clip);
    PageDrawer drawer(writer, page, groups, fonts);
    if (auto r = drawer.draw(); !r) return r;
    writer.pop_clip();
    if (auto r = writer.finish_page(); !r) return std::unexpected("PDF export failed: " + r.error().message());
    return {};
}

std::expected<std::vector<std::uint8_t>, PdfError> pdf_sheets(const doc::Document& document,
                                                              const std::vector<Sheet>& sheets,
                                                              const PlotOptions& options, bool text_as_geometry) {
    try {
        // Off layers plot (as PDF layers that start hidden) from a private
        // copy in which every layer that is not frozen is on.
        std::optional<doc::Document> shown;
        if (options.layers && options.off_layers &&
            std::any_of(document.layers.begin(), document.layers.end(),
                        [](const doc::Layer& l) { return !l.on && !l.frozen; })) {
            shown.emplace(document);
            for (auto& layer : shown->layers)
                if (!layer.frozen) layer.on = true;
        }
        const doc::Document& source = shown ? *shown : document;
        const std::vector<PlotLink> links = plot_links(source, options);

        std::string title = options.title;
        if (title.empty() && !sheets.empty())
            title = sheets.front().space.is_model() ? "Model" : *sheets.front().space.layout_name();
        title = cut_chars(title, kMaxTextChars);
        pdf::Writer writer(pdf::Settings{options.compress},
                           pdf::Metadata{title.empty() ? std::nullopt : std::optional(title), "Plandrix", "Plandrix"});
        PdfFontCache fonts(!text_as_geometry);
        LayerGroupMap groups;
        for (const auto& sheet : sheets) {
            auto page = sheet_display_list(source, sheet.space, sheet.options, links);
            if (!page) return std::unexpected(PdfError{page.error().message()});
            pdf_layer_groups(groups, writer, document, page->used_layers);
            if (auto r = pdf_page(writer, *page, groups, fonts); !r) return std::unexpected(PdfError{r.error()});
        }
        if (sheets.size() == 1 && !groups.empty()) writer.open_layers_panel();
        auto bytes = writer.finish();
        if (!bytes) return std::unexpected(PdfError{bytes.error()});
        return std::move(*bytes);
    } catch (const std::exception& e) {
        return std::unexpected(
            PdfError{pdf::WriterError{pdf::WriterError::Kind::Internal, cut_chars(e.what(), kMaxFaultChars)}});
    } catch (...) {
        return std::unexpected(PdfError{pdf::WriterError{pdf::WriterError::Kind::Internal, "non-string panic payload"}});
    }
}

}  // namespace plandrix::io::plot
