#include "render/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "doc/document.hpp"
#include "geom/nurbs.hpp"
#include "geom/segment.hpp"
#include "geom/spline_fit.hpp"
#include "render/arrowhead.hpp"
#include "render/dimension_draw.hpp"
#include "render/fill.hpp"
#include "render/insert_draw.hpp"
#include "render/point_symbol.hpp"
#include "render/text_draw.hpp"
#include "render/wide_polyline.hpp"

namespace plandrix::render {

namespace {

// Arrow size of a leader whose dimension style is missing.
constexpr double kDefaultArrowSize = 0.18;
// Chord tolerance of the curve through a spline multileader's points.
constexpr double kLeaderSplineTolerance = 0.001;

const doc::Document& document_of(const DrawContext& ctx) {
    static const doc::Document kEmpty;
    return ctx.document ? *ctx.document : kEmpty;
}

// Fills are drawn when the build draws them and FILLMODE is not 0 (a missing
// or unreadable FILLMODE counts as 1).
bool fills_shown(const PrimitiveBuilder& b, const doc::Document& d) {
    return b.settings->fills && d.header.get_i64("FILLMODE", 1) != 0;
}

// Unit vector from `from` to `to`; zero when they are 1e-9 or less apart.
Vec2 unit_towards(Vec2 from, Vec2 to) {
    const Vec2 v = to - from;
    const double len = v.length();
    return len > 1e-9 ? v * (1.0 / len) : Vec2{};
}

std::vector<Vec2> close_ring(const std::vector<Vec2>& pts) {
    std::vector<Vec2> out = pts;
    if (out.size() >= 2 && !(out.back() == out.front())) out.push_back(out.front());
    return out;
}

geom::Polyline as_polyline(const doc::LwPolyline& pl) { return {pl.vertices, pl.closed}; }

bool is_wide(const doc::LwPolyline& pl) {
    if (pl.const_width > 0.0) return true;
    return std::ranges::any_of(pl.vertices, [](const doc::PolyVertex& v) { return v.start_width > 0.0 || v.end_width > 0.0; });
}

// A line from the landing point along x by the dogleg length, towards the
// side where `towards` lies.
std::vector<Vec2> landing_line(const doc::MLeader& ml, Vec2 towards) {
    const Vec2 landing = ml.landing.xy();
    const double sign = towards.x >= landing.x ? 1.0 : -1.0;
    return {landing, {landing.x + sign * ml.dogleg, landing.y}};
}

}  // namespace

std::vector<std::vector<Vec2>> mleader_lines(const doc::MLeader& mleader) {
    std::vector<std::vector<Vec2>> out;
    out.reserve(mleader.leaders.size());
    for (const std::vector<doc::Vec3>& leader : mleader.leaders) {
        std::vector<Vec2> line;
        line.reserve(leader.size() + 1);
        for (const doc::Vec3& v : leader) line.push_back(v.xy());
        line.push_back(mleader.landing.xy());
        if (mleader.spline && line.size() > 2) {
            const geom::Spline curve = geom::spline_fit::fit(line, false, geom::FitOptions{});
            std::vector<Vec2> smooth = geom::nurbs::tessellate(curve, kLeaderSplineTolerance);
            if (smooth.size() >= 2) line = std::move(smooth);
        }
        out.push_back(std::move(line));
    }
    return out;
}

double point_figure_size(const doc::Document& document, double reference_size, double view_scale) {
    const double pdsize = document.header.get_f64("PDSIZE", 0.0);
    if (pdsize > 0.0) return pdsize;
    const double percent = pdsize < 0.0 ? -pdsize : 5.0;
    return percent * reference_size / view_scale / 100.0;
}

void draw_point(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::Point& point) {
    const doc::Document& d = document_of(ctx);
    const double size = point_figure_size(d, b.settings->point_reference_size, pe.view_scale);
    const auto mode = static_cast<int>(std::clamp<std::int64_t>(d.header.get_i64("PDMODE", 0), std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max()));
    const PointSymbol figure = point_symbol(mode, size, point.p.x, point.p.y, point.angle, pe.tolerance);
    if (figure.dot) b.point(ctx, pe.color(), point.p.x, point.p.y);
    for (const std::vector<Vec2>& line : figure.polylines) b.stroke(ctx, pe.color(), pe.width(), line);
}

void draw_lwpolyline(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe,
                     const doc::LwPolyline& pl) {
    const RenderSettings& settings = *b.settings;
    const double h = pe.tolerance;
    const geom::Polyline path = as_polyline(pl);
    const bool dashed = settings.linetypes && pe.stroke.pattern.has_value();
    if (!is_wide(pl)) {
        if (!dashed || pl.plinegen) {
            pe.stroke.stroke(b, geom::polyline_points(path, h));
            return;
        }
        // The pattern starts again at every vertex.
        std::vector<Vec2> pts;
        for (const geom::Segment& s : geom::polyline_segments(path)) {
            pts.clear();
            geom::segment_points(s, h, pts);
            pe.stroke.stroke(b, pts);
        }
        return;
    }
    if (!fills_shown(b, document_of(ctx))) {
        pe.stroke.stroke(b, geom::polyline_points(path, h));
        return;
    }
    const bool outlined = !b.record_layers && settings.detail_size > 0.0 && b.transparency == 0;
    if (dashed) {
        const DashedWidePolyline band = dashed_wide_polyline(pl, h, *pe.stroke.pattern, pe.stroke.linetype_scale,
                                                             settings.detail_size / pe.view_scale);
        b.fill(ctx.owner, pe.color(), band.triangles, ctx.transform);
        if (outlined)
            for (const std::vector<Vec2>& line : band.centre_lines) b.outline(ctx, pe.color(), line);
        for (const std::vector<Vec2>& dot : band.dots) {
            if (dot.size() == 1) {
                b.point(ctx, pe.color(), dot[0].x, dot[0].y);
            } else {
                b.stroke(ctx, pe.color(), pe.width(), dot);
            }
        }
        return;
    }
    b.fill(ctx.owner, pe.color(), polyline_width_strips(pl, h), ctx.transform);
    if (outlined) b.outline(ctx, pe.color(), geom::polyline_points(path, h));
}

void draw_solid(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::Solid& solid) {
    const auto& c = solid.corners;
    const Vec2 p1 = c[0].xy(), p2 = c[1].xy(), p3 = c[2].xy(), p4 = c[3].xy();
    if (fills_shown(b, document_of(ctx))) {
        const Vec2 tris[] = {p1, p2, p4, p1, p4, p3};
        b.fill(ctx.owner, pe.color(), tris, ctx.transform);
    } else {
        const Vec2 outline[] = {p1, p2, p4, p3, p1};
        b.stroke(ctx, pe.color(), pe.width(), outline);
    }
}

void draw_image_with(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::Image& image,
                     const std::optional<RasterImage>& picture) {
    const Vec2 p0 = image.insert.xy();
    const Vec2 u = image.u.xy(), v = image.v.xy();
    const Vec2 big_u = u * image.size.x, big_v = v * image.size.y;
    const bool attempted = (image.display & 1) != 0 && picture.has_value();
    if (attempted) {
        const auto& m = ctx.transform;
        const auto linear = [&](Vec2 w) { return Vec2{m[0] * w.x + m[2] * w.y, m[1] * w.x + m[3] * w.y}; };
        // Placed from its top-left corner: rows run along u, columns down v.
        const Vec2 origin = ctx.apply(p0 + big_v);
        const Vec2 row = linear(u), column = linear(v) * -1.0;
        std::vector<std::vector<Vec2>> clips;
        if (image.clipping && image.clip.size() >= 2) {
            std::vector<Vec2> pixels = image.clip;
            if (pixels.size() == 2) {
                const Vec2 a = pixels[0], c = pixels[1];
                pixels = {a, {c.x, a.y}, c, {a.x, c.y}};
            }
            std::vector<Vec2> polygon;
            polygon.reserve(pixels.size());
            for (Vec2 q : pixels) polygon.push_back(origin + row * (q.x + 0.5) + column * (q.y + 0.5));
            clips.push_back(std::move(polygon));
        }
        const double data_w = picture->width, data_h = picture->height;
        const Vec2 data_row = row * (image.size.x / data_w), data_column = column * (image.size.y / data_h);
        const Vec2 x = data_row * data_w, y = data_column * data_h;
        const Vec2 corners[] = {origin, origin + x, origin + x + y, origin + y};
        const bool finite = std::ranges::all_of(corners, [](Vec2 c) { return c.is_finite(); });
        constexpr std::size_t kMaxIndex = 0xFFFFFFFFu;
        if (finite && b.list.images.size() < kMaxIndex && b.list.stroke_points.size() + 4 <= kMaxIndex) {
            const auto index = static_cast<std::uint32_t>(b.list.images.size());
            b.list.images.push_back(ImageItem{std::move(clips), picture->picture,
                                              {origin.x, origin.y, data_row.x, data_row.y, data_column.x, data_column.y},
                                              std::min<std::uint8_t>(image.fade, 100)});
            Primitive templ;
            templ.owner = ctx.owner;
            templ.r = pe.color().r;
            templ.g = pe.color().g;
            templ.b = pe.color().b;
            templ.transparency = b.transparency;
            templ.follow_background = pe.color().follow_background;
            b.push_like(templ, PrimitiveKind::Image, false, index, corners);
        }
    }
    const Vec2 frame[] = {p0, p0 + big_u, p0 + big_u + big_v, p0 + big_v, p0};
    b.stroke(ctx, pe.color(), pe.width(), frame);
    if (!attempted) {
        // Crossed out: there is no picture to show.
        const Vec2 one[] = {p0, p0 + big_u + big_v};
        const Vec2 other[] = {p0 + big_u, p0 + big_v};
        b.stroke(ctx, pe.color(), pe.width(), one);
        b.stroke(ctx, pe.color(), pe.width(), other);
    }
}

void draw_image(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::Image& image) {
    draw_image_with(b, ctx, pe, image, raster_image(document_of(ctx), image.path));
}

void draw_wipeout(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe,
                  const doc::Wipeout& wipeout) {
    if (b.settings->fills) {
        const std::size_t before = b.list.primitives.size();
        b.fill(ctx.owner, pe.color(), fill_rings({wipeout.boundary}), ctx.transform);
        if (b.list.primitives.size() > before) b.list.primitives.back().kind = PrimitiveKind::BackgroundFill;
    }
    const std::int64_t frame = document_of(ctx).header.get_i64("WIPEOUTFRAME", 1);
    if (frame == 0 || (frame == 2 && b.record_layers)) return;
    b.stroke(ctx, pe.color(), pe.width(), close_ring(wipeout.boundary));
}

void draw_leader(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::Leader& leader) {
    std::vector<Vec2> pts;
    pts.reserve(leader.vertices.size());
    for (const doc::Vec3& v : leader.vertices) pts.push_back(v.xy());
    pe.stroke.stroke(b, pts);
    if (pts.size() < 2 || !leader.arrow) return;

    const doc::Document& d = document_of(ctx);
    const doc::DimStyle* style = d.dim_style(leader.style);
    const double size = effective_dimscale(d, style) * (style ? style->arrow_size : kDefaultArrowSize);
    const ArrowKind kind = arrow_kind(style ? std::string_view(style->leader_arrow_block) : std::string_view());
    const Arrowhead arrow = arrowhead(pts[0], unit_towards(pts[1], pts[0]), size, kind);
    for (const std::vector<Vec2>& s : arrow.strokes) b.stroke(ctx, pe.color(), pe.width(), s);
    b.fill(ctx.owner, pe.color(), arrow.fill, ctx.transform);
}

void draw_mleader(PrimitiveBuilder& b, const DrawContext& ctx, const PreparedEntity& pe, const doc::MLeader& ml) {
    const std::vector<std::vector<Vec2>> lines = mleader_lines(ml);
    for (const std::vector<Vec2>& line : lines) b.stroke(ctx, pe.color(), pe.width(), line);
    const double a = ml.arrow_size;
    for (const std::vector<Vec2>& line : lines) {
        if (line.size() < 2) continue;
        // A filled arrow a long and a / 3 wide at the first point; it
        // shrinks to the tip when the first two points coincide.
        const Vec2 tip = line[0];
        const Vec2 d = unit_towards(line[1], tip);
        const Vec2 n{-d.y, d.x};
        const Vec2 base = tip - d * a;
        const Vec2 tri[] = {tip, base + n * (a / 6.0), base - n * (a / 6.0)};
        b.fill(ctx.owner, pe.color(), tri, ctx.transform);
    }
    if (ml.text) {
        b.stroke(ctx, pe.color(), pe.width(), landing_line(ml, ml.text->insert.xy()));
        draw_mtext(b, ctx, *ml.text, pe.color(), pe.width());
    }
    if (ml.block) {
        if (ml.dogleg > 0.0 && !lines.empty())
            b.stroke(ctx, pe.color(), pe.width(), landing_line(ml, ml.block->insert.xy()));
        draw_insert(b, ctx, *pe.entity, *ml.block, pe.color());
    }
}

}  // namespace plandrix::render
