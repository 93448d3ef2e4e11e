#include "render/sheet.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "doc/document.hpp"

namespace plandrix::render {
namespace {

TEST(PaperTable, NamesMatchIgnoringCaseBlanksHyphensAndUnderscores) {
    struct Case {
        const char* name;
        const char* expected;  // display name, or null for none
    };
    const Case cases[] = {
        {"LETTER", "ANSI A (8.50 x 11.00 Inches)"},
        {"a-SIZE", "ANSI A (8.50 x 11.00 Inches)"},
        {"  Tabloid ", "ANSI B (11.00 x 17.00 Inches)"},
        {"A_4", "ISO A4 (210.00 x 297.00 MM)"},
        {"iso a4 (210.00 x 297.00 mm)", "ISO A4 (210.00 x 297.00 MM)"},
        {"ARCH\u00a0E1", "ARCH E1 (30.00 x 42.00 Inches)"},  // a no-break space is white space too
        {"ARCH E", "ARCH E (36.00 x 48.00 Inches)"},
        {"", nullptr},
        {" -_ ", nullptr},
        {"A7", nullptr},
    };
    for (const Case& c : cases) {
        const auto found = paper_size_by_name(c.name);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found) << c.name;
        } else {
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(found->display_name, c.expected) << c.name;
        }
    }
}

TEST(PaperTable, InchRowsHoldInchesTimes25_4AndAllRowsArePortrait) {
    ASSERT_EQ(paper_table().size(), 25u);
    const auto letter = paper_size_by_name("Letter");
    ASSERT_TRUE(letter);
    EXPECT_TRUE(letter->inch);
    EXPECT_EQ(letter->width_mm, 8.5 * 25.4);
    EXPECT_EQ(letter->height_mm, 11.0 * 25.4);
    for (const PaperSize& row : paper_table()) EXPECT_LE(row.width_mm, row.height_mm) << row.display_name;
    EXPECT_FALSE(paper_size_by_name("B5")->inch);
}

doc::Document metric() {
    doc::Document d;
    d.header.set("MEASUREMENT", doc::HeaderValue::Int{1});
    return d;
}

void expect_sheet(const Sheet& s, Vec2 paper, Vec2 lo, Vec2 hi, double unit) {
    EXPECT_NEAR(s.paper_size.x, paper.x, 1e-9);
    EXPECT_NEAR(s.paper_size.y, paper.y, 1e-9);
    EXPECT_NEAR(s.printable_min.x, lo.x, 1e-9);
    EXPECT_NEAR(s.printable_min.y, lo.y, 1e-9);
    EXPECT_NEAR(s.printable_max.x, hi.x, 1e-9);
    EXPECT_NEAR(s.printable_max.y, hi.y, 1e-9);
    EXPECT_EQ(s.mm_per_unit, unit);
}

TEST(SheetSetup, DefaultPageSetupInMetricAndImperialDrawings) {
    const auto m = sheet_setup(metric(), "Layout1");
    ASSERT_TRUE(m);
    expect_sheet(*m, {279.4, 215.9}, {6.35, 6.35}, {273.05, 209.55}, 1.0);

    doc::Document imperial;  // no MEASUREMENT at all counts as imperial
    const auto i = sheet_setup(imperial, "Layout1");
    ASSERT_TRUE(i);
    expect_sheet(*i, {11, 8.5}, {0.25, 0.25}, {10.75, 8.25}, 25.4);

    // paperMm measures the paper in millimetres even in an imperial drawing.
    imperial.layouts[0].page.paper_mm = true;
    expect_sheet(*sheet_setup(imperial, "Layout1"), {279.4, 215.9}, {6.35, 6.35}, {273.05, 209.55}, 1.0);
}

TEST(SheetSetup, PaperSidesMarginsAndOrientation) {
    struct Case {
        double width_mm, height_mm;
        std::array<double, 4> margins;
        bool landscape;
        Vec2 paper, lo, hi;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // A width of 0 falls back to 215.9 mm; portrait puts the smaller side first.
        {0, 300, {0, 0, 0, 0}, false, {215.9, 300}, {0, 0}, {215.9, 300}},
        // At most 100000 mm.
        {200000, 300, {0, 0, 0, 0}, false, {300, 100000}, {0, 0}, {300, 100000}},
        // Margins that leave no room make the whole paper printable.
        {297, 210, {150, 0, 150, 0}, true, {297, 210}, {0, 0}, {297, 210}},
        // A negative or non-finite margin counts as 0.
        {297, 210, {-5, nan, 10, 10}, true, {297, 210}, {0, 0}, {287, 200}},
    };
    for (const Case& c : cases) {
        doc::Document d = metric();
        auto& page = d.layouts[0].page;
        page.width_mm = c.width_mm;
        page.height_mm = c.height_mm;
        page.margins_mm = c.margins;
        page.landscape = c.landscape;
        const auto s = sheet_setup(d, d.layouts[0].name);
        ASSERT_TRUE(s);
        SCOPED_TRACE(c.width_mm);
        expect_sheet(*s, c.paper, c.lo, c.hi, 1.0);
    }
}

TEST(SheetSetup, LayoutFoundByExactNameThenIgnoringCase) {
    doc::Document d = metric();
    d.layouts[0].name = "Plan";
    d.layouts[1].name = "PLAN";
    d.layouts[1].page.width_mm = 420;
    d.layouts[1].page.height_mm = 297;
    EXPECT_EQ(layout_by_name(d, "PLAN"), &d.layouts[1]);
    EXPECT_EQ(layout_by_name(d, "plan"), &d.layouts[0]);
    EXPECT_EQ(sheet_setup(d, "PLAN")->paper_size.x, 420.0);
    EXPECT_EQ(sheet_setup(d, "plan")->paper_size.x, 279.4);
    EXPECT_FALSE(sheet_setup(d, "Nowhere"));
}

TEST(SheetSetup, PaperUnitOfAnEntityFollowsItsLayout) {
    doc::Document d;  // imperial
    d.layouts[1].page.paper_mm = true;
    const auto in_inches = d.add_entity(doc::Space::paper("Layout1"), {}, doc::Line{});
    const auto in_mm = d.add_entity(doc::Space::paper("Layout2"), {}, doc::Line{});
    const auto in_model = d.add_entity(doc::Space::model(), {}, doc::Line{});
    ASSERT_TRUE(in_inches && in_mm && in_model);
    EXPECT_EQ(paper_unit_of(d, *in_inches), 25.4);
    EXPECT_EQ(paper_unit_of(d, *in_mm), 1.0);
    EXPECT_EQ(paper_unit_of(d, *in_model), 25.4);
    d.header.set("MEASUREMENT", doc::HeaderValue::Int{1});
    EXPECT_EQ(paper_unit_of(d, *in_model), 1.0);
    // Only the integer 1 is metric.
    d.header.set("MEASUREMENT", doc::HeaderValue::Real{1.0});
    EXPECT_EQ(paper_unit_of(d, *in_model), 25.4);
}

TEST(PlotArea, WindowFitAndScale) {
    struct Case {
        const char* area;
        std::array<double, 4> window;
        bool to_fit;
        double scale;
        bool has_window, fit, use_scale;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"EXTENTS", {0, 0, 0, 0}, true, 2.0, false, true, false},
        {"layout", {0, 0, 0, 0}, true, 2.0, false, false, false},
        {"extents", {0, 0, 0, 0}, false, 1.0000000001, false, false, false},
        {"extents", {0, 0, 0, 0}, false, 1.5, false, false, true},
        {"layout", {0, 0, 0, 0}, false, -2.0, false, false, false},
        // Corners in any order; both sides must be positive.
        {"Window", {10, 20, 0, 0}, false, 2.0, true, false, true},
        {"window", {10, 20, 0, 0}, true, 2.0, true, true, false},
        {"window", {0, 0, 0, 5}, false, 2.0, false, false, true},
        {"window", {0, 0, inf, 5}, false, 2.0, false, false, true},
    };
    for (const Case& c : cases) {
        doc::PlotSettings page;
        page.plot_area = c.area;
        page.plot_window = c.window;
        page.scale_to_fit = c.to_fit;
        page.scale = c.scale;
        page.center = true;
        const PlotArea a = plot_area(page);
        SCOPED_TRACE(testing::Message() << c.area << " " << c.window[0] << " fit " << c.to_fit << " " << c.scale);
        EXPECT_EQ(a.window.has_value(), c.has_window);
        EXPECT_EQ(a.fit, c.fit);
        EXPECT_EQ(a.use_scale, c.use_scale);
        EXPECT_EQ(a.scale, c.scale);
        EXPECT_TRUE(a.centre);
    }
    doc::PlotSettings page;
    page.plot_area = "window";
    page.plot_window = {10, 20, 0, 0};
    const auto w = plot_area(page).window;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->min_x, 0);
    EXPECT_EQ(w->max_y, 20);
}

TEST(FitView, ScaleAndCentreOfAWindow) {
    const FitView v = fit_view(Rect{0, 0, 200, 100}, 800, 800, 0.1);
    EXPECT_DOUBLE_EQ(v.scale, 0.9 * 4.0);
    EXPECT_EQ(v.centre_x, 100);
    EXPECT_EQ(v.centre_y, 50);
    EXPECT_EQ(v.width, 800u);

    // A window of no width uses a span of 1e-9 on that side.
    const FitView thin = fit_view(Rect{5, 0, 5, 100}, 100, 100, 0);
    EXPECT_DOUBLE_EQ(thin.scale, 1.0);
    EXPECT_EQ(thin.centre_x, 5);

    // Bounds of opposite signs and huge size still give a finite centre.
    const double big = std::numeric_limits<double>::max();
    const FitView huge = fit_view(Rect{-big, -1, big, 1}, 100, 100, 0);
    EXPECT_EQ(huge.centre_x, 0);
    EXPECT_GT(huge.scale, 0);

    const FitView inverted = fit_view(Rect{10, 0, 0, 10}, 100, 100, 0);
    EXPECT_EQ(inverted.scale, 1);
    EXPECT_EQ(inverted.centre_x, 0);
}

TEST(FitView, ImageSizeForWindow) {
    const Rect wide{0, 0, 200, 100};
    struct Case {
        std::optional<std::uint32_t> w, h;
        std::uint32_t ew, eh;
    };
    const Case cases[] = {
        {8, std::nullopt, 16, 16},     // width clamped; height from the unclamped 8 → 4, then clamped
        {400, std::nullopt, 400, 200},
        {std::nullopt, 101, 202, 101},
        {std::nullopt, std::nullopt, 1600, 800},
        {10, 300, 10, 300},            // both given: unchanged, except that the height is clamped
        {10, 3, 10, 16},
    };
    for (const Case& c : cases) {
        const FitView v = image_size_for_window(wide, c.w, c.h);
        EXPECT_EQ(v.width, c.ew);
        EXPECT_EQ(v.height, c.eh);
    }
    // The height comes from the width asked for, not the clamped one.
    const FitView tall = image_size_for_window(Rect{0, 0, 10, 40}, 8, std::nullopt);
    EXPECT_EQ(tall.width, 16u);
    EXPECT_EQ(tall.height, 32u);
    const FitView square = image_size_for_window(Rect{0, 0, 0, 0}, std::nullopt, std::nullopt);
    EXPECT_EQ(square.width, 1600u);
    EXPECT_EQ(square.height, 1600u);
    const FitView v = image_size_for_window(wide, 400, std::nullopt);
    EXPECT_DOUBLE_EQ(v.scale, 2.0);
    EXPECT_EQ(v.centre_x, 100);
}

}  // namespace
}  // namespace plandrix::render
