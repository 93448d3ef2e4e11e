#include "render/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "render/points_testing.hpp"

namespace plandrix::render {
namespace {

using doc::Vec2;
using testing_support::expect_points_near;
using Points = std::vector<Vec2>;

doc::Entity entity(doc::EntityKind kind, std::string linetype = "Continuous") {
    doc::Entity e;
    e.handle = doc::Handle{0x100};
    e.common.layer = "0";
    e.common.linetype = linetype;
    e.kind = std::move(kind);
    return e;
}

struct Build {
    std::shared_ptr<RenderSettings> settings = std::make_shared<RenderSettings>();
    bool plot = false;
    double view_scale = 1.0;

    DisplayList draw(const doc::Document& d, const doc::Entity& e) const {
        PrimitiveBuilder b(settings, nullptr, nullptr, plot);
        DrawContext ctx;
        ctx.document = &d;
        ctx.linetype = "Continuous";
        ctx.owner = 0x100;
        ctx.transform = {view_scale, 0, 0, view_scale, 0, 0};
        entity_primitives(b, ctx, e);
        return std::move(b.list);
    }
};

DisplayList draw(const doc::Document& d, const doc::Entity& e) { return Build{}.draw(d, e); }

Points points_of(const DisplayList& l, std::size_t i) {
    const auto pts = l.points(l.primitives.at(i));
    return {pts.begin(), pts.end()};
}

std::vector<PrimitiveKind> kinds(const DisplayList& l) {
    std::vector<PrimitiveKind> out;
    for (const Primitive& p : l.primitives) out.push_back(p.kind);
    return out;
}

void set_int(doc::Document& d, const char* name, std::int64_t v) { d.header.set(name, doc::HeaderValue::Int{v}); }

doc::Linetype dashes(const char* name, std::vector<double> lengths) {
    doc::Linetype lt{name, "", {}};
    for (double l : lengths) {
        doc::LinetypeElement e;
        e.length = l;
        lt.pattern.push_back(e);
    }
    return lt;
}

constexpr PrimitiveKind kStroke = PrimitiveKind::Stroke;
constexpr PrimitiveKind kFill = PrimitiveKind::Triangles;

TEST(PointFigureSize, AbsoluteOrAShareOfTheView) {
    const struct {
        doc::HeaderValue pdsize;
        double size;
    } cases[] = {
        {doc::HeaderValue::Real{0.0}, 25.0},     {doc::HeaderValue::Int{-10}, 50.0},
        {doc::HeaderValue::Real{3.0}, 3.0},      {doc::HeaderValue::Text{" 2.5 "}, 2.5},
        {doc::HeaderValue::Text{"abc"}, 25.0},   {doc::HeaderValue::Point{{4, 4, 4}}, 25.0},
        {doc::HeaderValue::Real{INFINITY}, 25.0},
    };
    for (const auto& c : cases) {
        doc::Document d;
        d.header.set("PDSIZE", c.pdsize);
        EXPECT_DOUBLE_EQ(point_figure_size(d, 1000.0, 2.0), c.size) << c.pdsize.to_json().dump();
    }
    EXPECT_DOUBLE_EQ(point_figure_size(doc::Document{}, 1000.0, 2.0), 25.0);
}

TEST(DrawPoint, DotOrFigureByPointMode) {
    doc::Document d;
    const doc::Entity point = entity(doc::Point{{1, 2, 0}, 0.0});
    const DisplayList dot = draw(d, point);
    ASSERT_EQ(kinds(dot), (std::vector{PrimitiveKind::Point}));
    EXPECT_EQ(points_of(dot, 0), (Points{{1, 2}}));

    set_int(d, "PDMODE", 2);
    d.header.set("PDSIZE", doc::HeaderValue::Real{4.0});
    const DisplayList cross = draw(d, point);
    ASSERT_EQ(kinds(cross), (std::vector{kStroke, kStroke}));
    expect_points_near(points_of(cross, 0), {{-1, 2}, {3, 2}});
    expect_points_near(points_of(cross, 1), {{1, 0}, {1, 4}});
}

doc::LwPolyline corner(double const_width = 0.0, bool plinegen = false) {
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
    pl.const_width = const_width;
    pl.plinegen = plinegen;
    return pl;
}

TEST(DrawLwPolyline, DashPatternRestartsAtVerticesUnlessGenerationIsOn) {
    doc::Document d;
    d.linetypes.push_back(dashes("DASH53", {5, -3}));
    const DisplayList restart = draw(d, entity(corner(0, false), "DASH53"));
    ASSERT_EQ(kinds(restart), (std::vector<PrimitiveKind>(4, kStroke)));
    expect_points_near(points_of(restart, 1), {{8, 0}, {10, 0}});
    expect_points_near(points_of(restart, 2), {{10, 0}, {10, 5}});

    const DisplayList run_on = draw(d, entity(corner(0, true), "DASH53"));
    ASSERT_EQ(kinds(run_on), (std::vector<PrimitiveKind>(3, kStroke)));
    expect_points_near(points_of(run_on, 1), {{8, 0}, {10, 0}, {10, 3}});

    // Without linetypes the whole polyline is one stroke.
    Build plain;
    plain.settings->linetypes = false;
    const DisplayList whole = plain.draw(d, entity(corner(0, false), "DASH53"));
    ASSERT_EQ(whole.primitives.size(), 1u);
    EXPECT_EQ(points_of(whole, 0), (Points{{0, 0}, {10, 0}, {10, 10}}));
}

TEST(DrawLwPolyline, WidePolylinesAreFilledAndOutlinedOnScreen) {
    doc::Document d;
    // Only the last vertex's end width is set: still wide.
    doc::LwPolyline tail = corner();
    tail.vertices.back().end_width = 1.0;
    EXPECT_EQ(kinds(draw(d, entity(tail))), (std::vector{kFill}));

    Build screen;
    screen.settings->detail_size = 0.5;
    const DisplayList outlined = screen.draw(d, entity(corner(2)));
    ASSERT_EQ(kinds(outlined), (std::vector{kFill, kStroke}));
    EXPECT_EQ(outlined.primitives[0].count, 12u);
    EXPECT_EQ(points_of(outlined, 1), (Points{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(outlined.primitives[1].width, 0.0f);

    Build plot = screen;
    plot.plot = true;
    EXPECT_EQ(kinds(plot.draw(d, entity(corner(2)))), (std::vector{kFill}));

    // FILLMODE 0: the centre line with the linetype.
    set_int(d, "FILLMODE", 0);
    d.linetypes.push_back(dashes("DASH53", {5, -3}));
    // The centre line is one path: the pattern runs on round the corner.
    EXPECT_EQ(kinds(draw(d, entity(corner(2), "DASH53"))), (std::vector<PrimitiveKind>(3, kStroke)));
}

TEST(DrawLwPolyline, WideDashedPolylineIsCutIntoFilledDashes) {
    doc::Document d;
    d.linetypes.push_back(dashes("DASHDOT", {5, -1, 0, -2}));
    Build screen;
    screen.settings->detail_size = 0.001;
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}}, {{10, 0}}};
    pl.const_width = 2;
    const DisplayList l = screen.draw(d, entity(pl, "DASHDOT"));
    // One fill of both dashes, their two centre lines, the dot as a line across.
    ASSERT_EQ(kinds(l), (std::vector{kFill, kStroke, kStroke, kStroke}));
    EXPECT_EQ(l.primitives[0].count, 12u);
    expect_points_near(points_of(l, 1), {{0, 0}, {5, 0}});
    expect_points_near(points_of(l, 2), {{8, 0}, {10, 0}});
    expect_points_near(points_of(l, 3), {{6, 1}, {6, -1}});
}

TEST(DrawSolid, FilledOrOutlinedByFillMode) {
    doc::Document d;
    doc::Solid solid;
    solid.corners = {doc::Vec3{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0}};
    const DisplayList filled = draw(d, entity(solid));
    ASSERT_EQ(kinds(filled), (std::vector{kFill}));
    EXPECT_EQ(points_of(filled, 0), (Points{{0, 0}, {4, 0}, {4, 3}, {0, 0}, {4, 3}, {0, 3}}));

    set_int(d, "FILLMODE", 0);
    const DisplayList outline = draw(d, entity(doc::Trace{solid}));
    ASSERT_EQ(kinds(outline), (std::vector{kStroke}));
    EXPECT_EQ(points_of(outline, 0), (Points{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}));
}

TEST(DrawWipeout, BackgroundFillAndFrameByFrameSetting) {
    const doc::Wipeout w{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    const Points frame{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    doc::Document d;
    const DisplayList l = draw(d, entity(w));
    ASSERT_EQ(kinds(l), (std::vector{PrimitiveKind::BackgroundFill, kStroke}));
    EXPECT_EQ(points_of(l, 1), frame);

    Build no_fills;
    no_fills.settings->fills = false;
    EXPECT_EQ(kinds(no_fills.draw(d, entity(w))), (std::vector{kStroke}));

    const struct {
        std::int64_t frame;
        bool plot;
        bool framed;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {2, true, false}, {7, true, true}};
    for (const auto& c : cases) {
        set_int(d, "WIPEOUTFRAME", c.frame);
        Build b;
        b.plot = c.plot;
        const DisplayList got = b.draw(d, entity(w));
        EXPECT_EQ(got.primitives.size(), c.framed ? 2u : 1u) << c.frame << " plot " << c.plot;
    }
}

// Draws an image entity with the given decoded picture size (none: missing).
DisplayList draw_image(const doc::Image& image, std::optional<RasterImage> picture, std::array<double, 6> transform = {1, 0, 0, 1, 0, 0}) {
    const doc::Document d;
    const doc::Entity e = entity(image);
    PrimitiveBuilder b(std::make_shared<RenderSettings>());
    DrawContext ctx;
    ctx.document = &d;
    ctx.owner = 0x100;
    ctx.transform = transform;
    PreparedEntity pe;
    pe.entity = &e;
    pe.stroke.context = &ctx;
    pe.stroke.color = ResolvedColor{false, 1, 2, 3, 0};
    draw_image_with(b, ctx, pe, image, picture);
    return std::move(b.list);
}

doc::Image image_10x5() {
    doc::Image im;
    im.insert = {0, 0, 0};
    im.u = {1, 0, 0};
    im.v = {0, 1, 0};
    im.size = {10, 5};
    im.display = 1;
    return im;
}

TEST(DrawImage, MissingOrHiddenPicturesShowACrossedFrame) {
    const Points frame{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}};
    doc::Image hidden = image_10x5();
    hidden.display = 0;
    for (const auto& [image, picture] : {std::pair{image_10x5(), std::optional<RasterImage>{}},
                                         std::pair{hidden, std::optional<RasterImage>{RasterImage{20, 10, {}}}}}) {
        const DisplayList l = draw_image(image, picture);
        ASSERT_EQ(kinds(l), (std::vector<PrimitiveKind>(3, kStroke)));
        EXPECT_EQ(points_of(l, 0), frame);
        EXPECT_EQ(points_of(l, 1), (Points{{0, 0}, {10, 5}}));
        EXPECT_EQ(points_of(l, 2), (Points{{10, 0}, {0, 5}}));
        EXPECT_TRUE(l.images.empty());
    }
}

TEST(DrawImage, PictureIsPlacedFromItsTopLeftCornerAtItsOwnResolution) {
    doc::Image image = image_10x5();
    image.fade = 150;
    const DisplayList l = draw_image(image, RasterImage{20, 10, {}}, {2, 0, 0, 2, 1, 1});
    ASSERT_EQ(kinds(l), (std::vector{PrimitiveKind::Image, kStroke}));
    EXPECT_EQ(l.primitives[0].image_index, 0u);
    EXPECT_EQ(l.primitives[0].owner, 0x100u);
    EXPECT_EQ(l.primitives[0].width, 0.0f);
    EXPECT_EQ((std::array{l.primitives[0].r, l.primitives[0].g, l.primitives[0].b}), (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(points_of(l, 0), (Points{{1, 11}, {21, 11}, {21, 1}, {1, 1}}));
    ASSERT_EQ(l.images.size(), 1u);
    // Half an entity pixel per picture pixel, at twice the scale.
    EXPECT_EQ(l.images[0].placement, (std::array<double, 6>{1, 11, 1, 0, 0, -1}));
    EXPECT_EQ(l.images[0].display_flags, 100);
    EXPECT_TRUE(l.images[0].clip_polygons.empty());
    EXPECT_EQ(l.extents, (Extents{1, 1, 21, 11}));
}

TEST(DrawImage, ClipBoundaryInPixelsBoundsThePicture) {
    doc::Image image = image_10x5();
    image.size = {10, 10};
    image.clipping = true;
    image.clip = {{0, 0}, {9, 9}};
    const DisplayList corners = draw_image(image, RasterImage{10, 10, {}});
    ASSERT_EQ(corners.images.size(), 1u);
    // The centres of the corner pixels.
    EXPECT_EQ(corners.images[0].clip_polygons,
              (std::vector<Points>{{{0.5, 9.5}, {9.5, 9.5}, {9.5, 0.5}, {0.5, 0.5}}}));

    image.clip = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_EQ(draw_image(image, RasterImage{10, 10, {}}).images.at(0).clip_polygons,
              (std::vector<Points>{{{0.5, 9.5}, {4.5, 9.5}, {0.5, 5.5}}}));
    image.clipping = false;
    EXPECT_TRUE(draw_image(image, RasterImage{10, 10, {}}).images.at(0).clip_polygons.empty());
}

TEST(DrawImage, NonFiniteCornersDropThePictureButKeepTheFrame) {
    doc::Image image = image_10x5();
    image.u = {1e308, 0, 0};
    const DisplayList l = draw_image(image, RasterImage{20, 10, {}});
    EXPECT_TRUE(l.images.empty());
    EXPECT_EQ(kinds(l), (std::vector{kStroke}));
}

doc::Leader leader(std::string style = "") {
    doc::Leader ld;
    ld.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    ld.arrow = true;
    ld.style = std::move(style);
    return ld;
}

TEST(DrawLeader, ArrowheadFromTheDimensionStyle) {
    doc::Document d;
    d.dim_styles.clear();
    // No such style: a closed filled arrow 0.18 long pointing back along the
    // first segment.
    const DisplayList plain = draw(d, entity(leader("Missing")));
    ASSERT_EQ(kinds(plain), (std::vector{kStroke, kFill}));
    expect_points_near(points_of(plain, 1), {{0, 0}, {0.18, -0.03}, {0.18, 0.03}});

    doc::DimStyle style;
    style.name = "Ticks";
    style.arrow_size = 2.0;
    style.leader_arrow_block = "_Oblique";
    d.dim_styles.push_back(style);
    const DisplayList tick = draw(d, entity(leader("ticks")));
    ASSERT_EQ(kinds(tick), (std::vector{kStroke, kStroke}));
    expect_points_near(points_of(tick, 1), {{-std::sqrt(0.5), -std::sqrt(0.5)}, {std::sqrt(0.5), std::sqrt(0.5)}});

    doc::Leader bare = leader();
    bare.arrow = false;
    EXPECT_EQ(kinds(draw(d, entity(bare))), (std::vector{kStroke}));
}

TEST(DrawMLeader, LinesArrowsAndLandingTowardsTheText) {
    doc::MLeader ml;
    ml.leaders = {{{0, 0, 0}, {10, 10, 0}}};
    ml.landing = {20, 10, 0};
    ml.dogleg = 2.5;
    ml.arrow_size = 6;
    doc::MText text;
    text.insert = {15, 10, 0};
    ml.text = text;
    const DisplayList l = draw(doc::Document{}, entity(ml));
    ASSERT_GE(l.primitives.size(), 3u);
    EXPECT_EQ(points_of(l, 0), (Points{{0, 0}, {10, 10}, {20, 10}}));
    // 6 long, 2 wide.
    const Points arrow = points_of(l, 1);
    ASSERT_EQ(arrow.size(), 3u);
    const Vec2 base = (arrow[1] + arrow[2]) * 0.5;
    EXPECT_NEAR((base - arrow[0]).length(), 6.0, 1e-12);
    EXPECT_NEAR((arrow[1] - arrow[2]).length(), 2.0, 1e-12);
    // The text lies left of the landing point.
    EXPECT_EQ(points_of(l, 2), (Points{{20, 10}, {17.5, 10}}));
}

TEST(MLeaderLines, SplineLeadersFollowACurveThroughTheirPoints) {
    doc::MLeader ml;
    ml.leaders = {{{0, 0, 0}, {5, 5, 0}}, {{0, 0, 0}}};
    ml.landing = {10, 0, 0};
    EXPECT_EQ(mleader_lines(ml)[0], (Points{{0, 0}, {5, 5}, {10, 0}}));
    EXPECT_EQ(mleader_lines(ml)[1], (Points{{0, 0}, {10, 0}}));
    ml.spline = true;
    const auto lines = mleader_lines(ml);
    ASSERT_GT(lines[0].size(), 3u);
    EXPECT_NEAR(lines[0].front().x, 0.0, 1e-9);
    EXPECT_NEAR(lines[0].back().x, 10.0, 1e-9);
    // The curve passes through the middle point.
    double nearest = 1e9;
    for (std::size_t i = 0; i + 1 < lines[0].size(); ++i) {
        const Vec2 a = lines[0][i], ab = lines[0][i + 1] - a;
        const double t = std::clamp((Vec2{5, 5} - a).dot(ab) / ab.dot(ab), 0.0, 1.0);
        nearest = std::min(nearest, (a + ab * t - Vec2{5, 5}).length());
    }
    EXPECT_LT(nearest, 0.01);
    EXPECT_EQ(lines[1], (Points{{0, 0}, {10, 0}}));
}

}  // namespace
}  // namespace plandrix::render
