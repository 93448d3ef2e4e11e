#include "engine/cursor_snap.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using doc::Vec2;

class CursorSnapTest : public ::testing::Test {
protected:
    Session session;

    void SetUp() override {
        session.open_document(doc::Document{}, "t", std::nullopt);
        // Start from nothing but what each case turns on.
        session.settings.osmode = 0;
        session.settings.polarmode = false;
        session.settings.otrack = false;
        session.settings.snapmode = false;
        session.settings.orthomode = false;
    }

    void add_line(Vec2 a, Vec2 b) {
        doc::Document& d = doc::make_mut(session.current_document()->model);
        ASSERT_TRUE(d.add_entity(doc::Space::model(), doc::Common{},
                                 doc::EntityKind{doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}}));
    }

    static CursorSnapOptions options(std::optional<Vec2> base = std::nullopt) {
        CursorSnapOptions o;
        o.has_base = base.has_value();
        o.base = base.value_or(Vec2{});
        o.aperture = 0.5;
        o.capture = 0.1;
        return o;
    }

    static void expect_at(const CursorSnap& s, Vec2 p) {
        EXPECT_NEAR(s.point.x, p.x, 1e-9);
        EXPECT_NEAR(s.point.y, p.y, 1e-9);
    }
};

TEST(CursorSnapNoDocument, GivesTheCursorBack) {
    Session session;
    const CursorSnap s = session.cursor_snap({1.3, 2.7}, CursorSnapOptions{});
    EXPECT_EQ(s.point, (Vec2{1.3, 2.7}));
    EXPECT_FALSE(s.snap.found());
    EXPECT_FALSE(s.match);
    EXPECT_FALSE(s.pending);
}

TEST_F(CursorSnapTest, NonFiniteCursorIsLeftAlone) {
    session.settings.snapmode = true;
    const CursorSnap s = session.cursor_snap({NAN, 1}, options());
    EXPECT_TRUE(std::isnan(s.point.x));
    EXPECT_FALSE(s.snap.found());
}

TEST_F(CursorSnapTest, ObjectSnapWinsOverTheGrid) {
    add_line({0, 0}, {10, 0.3});
    session.settings.snapmode = true;
    session.settings.osmode = kOsnapEndpoint | kOsnapExtension;
    const CursorSnap s = session.cursor_snap({10.1, 0.45}, options());
    ASSERT_TRUE(s.snap.found());
    expect_at(s, {10, 0.3});
    EXPECT_FALSE(s.match);
    EXPECT_TRUE(s.pending);  // the end is a tracking candidate being hovered
    // Without modes the grid takes the same cursor.
    session.settings.osmode = 0;
    expect_at(session.cursor_snap({10.1, 0.45}, options()), {10, 0.5});
}

TEST_F(CursorSnapTest, TrackingSeesTheGridSnappedPoint) {
    session.tracking.acquire({3, 7});
    // Raw, the cursor is 0.2 off the tracking vertical: beyond the capture.
    EXPECT_FALSE(session.cursor_snap({3.2, 2.2}, options()).match);
    session.settings.snapmode = true;
    const CursorSnap s = session.cursor_snap({3.2, 2.2}, options());
    ASSERT_TRUE(s.match);
    expect_at(s, {3, 2});
    EXPECT_EQ(s.match->paths.front().label, "Temporary track point");
    EXPECT_EQ(session.tracking.current, s.match);
}

TEST_F(CursorSnapTest, OrthoAppliesOnlyWithoutAnAlignment) {
    session.settings.orthomode = true;
    struct Case {
        const char* name;
        bool no_ortho;
        bool with_track_point;
        Vec2 cursor;
        Vec2 want;
    };
    const Case cases[] = {
        {"ortho", false, false, {5, 1}, {5, 0}},
        {"prompt without ortho", true, false, {5, 1}, {5, 1}},
        {"tracking wins", false, true, {2.05, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.tracking.clear();
        if (c.with_track_point) session.tracking.acquire({2, 5});
        CursorSnapOptions o = options(Vec2{0, 0});
        o.no_ortho = c.no_ortho;
        expect_at(session.cursor_snap(c.cursor, o), c.want);
    }
    // No base point: no ortho.
    expect_at(session.cursor_snap({5, 1}, options()), {5, 1});
}

TEST_F(CursorSnapTest, PolarAnglesFollowTheLastSegment) {
    session.settings.polarmode = true;  // polar tracking
    session.settings.polarang = std::numbers::pi / 2;
    session.last_segment = std::pair{Vec2{0, 0}, Vec2{1, 1}};
    const Vec2 cursor{4, 4.05};
    EXPECT_FALSE(session.cursor_snap(cursor, options(Vec2{1, 1})).match);
    session.settings.polar_flags = 1;
    const CursorSnap s = session.cursor_snap(cursor, options(Vec2{1, 1}));
    ASSERT_TRUE(s.match);
    expect_at(s, {4.025, 4.025});
    // A base elsewhere than the segment's end measures from ANGBASE.
    EXPECT_FALSE(session.cursor_snap({4, 4.05}, options(Vec2{1, 1.5})).match);
}

TEST_F(CursorSnapTest, PolarSnapStepsAlongTheRay) {
    session.settings.polarmode = true;
    session.settings.snapmode = true;
    session.settings.polarsnap = true;
    session.settings.polardist = 10;
    for (const auto& [x, want] : std::vector<std::pair<double, double>>{{3, 10}, {13, 10}, {26, 30}}) {
        const CursorSnap s = session.cursor_snap({x, 0.05}, options(Vec2{0, 0}));
        ASSERT_TRUE(s.match);
        expect_at(s, {want, 0});
        EXPECT_EQ(session.polar_match, s.match);
    }
    // An object snap clears the kept polar match.
    add_line({50, 50}, {60, 50});
    session.settings.osmode = kOsnapEndpoint;
    ASSERT_TRUE(session.cursor_snap({50.1, 50.1}, options(Vec2{0, 0})).snap.found());
    EXPECT_FALSE(session.polar_match);
}

TEST_F(CursorSnapTest, HoverAcquiresAnEndForTracking) {
    add_line({0, 0}, {4, 0});
    session.settings.osmode = kOsnapEndpoint;
    session.settings.otrack = true;
    CursorSnapOptions o = options();
    o.now = 1.0;
    EXPECT_TRUE(session.cursor_snap({4.1, 0.1}, o).pending);
    o.now = 1.5;
    EXPECT_FALSE(session.cursor_snap({4.1, 0.1}, o).pending);
    ASSERT_EQ(session.tracking.acquired.size(), 1u);
    // Away from the line, the acquired end's vertical catches the cursor.
    o.now = 2.0;
    const CursorSnap s = session.cursor_snap({4.05, 3}, o);
    ASSERT_TRUE(s.match);
    expect_at(s, {4, 3});
    EXPECT_EQ(s.match->paths.front().label, "Endpoint");
}

}  // namespace
}  // namespace plandrix::engine
