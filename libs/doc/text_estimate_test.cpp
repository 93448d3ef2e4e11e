#include "doc/text_estimate.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using geom::Extents;

using extents::is_blank_text;
using extents::mtext_estimate;
using extents::text_estimate;

constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Extents box(double x0, double y0, double x1, double y1) { return Extents{{x0, y0}, {x1, y1}}; }

void expect_box(const Extents& got, const Extents& want, const std::string& what = "") {
    EXPECT_NEAR(got.min.x, want.min.x, kEps) << what;
    EXPECT_NEAR(got.min.y, want.min.y, kEps) << what;
    EXPECT_NEAR(got.max.x, want.max.x, kEps) << what;
    EXPECT_NEAR(got.max.y, want.max.y, kEps) << what;
}

Text text(std::string value, double height, TextHAlign h = TextHAlign::Left, TextVAlign v = TextVAlign::Baseline) {
    Text t;
    t.value = std::move(value);
    t.height = height;
    t.halign = h;
    t.valign = v;
    return t;
}

// ---------------------------------------------------------------------------
// Blank test

TEST(BlankText, WhiteSpaceAndNonBreakingSpaceCodesAreBlank) {
    struct Case { std::string text; bool blank; };
    const std::vector<Case> cases = {
        {"", true},
        {"   ", true},
        {"\\~\\~", true},
        {" \\~\t\\~ ", true},
        {"\xE3\x80\x80\xC2\xA0", true},  // ideographic space, no-break space
        {"\\P", false},                 // a paragraph break is not white space
        {"%%c", false},
        {"a", false},
        {"\\~x\\~", false},
        {"\\\\~", false},  // the first backslash is left over
        {"\\", false},
        {"\xFF", false},  // a malformed byte is a character like any other
    };
    for (const Case& c : cases) EXPECT_EQ(is_blank_text(c.text), c.blank) << "'" << c.text << "'";
}

// ---------------------------------------------------------------------------
// Single-line estimate

TEST(TextEstimate, AnEmptyValueCountsAsOneCharacter) {
    expect_box(text_estimate(text("", 2.5), 0), box(0, 0, 2.25, 2.5));
}

TEST(TextEstimate, WidthFactorIsUsedByMagnitudeAndNeverBelowOneHundredth) {
    struct Case { double factor; double width; };
    const Case cases[] = {
        {0.0, 3 * 0.9 * 0.01}, {-2.0, 3 * 0.9 * 2.0}, {kNaN, 3 * 0.9 * 0.01}, {0.5, 3 * 0.9 * 0.5},
    };
    for (const Case& c : cases) {
        Text t = text("ABC", 1.0);
        t.width_factor = c.factor;
        expect_box(text_estimate(t, 3), box(0, 0, c.width, 1), std::to_string(c.factor));
    }
}

TEST(TextEstimate, AlignmentPlacesTheBoxAroundItsAnchor) {
    using H = TextHAlign;
    using V = TextVAlign;
    // "AB", height 2: 3.6 wide. The second point is (10, 0), the first (0, 0).
    struct Case { H h; V v; Extents want; };
    const Case cases[] = {
        {H::Left, V::Baseline, box(0, 0, 3.6, 2)},          // first point
        {H::Left, V::Top, box(10, -2, 13.6, 0)},           // second point, top on it
        {H::Center, V::Baseline, box(8.2, 0, 11.8, 2)},
        {H::Right, V::Bottom, box(6.4, 2.0 / 3, 10, 2.0 / 3 + 2)},
        {H::Middle, V::Baseline, box(8.2, -1, 11.8, 1)},   // middle ignores valign
        {H::Middle, V::Top, box(8.2, -1, 11.8, 1)},
        {H::Center, V::Middle, box(8.2, -1, 11.8, 1)},
        {H::Aligned, V::Top, box(0, -2, 3.6, 0)},          // first point, no shift along
        {H::Fit, V::Middle, box(0, -1, 3.6, 1)},
    };
    for (const Case& c : cases) {
        Text t = text("AB", 2.0, c.h, c.v);
        t.align_pt = Vec3{10, 0, 0};
        expect_box(text_estimate(t, 2), c.want, std::to_string(int(c.h)) + "/" + std::to_string(int(c.v)));
    }
}

TEST(TextEstimate, WithoutASecondPointTheFirstIsTheAnchor) {
    Text t = text("AB", 2.0, TextHAlign::Center);
    t.insert = {5, 5, 9};
    expect_box(text_estimate(t, 2), box(3.2, 5, 6.8, 7));
}

TEST(TextEstimate, RotationTurnsTheBoxAboutTheAnchor) {
    Text t = text("A", 1.0);
    t.rotation = std::numbers::pi / 2;
    expect_box(text_estimate(t, 1), box(-1, 0, 0, 0.9));
}

TEST(TextEstimate, CornersThatAreNotFiniteAreLeftOut) {
    // Only the corner on the anchor stays finite.
    EXPECT_EQ(text_estimate(text("A", kInf), 1), box(0, 0, 0, 0));
    EXPECT_EQ(text_estimate(text("A", kNaN), 1), box(0, 0, 0, 0));
    Text t = text("A", 1.0);
    t.rotation = kNaN;
    EXPECT_TRUE(text_estimate(t, 1).is_empty());
    t = text("A", 1.0);
    t.insert = {kInf, 0, 0};
    EXPECT_TRUE(text_estimate(t, 1).is_empty());
}

// ---------------------------------------------------------------------------
// Multiline estimate

MText mtext(std::string contents, double height, double width = 0.0, std::uint8_t attach = 1) {
    MText m;
    m.contents = std::move(contents);
    m.height = height;
    m.width = width;
    m.attach = attach;
    return m;
}

TEST(MTextEstimate, ParagraphsGiveLinesAndTheLongestGivesTheWidth) {
    struct Case { std::string contents; double width; Extents want; };
    const std::vector<Case> cases = {
        {"AB\\PCDEF", 0.0, box(0, -3.32, 3.2, 0)},
        {"AB\\PCDEF", 2.0, box(0, -3.32, 2, 0)},     // narrower reference width
        {"AB\\PCDEF", 10.0, box(0, -3.32, 3.2, 0)},  // the estimate is narrower
        {"AB\\P", 0.0, box(0, -3.32, 1.6, 0)},       // a trailing break adds a line
        {"\\P", 0.0, box(0, -3.32, 0, 0)},
        {"\xC3\xA9t\xC3\xA9", 0.0, box(0, -1.66, 2.4, 0)},  // characters, not bytes
        {"", 0.0, box(0, -1.66, 0, 0)},
    };
    for (const Case& c : cases) expect_box(mtext_estimate(mtext(c.contents, 1.0, c.width)), c.want, c.contents);
}

TEST(MTextEstimate, ColumnsSetWidthAndHeight) {
    struct Case { std::uint16_t count; double gutter; double height; std::vector<double> heights; double w; double h; };
    const std::vector<Case> cases = {
        {3, 1.0, 0.0, {}, 32.0, 1.66},
        {0, 1.0, 0.0, {}, 10.0, 1.66},
        {2, -5.0, 0.0, {}, 20.0, 1.66},  // a negative gutter counts 0
        {1, 0.0, 5.0, {2, 7}, 10.0, 7.0},
        {1, 0.0, 5.0, {}, 10.0, 5.0},
        {1, 0.0, 5.0, {kNaN, 3}, 10.0, 5.0},
        {1, 0.0, 0.0, {-1, 0}, 10.0, 1.66},  // nothing positive: the estimate stays
    };
    for (const Case& c : cases) {
        MText m = mtext("A", 1.0, 10.0);
        m.columns = MTextColumns{};
        m.columns->count = c.count;
        m.columns->gutter = c.gutter;
        m.columns->height = c.height;
        m.columns->heights = c.heights;
        expect_box(mtext_estimate(m), box(0, -c.h, c.w, 0), std::to_string(c.count));
    }
    // Without a reference width the columns play no part.
    MText m = mtext("AB", 1.0, 0.0);
    m.columns = MTextColumns{};
    m.columns->count = 3;
    m.columns->gutter = 1.0;
    m.columns->height = 9.0;
    expect_box(mtext_estimate(m), box(0, -1.66, 1.6, 0));
}

TEST(MTextEstimate, AttachmentPlacesTheInsertPoint) {
    // 2 wide, 3 high.
    struct Case { std::uint8_t attach; Extents want; };
    const Case cases[] = {
        {1, box(0, -3, 2, 0)},  {2, box(-1, -3, 1, 0)},  {3, box(-2, -3, 0, 0)},
        {4, box(0, -1.5, 2, 1.5)}, {5, box(-1, -1.5, 1, 1.5)}, {6, box(-2, -1.5, 0, 1.5)},
        {7, box(0, 0, 2, 3)},   {8, box(-1, 0, 1, 3)},   {9, box(-2, 0, 0, 3)},
        {0, box(0, -3, 2, 0)},  {12, box(0, -3, 2, 0)},
    };
    for (const Case& c : cases) {
        MText m = mtext("A", 1.0, 2.0, c.attach);
        m.columns = MTextColumns{};
        m.columns->count = 1;
        m.columns->height = 3.0;
        expect_box(mtext_estimate(m), c.want, std::to_string(c.attach));
    }
}

TEST(MTextEstimate, RotationTurnsAboutTheInsertPoint) {
    MText m = mtext("AB\\PCDEF", 1.0);
    m.insert = {1, 1, 0};
    m.rotation = std::numbers::pi / 2;
    expect_box(mtext_estimate(m), box(1, 1, 4.32, 4.2));
    m.height = kInf;
    EXPECT_TRUE(mtext_estimate(m).is_empty());
}

// ---------------------------------------------------------------------------
// Orientation mark

TEST(LayoutOrientation, TheFirstIntegerOfTheFirstAnnoPoGroupDecides) {
    struct Case { std::vector<RawTag> xdata; bool marked; };
    const std::vector<Case> cases = {
        {{}, false},
        {{{1001, " acadANNOpo "}, {1070, " 1 "}}, true},
        {{{1001, "AcadAnnoPO"}, {1000, "x"}, {1070, "-3"}}, true},
        {{{1001, "AcadAnnoPO"}, {1070, "0"}}, false},
        {{{1001, "AcadAnnoPO"}, {1070, "1.0"}}, false},
        {{{1001, "AcadAnnoPO"}, {1070, "+"}}, false},
        {{{1001, "AcadAnnoPO"}, {1070, "99999999999999999999"}}, false},  // overflow
        {{{1001, "AcadAnnoPO"}, {1001, "OTHER"}, {1070, "1"}}, false},
        {{{1001, "AcadAnnoPO"}}, false},
        {{{1001, "OTHER"}, {1070, "1"}, {1001, "AcadAnnoPO"}, {1070, "1"}}, true},
        // Only the first group of that name is examined.
        {{{1001, "AcadAnnoPO"}, {1070, "0"}, {1001, "AcadAnnoPO"}, {1070, "1"}}, false},
        {{{1000, "AcadAnnoPO"}, {1070, "1"}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Common c;
        c.xdata = cases[i].xdata;
        EXPECT_EQ(c.matches_layout_orientation(), cases[i].marked) << "case " << i;
    }
}

}  // namespace
}  // namespace plandrix::doc
