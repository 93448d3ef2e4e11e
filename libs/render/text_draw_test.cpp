#include "render/text_draw.hpp"

#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "fonts/font_database.hpp"
#include "fonts/outline.hpp"
#include "render/build.hpp"
#include "render/entity_primitives.hpp"
#include "render/glyph_fill.hpp"

namespace plandrix::render {
namespace {

doc::Entity entity(doc::EntityKind kind) {
    doc::Entity e;
    e.handle = doc::Handle{0x2A};
    e.kind = std::move(kind);
    return e;
}

// A red text of height 10 at (0, 0), in an outline face or the stroke font.
doc::Text text(std::string value, bool outline_font) {
    doc::Text t;
    t.height = 10.0;
    t.value = std::move(value);
    t.style = outline_font ? "Outline" : "Standard";
    return t;
}

doc::Document drawing(std::optional<std::int64_t> textfill = std::nullopt) {
    doc::Document d;
    doc::TextStyle s;
    s.name = "Outline";
    s.font = "DejaVu Sans";
    d.text_styles.push_back(s);
    if (textfill) d.header.set("TEXTFILL", doc::HeaderValue::Int{*textfill});
    return d;
}

struct Drawn {
    DisplayList list;
    std::size_t count(PrimitiveKind k) const {
        std::size_t n = 0;
        for (const auto& p : list.primitives) n += p.kind == k;
        return n;
    }
};

Drawn draw(const doc::Document& d, const doc::Entity& e, RenderSettings s = {}, bool plot = false,
           std::array<double, 6> transform = {1, 0, 0, 1, 0, 0}) {
    PrimitiveBuilder b(std::make_shared<const RenderSettings>(s), nullptr, nullptr, plot);
    DrawContext ctx;
    ctx.document = &d;
    ctx.owner = e.handle.value;
    ctx.transform = transform;
    entity_primitives(b, ctx, e);
    return {std::move(b.list)};
}

TEST(TextPrimitives, OutlinesAreFilledUnlessTextFillOrFillsAreOff) {
    const doc::Entity e = entity(text("AB", true));
    const Drawn filled = draw(drawing(), e);
    EXPECT_EQ(filled.count(PrimitiveKind::Triangles), 2u);
    EXPECT_EQ(filled.count(PrimitiveKind::Stroke), 0u);

    const Drawn hollow = draw(drawing(0), e);
    EXPECT_EQ(hollow.count(PrimitiveKind::Triangles), 0u);
    EXPECT_GE(hollow.count(PrimitiveKind::Stroke), 2u);  // A has two rings, B three

    RenderSettings no_fills;
    no_fills.fills = false;
    const Drawn unfilled = draw(drawing(1), e, no_fills);
    EXPECT_EQ(unfilled.list.primitives, hollow.list.primitives);
}

TEST(TextPrimitives, StrokeFontTextIgnoresTextFill) {
    const doc::Entity e = entity(text("AB", false));
    const Drawn zero = draw(drawing(0), e);
    const Drawn one = draw(drawing(1), e);
    EXPECT_GT(zero.count(PrimitiveKind::Stroke), 0u);
    EXPECT_EQ(zero.list.primitives, one.list.primitives);
    EXPECT_EQ(zero.list.stroke_points, one.list.stroke_points);
}

TEST(TextPrimitives, TextSmallOnScreenIsDrawnAsBoxesOnePerGlyph) {
    // Height 10, detail size 100: the em is far less than two tolerances.
    RenderSettings s;
    s.detail_size = 100.0;
    const Drawn d = draw(drawing(), entity(text("ABC", true)), s);
    ASSERT_EQ(d.count(PrimitiveKind::Triangles), 3u);
    for (const auto& p : d.list.primitives) EXPECT_EQ(p.count, 6u);
}

TEST(TextPrimitives, PlotBuildsRecordOneRunPerOutlineGlyphAtFullQuality) {
    RenderSettings s;
    s.detail_size = 100.0;  // ignored by plots
    const std::array<double, 6> shift{2, 0, 0, 2, 100, 50};
    const Drawn d = draw(drawing(), entity(text("AB", true)), s, true, shift);
    ASSERT_EQ(d.count(PrimitiveKind::Triangles), 2u);
    ASSERT_EQ(d.list.text_runs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TextRun& run = d.list.text_runs[i];
        ASSERT_LT(run.glyph.primitive, d.list.primitives.size());
        const Primitive& p = d.list.primitives[run.glyph.primitive];
        EXPECT_EQ(p.kind, PrimitiveKind::Triangles);
        EXPECT_EQ(run.fill_points, p.count);
        EXPECT_GT(p.count, 6u);  // the outline, not a box
        EXPECT_EQ(run.glyph.character, i == 0 ? U'A' : U'B');
        EXPECT_LE(run.min.x, run.max.x);
        EXPECT_GE(run.min.x, 100.0 - 1e-9);  // in output units
        // One em along x, doubled by the map.
        EXPECT_GT(run.glyph.x_axis.x, 20.0);
        EXPECT_NEAR(run.glyph.x_axis.y, 0.0, 1e-9);
    }
    EXPECT_NEAR(d.list.text_runs[0].glyph.origin.x, 100.0, 1e-9);
    EXPECT_NEAR(d.list.text_runs[0].glyph.origin.y, 50.0, 1e-9);
    // The screen build records none.
    EXPECT_TRUE(draw(drawing(), entity(text("AB", true))).list.text_runs.empty());
    // Multiline text records its glyphs the same way, whatever run they are in.
    doc::MText m;
    m.height = 5.0;
    m.style = "Outline";
    m.contents = "A{\\C1;B}C";
    const Drawn md = draw(drawing(), entity(m), s, true);
    ASSERT_EQ(md.list.text_runs.size(), 3u);
    for (const TextRun& run : md.list.text_runs)
        EXPECT_EQ(md.list.primitives.at(run.glyph.primitive).count, run.fill_points);
    EXPECT_EQ(md.list.text_runs[2].glyph.character, U'C');
}

TEST(TextPrimitives, TextsOrientedToTheLayoutAreDrawnUnturned) {
    doc::MText m;
    m.height = 5.0;
    m.contents = "TEXT";
    const doc::Document d = drawing();
    const Drawn straight = draw(d, entity(m));
    m.rotation = std::numbers::pi / 4;
    doc::Entity oriented = entity(m);
    oriented.common.xdata = {{1001, "AcadAnnoPO"}, {1070, "1"}};
    EXPECT_EQ(draw(d, oriented).list.stroke_points, straight.list.stroke_points);
    oriented.common.xdata = {{1001, "AcadAnnoPO"}, {1070, "0"}};
    EXPECT_NE(draw(d, oriented).list.stroke_points, straight.list.stroke_points);

    doc::Text t = text("T", false);
    const Drawn plain = draw(d, entity(t));
    t.rotation = 1.0;
    doc::Entity turned = entity(t);
    turned.common.xdata = {{1001, "acadannopo"}, {1070, "2"}};
    EXPECT_EQ(draw(d, turned).list.stroke_points, plain.list.stroke_points);
}

TEST(TextPrimitives, AttributeDefinitionsShowTheirTagWhateverTheTextSwitch) {
    doc::AttDef a;
    a.tag = "TAG";
    a.text = text("value", false);
    RenderSettings no_text;
    no_text.text = false;
    const Drawn tag = draw(drawing(), entity(a), no_text);
    const Drawn same = draw(drawing(), entity(text("TAG", false)));
    EXPECT_EQ(tag.list.stroke_points, same.list.stroke_points);
    EXPECT_TRUE(draw(drawing(), entity(text("TAG", false)), no_text).list.primitives.empty());
}

TEST(TextPrimitives, MTextRunsTakeTheirColourOverrides) {
    doc::MText m;
    m.height = 5.0;
    m.contents = "A{\\C7;B}{\\C0;C}";
    doc::Entity e = entity(m);
    e.common.color = doc::Color::index(1);
    const Drawn d = draw(drawing(), e);
    ASSERT_FALSE(d.list.primitives.empty());
    std::size_t flagged = 0, red = 0;
    for (const auto& p : d.list.primitives) {
        if (p.follow_background) {
            ++flagged;
            EXPECT_EQ((std::array{p.r, p.g, p.b}), (std::array<std::uint8_t, 3>{255, 255, 255}));
        } else {
            ++red;
            EXPECT_EQ((std::array{p.r, p.g, p.b}), (std::array<std::uint8_t, 3>{255, 0, 0}));
        }
    }
    EXPECT_GT(flagged, 0u);
    EXPECT_GT(red, 1u);  // A and C
}

TEST(TextPrimitives, OutlinesWithoutAGlyphRecordAreFilledFromTheirOwnRings) {
    // Outlines 0 and 2 are glyphs of a face, outline 1 (a fallback drawing,
    // say) has no record: records are matched by outline index, not position.
    auto face = fonts::find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    fonts::GlyphGeometry g;
    fonts::GlyphRecord r;
    r.face = *face;
    r.glyph_id = static_cast<std::uint16_t>(*fonts::face_glyph(*face, 'I'));
    r.character = 'I';
    r.x_edge = {10, 0};
    r.y_edge = {0, 10};
    g.add_outline({{{0, 0}, {1, 0}, {1, 1}}}, &r);
    g.add_outline({{{100, 0}, {104, 0}, {104, 4}, {100, 4}}}, nullptr);
    r.origin = {200, 0};
    g.add_outline({{{200, 0}, {201, 0}, {201, 1}}}, &r);

    const doc::Document d;
    PrimitiveBuilder b(std::make_shared<const RenderSettings>(), nullptr, nullptr, true);
    DrawContext ctx;
    ctx.document = &d;
    draw_glyph_geometry(b, ctx, ResolvedColor{}, 0.0f, g);
    ASSERT_EQ(b.list.primitives.size(), 3u);
    ASSERT_EQ(b.list.text_runs.size(), 2u);
    EXPECT_EQ(b.list.text_runs[0].glyph.primitive, 0u);
    EXPECT_EQ(b.list.text_runs[1].glyph.primitive, 2u);
    EXPECT_EQ(b.list.text_runs[1].glyph.origin, (Vec2{200, 0}));
    // The unrecorded outline is its own square, 4 by 4.
    const auto square = b.list.points(b.list.primitives[1]);
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < square.size(); i += 3)
        area += std::abs((square[i + 1] - square[i]).cross(square[i + 2] - square[i])) / 2.0;
    EXPECT_NEAR(area, 16.0, 1e-9);
}

// What the sheet writers rely on: every run of a plotted layout names a
// triangles primitive with the expected number of points, also for text
// seen through a viewport, whose contents are clipped and folded in.
TEST(TextPrimitives, PlottedLayoutsKeepTheirTextRunsMatched) {
    doc::Document d = drawing();
    doc::Text model_text = text("MOD", true);
    model_text.insert = {-5, 0, 0};
    ASSERT_TRUE(d.add_entity(doc::Space::model(), doc::Common{}, model_text));
    const auto paper = doc::Space::paper("Layout1");
    doc::Viewport own;
    own.id = 1;
    ASSERT_TRUE(d.add_entity(paper, doc::Common{}, own));
    doc::Viewport view;
    view.id = 2;
    view.center = {100, 100, 0};
    view.width = 80;
    view.height = 60;
    view.view_center = {0, 0};
    view.view_height = 60;
    ASSERT_TRUE(d.add_entity(paper, doc::Common{}, view));
    doc::Text paper_text = text("PS", true);
    paper_text.insert = {10, 10, 0};
    ASSERT_TRUE(d.add_entity(paper, doc::Common{}, paper_text));

    const DisplayList plot = build_display_list(d, paper, RenderSettings{}, true);
    ASSERT_EQ(plot.text_runs.size(), 5u);
    std::u32string characters;
    for (const TextRun& run : plot.text_runs) {
        ASSERT_LT(run.glyph.primitive, plot.primitives.size());
        const Primitive& p = plot.primitives[run.glyph.primitive];
        EXPECT_EQ(p.kind, PrimitiveKind::Triangles);
        EXPECT_EQ(p.count, run.fill_points);
        characters += run.glyph.character;
    }
    EXPECT_EQ(characters, U"MODPS");
    // The model text is seen through the viewport centred at (100, 100).
    EXPECT_NEAR(plot.text_runs[0].glyph.origin.x, 95.0, 1e-6);
    EXPECT_NEAR(plot.text_runs[0].glyph.origin.y, 100.0, 1e-6);
    EXPECT_TRUE(build_display_list(d, paper, RenderSettings{}, false).text_runs.empty());
}

TEST(PlaceGlyphGeometry, TurnsAboutTheOriginThenMoves) {
    fonts::GlyphGeometry g;
    g.strokes = {{{1, 0}, {2, 0}}};
    fonts::GlyphRecord r;
    r.origin = {1, 0};
    r.x_edge = {10, 0};
    r.y_edge = {0, 10};
    g.add_outline({{{1, 0}, {1, 1}, {0, 1}}}, &r);
    place_glyph_geometry(g, {5, 5}, std::numbers::pi / 2);
    EXPECT_NEAR(g.strokes[0][1].x, 5.0, 1e-12);
    EXPECT_NEAR(g.strokes[0][1].y, 7.0, 1e-12);
    EXPECT_NEAR(g.outlines[0][0][1].x, 4.0, 1e-12);
    EXPECT_NEAR(g.glyph_records[0].origin.y, 6.0, 1e-12);
    EXPECT_NEAR(g.glyph_records[0].x_edge.x, 0.0, 1e-12);  // edges only turned
    EXPECT_NEAR(g.glyph_records[0].x_edge.y, 10.0, 1e-12);
}

}  // namespace
}  // namespace plandrix::render
