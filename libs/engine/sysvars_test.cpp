#include "engine/sysvars.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/header.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;
using sysvars::get_var;
using sysvars::set_var;

constexpr double kPi = std::numbers::pi;

// Sets `value`. With `reads` null the set must be refused as an invalid value
// (the wording may go on, as ATTREQ's does) and leave the variable as it was;
// otherwise it must succeed and the variable then read `reads` (reals to
// 1e-9).
void check_set(Session& session, std::string_view name, const json& value, const json& reads) {
    const auto before = get_var(session, name);
    const auto r = set_var(session, name, value);
    const std::string what = std::string(name) + " " + value.dump();
    if (reads.is_null()) {
        ASSERT_FALSE(r) << what;
        EXPECT_TRUE(r.error().message().starts_with("invalid parameters for `setvar`: invalid value for " +
                                                    sysvars::normalize_name(name)))
            << what << ": " << r.error().message();
        EXPECT_EQ(get_var(session, name), before) << what;
        return;
    }
    ASSERT_TRUE(r) << what << ": " << r.error().message();
    const json got = get_var(session, name).value_or(json("<none>"));
    if (reads.is_number_float() && got.is_number()) {
        EXPECT_NEAR(got.get<double>(), reads.get<double>(), 1e-9) << what;
    } else {
        EXPECT_EQ(got, reads) << what;
    }
}

class SysvarsTest : public ::testing::Test {
protected:
    Session session;

    void open_drawing() { session.new_document(false); }
    const doc::Header& header() { return session.current_document()->model->header; }

    // The display text of a refused set, or "" when it succeeded.
    std::string set(std::string_view name, const json& value) {
        const auto r = set_var(session, name, value);
        return r ? std::string() : r.error().message();
    }
    json get(std::string_view name) { return get_var(session, name).value_or(json("<none>")); }
};

TEST_F(SysvarsTest, FreshSessionReadsTheDefaults) {
    struct Case {
        std::string_view name;
        json value;
    };
    const Case cases[] = {
        {"AUTOSNAP", 61},       {"SELECTIONCYCLING", -2}, {"PICKDRAG", 2},       {"ANNOAUTOSCALE", -4},
        {"POLARANG", 90.0},     {"OSMODE", 4133},         {"PICKBOX", 3.0},      {"GRIDMODE", 1},
        {"ORTHOMODE", 0},       {"SNAPISOPAIR", 0},       {"MAXARRAY", 100000},  {"POLARADDANG", ""},
        {"ATTREQ", 1},          {"AUDITCTL", 0},          {"TRANSPARENCYDISPLAY", 1},
        {"OBJECTISOLATIONMODE", 0},
        {"LASTPOINT", json::array({0.0, 0.0, 0.0})},
        {"SNAPUNIT", json::array({0.5, 0.5})},
        {"AREA", 0.0},          {"CMDNAMES", ""},         {"CMDACTIVE", 0},      {"PLATFORM", "windows"},
        // Without a drawing: the flags read 0 and the names are empty.
        {"CTAB", ""},           {"DWGNAME", ""},          {"DBMOD", 0},          {"TILEMODE", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(get(c.name), c.value) << c.name;
    // Drawing values without a drawing, and unknown names, give nothing.
    for (std::string_view name : {"VIEWSIZE", "EXTMIN", "ANGBASE", "LUNITS", "DIMSCALE", "NOSUCHVAR", ""}) {
        EXPECT_EQ(get_var(session, name), std::nullopt) << name;
    }
}

TEST_F(SysvarsTest, NamesAreTrimmedAndUpperCased) {
    ASSERT_EQ(set("  osmode\t", 7), "");
    for (std::string_view name : {"osmode", " OSMODE ", "OsMode", "OSMODE"}) EXPECT_EQ(get(name), 7) << name;
    EXPECT_EQ(sysvars::normalize_name("\u00a0dwgname "), "DWGNAME");
    // Only ASCII letters change case.
    EXPECT_EQ(sysvars::normalize_name("\xC3\xA9x"), "\xC3\xA9X");
}

TEST_F(SysvarsTest, SettingsRulesClampOrRefuse) {
    struct Case {
        std::string_view name;
        json value;
        json reads;  // after the set; null when refused
    };
    const Case cases[] = {
        // Clamped reals.
        {"PICKBOX", 80, 50.0},
        {"APERTURE", 0, 1.0},
        {"GRIPSIZE", 300, 255.0},
        {"CURSORSIZE", "1'", 12.0},
        {"GRIDMAJOR", 2.9, 2},
        {"GRIDMAJOR", 500, 100},
        {"MAXARRAY", 5, 100},
        // Integer ranges.
        {"ZOOMFACTOR", 2, nullptr},
        {"ZOOMFACTOR", 101, nullptr},
        {"ZOOMFACTOR", 100, 100},
        {"GRIPS", true, 1},
        {"GRIPS", 1.0, nullptr},
        {"GRIPS", " 2 ", 2},
        {"WINDOWAREACOLOR", 0, nullptr},
        {"WINDOWAREACOLOR", 255, 255},
        {"SELECTIONPREVIEW", 4, nullptr},
        // OSMODE: non-negative integers and digit texts only.
        {"OSMODE", "4133", 4133},
        {"OSMODE", 32767, 32767},
        {"OSMODE", -1, nullptr},
        {"OSMODE", 5.0, nullptr},
        {"OSMODE", true, nullptr},
        {"OSMODE", 32768, nullptr},
        // Switches.
        {"ORTHOMODE", true, 1},
        {"ORTHOMODE", -3, 1},
        {"ORTHOMODE", "0", 0},
        {"ORTHOMODE", 1.0, nullptr},
        {"CMDECHO", 2, nullptr},
        {"CMDECHO", 0, 0},
        {"SNAPTYPE", 1, 1},
        {"SNAPTYPE", 2, nullptr},
        {"QPMODE", -5, 0},
        {"QPMODE", 5, 1},
        // Special forms.
        {"AUTOSNAP", 63, 61},
        {"AUTOSNAP", 0, 37},
        {"AUTOSNAP", 64, nullptr},
        {"PICKDRAG", 1, nullptr},
        {"PICKDRAG", 0, 0},
        {"ANNOAUTOSCALE", 0, -4},
        {"ANNOAUTOSCALE", 3, 4},
        {"ANNOAUTOSCALE", 5, nullptr},
        {"SELECTIONCYCLING", -1, -1},
        {"SELECTIONCYCLING", 0, 0},
        {"SELECTIONCYCLING", 2, 2},
        {"SELECTIONCYCLING", 3, nullptr},
        {"POLARANG", 45, 45.0},
        {"POLARANG", 0, nullptr},
        {"POLARDIST", 1e12, nullptr},
        {"POLARDIST", 0, 0.0},
        {"SNAPISOPAIR", 2, 2},
        {"SNAPISOPAIR", 3, nullptr},
        {"ATTREQ", 0, 0},
        {"ATTREQ", 1.0, 1},
        {"ATTREQ", 2, nullptr},
    };
    for (const Case& c : cases) {
        Session fresh;
        check_set(fresh, c.name, c.value, c.reads);
    }
}

TEST_F(SysvarsTest, RefusalWordingIsExact) {
    EXPECT_EQ(set("zoomfactor", 2), "invalid parameters for `setvar`: invalid value for ZOOMFACTOR");
    EXPECT_EQ(set("attreq", 5), "invalid parameters for `setvar`: invalid value for ATTREQ (0 or 1)");
    for (std::string_view name : {"CTAB", "dwgname", "CANNOSCALEVALUE", "LastPoint", "UNDOCTL"}) {
        EXPECT_EQ(set(name, "x"),
                  "invalid parameters for `setvar`: " + sysvars::normalize_name(name) + " is read-only");
    }
    EXPECT_EQ(set("OBJECTISOLATIONMODE", 1),
              "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet");
    EXPECT_EQ(set("OBJECTISOLATIONMODE", 0), "");
    EXPECT_EQ(set("OBJECTISOLATIONMODE", 2), "invalid parameters for `setvar`: invalid value for OBJECTISOLATIONMODE");
    EXPECT_TRUE(sysvars::is_read_only(" ctab "));
    EXPECT_FALSE(sysvars::is_read_only("OSMODE"));
}

TEST_F(SysvarsTest, PolarAdditionalAngles) {
    EXPECT_EQ(set("POLARADDANG", " 10 ; 20;; 30 "), "");
    ASSERT_EQ(session.settings.polaraddang.size(), 3u);
    EXPECT_NEAR(session.settings.polaraddang[1], kPi / 9.0, 1e-15);
    EXPECT_EQ(get("POLARADDANG"), "10;20;30");

    EXPECT_EQ(set("POLARADDANG", "1;2;3;4;5;6;7;8;9;10;11"),
              "invalid parameters for `setvar`: invalid value for POLARADDANG");
    EXPECT_EQ(set("POLARADDANG", "10;abc"), "invalid parameters for `setvar`: invalid value for POLARADDANG");
    EXPECT_EQ(set("POLARADDANG", "10;inf"), "invalid parameters for `setvar`: invalid value for POLARADDANG");
    EXPECT_EQ(set("POLARADDANG", true), "invalid parameters for `setvar`: invalid value for POLARADDANG");
    EXPECT_EQ(session.settings.polaraddang.size(), 3u);

    EXPECT_EQ(set("POLARADDANG", 15), "");
    EXPECT_EQ(get("POLARADDANG"), "15");
    EXPECT_EQ(set("POLARADDANG", "15;45.5"), "");
    EXPECT_EQ(get("POLARADDANG"), "15;45.5");
    EXPECT_EQ(set("POLARADDANG", " ; "), "");
    EXPECT_TRUE(session.settings.polaraddang.empty());

    const double third = 1.0 / 3.0 * kPi / 180.0;
    EXPECT_EQ(sysvars::format_polar_add_angles(std::vector<double>{third, kPi / 8.0, -0.0}), "0.333333;22.5;0");
}

TEST_F(SysvarsTest, DrawingVariablesNeedADrawingButCheckTheValueFirst) {
    EXPECT_EQ(set("LUNITS", 9), "invalid parameters for `setvar`: invalid value for LUNITS");
    EXPECT_EQ(set("LUNITS", 2), "no active document");
    EXPECT_EQ(set("SNAPUNIT", json::array({0, 1})), "invalid parameters for `setvar`: invalid value for SNAPUNIT");
    EXPECT_EQ(set("SNAPUNIT", 2), "no active document");
    // The header path needs a drawing before it looks at the value.
    EXPECT_EQ(set("MYVAR", nullptr), "no active document");
    EXPECT_EQ(set("DIMSCALE", 2), "no active document");
}

TEST_F(SysvarsTest, DrawingVariables) {
    open_drawing();
    struct Case {
        std::string_view name;
        json value;
        json reads;  // null when refused
    };
    const Case cases[] = {
        {"LUNITS", 4, 4},
        {"LUNITS", "3", 3},
        {"LUNITS", 2.0, 2},
        {"LUNITS", 0, nullptr},
        {"LUPREC", 9, nullptr},
        {"AUNITS", 4, 4},
        {"AUPREC", "1.5", nullptr},
        {"ANGBASE", 450, 90.0},
        {"ANGBASE", -90, 270.0},
        {"ANGBASE", 360, 0.0},
        {"ANGBASE", true, nullptr},
        {"GRIDUNIT", json::array({0, 0}), json::array({0.0, 0.0})},
        {"SNAPUNIT", 2, json::array({2.0, 2.0})},
        {"SNAPUNIT", "1,3", json::array({1.0, 3.0})},
        {"SNAPUNIT", json::array({0, 1}), nullptr},
        {"GRIDUNIT", json::array({-1, 1}), nullptr},
        {"CONSTRAINTINFER", true, 1},
        {"CONSTRAINTINFER", "x", nullptr},
    };
    for (const Case& c : cases) check_set(session, c.name, c.value, c.reads);
    // ANGBASE is kept in radians.
    ASSERT_EQ(set("ANGBASE", 450), "");
    EXPECT_NEAR(header().get_f64("ANGBASE", -1), kPi / 2, 1e-12);
    // Text is read in the drawing's angle units: grads here.
    ASSERT_EQ(set("AUNITS", 2), "");
    ASSERT_EQ(set("ANGBASE", "100"), "");
    EXPECT_NEAR(header().get_f64("ANGBASE", -1), kPi / 2, 1e-12);
}

TEST_F(SysvarsTest, SpacingsComeFromTheDrawingWhenUsable) {
    session.settings.snapunit = {2, 3};
    EXPECT_EQ(get("SNAPUNIT"), json::array({2.0, 3.0}));
    open_drawing();
    auto& document = doc::make_mut(session.current_document()->model);
    document.header.set("SNAPUNIT", doc::HeaderValue::Point{{0.0, 1.0, 0.0}});
    document.header.set("GRIDUNIT", doc::HeaderValue::Point{{0.0, 1.0, 0.0}});
    EXPECT_EQ(get("SNAPUNIT"), json::array({0.5, 0.5}));
    EXPECT_EQ(get("GRIDUNIT"), json::array({0.0, 1.0}));
}

TEST_F(SysvarsTest, HeaderPathKeepsTheKindOfAVariable) {
    open_drawing();
    EXPECT_EQ(set("MYVAR", "abc"), "");
    EXPECT_EQ(header().get("MYVAR")->value, (doc::HeaderValue(doc::HeaderValue::Text{"abc"}).value));
    EXPECT_EQ(set("MYVAR", 5), "");
    EXPECT_EQ(get("MYVAR"), "5");
    EXPECT_EQ(set("MYVAR", true), "invalid parameters for `setvar`: invalid value for MYVAR");
    EXPECT_EQ(get("MYVAR"), "5");

    struct Case {
        std::string_view name;
        json first;
        json then;
        json reads;  // null when the second set is refused
    };
    const Case cases[] = {
        {"NEWINT", " 12 ", 3.0, 3},
        {"NEWINT2", 12, 3.5, nullptr},
        {"NEWINT3", 12, "x", nullptr},
        {"NEWREAL", 1.5, 2, 2.0},
        {"NEWREAL2", "1.5", "abc", nullptr},
        {"NEWTEXT", " a b ", 2.5, "2.5"},
        {"NEWPOINT", json::array({1, 2}), "3,4", json{{"x", 3.0}, {"y", 4.0}, {"z", 0.0}}},
        {"NEWPOINT2", json{{"x", 1}, {"y", 2}}, "abc", nullptr},
        {"BIG", 18446744073709551615ull, 1, 1.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set(c.name, c.first), "") << c.name;
        check_set(session, c.name, c.then, c.reads);
    }
    // A text keeps its blanks; null, infinite reals and odd values are refused.
    EXPECT_EQ(get("NEWTEXT"), "2.5");
    ASSERT_EQ(set("SPACED", " a b "), "");
    EXPECT_EQ(get("SPACED"), " a b ");
    EXPECT_EQ(set("NOPE", nullptr), "invalid parameters for `setvar`: invalid value for NOPE");
    EXPECT_EQ(set("NOPE", json::array({"a"})), "invalid parameters for `setvar`: invalid value for NOPE");
    EXPECT_EQ(get_var(session, "NOPE"), std::nullopt);
}

TEST_F(SysvarsTest, DimVariablesOverrideTheStyleThroughTheHeader) {
    open_drawing();
    const json style_scale = get("DIMSCALE");
    ASSERT_TRUE(style_scale.is_number()) << style_scale.dump();
    EXPECT_EQ(set("DIMSCALE", 2), "");
    EXPECT_EQ(get("DIMSCALE"), 2.0);
    EXPECT_EQ(header().get("DIMSCALE")->value, (doc::HeaderValue(doc::HeaderValue::Real{2.0}).value));
    const doc::Document& document = *session.current_document()->model;
    EXPECT_EQ(document.dim_style(header().get_str("DIMSTYLE", "Standard"))->to_json()["scale"], style_scale);

    EXPECT_EQ(set("DIMSCALE", "abc"), "invalid parameters for `setvar`: invalid value for DIMSCALE");
    EXPECT_EQ(get("DIMSCALE"), 2.0);
}

TEST_F(SysvarsTest, DrawingStateVariables) {
    open_drawing();
    EXPECT_EQ(get("CTAB"), "Model");
    EXPECT_EQ(get("TILEMODE"), 1);
    EXPECT_EQ(get("DWGNAME"), session.current_document()->title);
    EXPECT_EQ(get("DWGTITLED"), 0);
    EXPECT_EQ(get("DWGPREFIX"), "");
    EXPECT_EQ(get("DBMOD"), 0);
    EXPECT_EQ(get("UNDOCTL"), 1 + 4 + 16 + 32);
    EXPECT_EQ(get("UNDOMARKS"), 0);
    EXPECT_EQ(get("CECOLOR"), "BYLAYER");
    EXPECT_EQ(get("CANNOSCALEVALUE"), 1.0);
    EXPECT_EQ(get("VIEWSIZE"), 10.0);

    // A write copies the drawing, which then differs from the saved one; an
    // undo snapshot taken before keeps the old value.
    const doc::Shared<doc::Document> before = session.current_document()->model;
    ASSERT_EQ(set("MYVAR", 1), "");
    EXPECT_EQ(get("DBMOD"), 1);
    EXPECT_EQ(before->header.get("MYVAR"), nullptr);

    DocumentEntry& entry = *session.current_document();
    entry.current_space = doc::Space::paper("Layout1");
    EXPECT_EQ(get("CTAB"), "Layout1");
    EXPECT_EQ(get("TILEMODE"), 0);

    auto& document = doc::make_mut(entry.model);
    document.header.set("CECOLOR", doc::HeaderValue::Int{0});
    EXPECT_EQ(get("CECOLOR"), "BYBLOCK");
    document.header.set("CECOLOR", doc::HeaderValue::Int{7});
    EXPECT_EQ(get("CECOLOR"), "7");
    document.header.set("CECOLOR_RGB", doc::HeaderValue::Int{0x0A141E});
    EXPECT_EQ(get("CECOLOR"), "RGB:10,20,30");
}

TEST_F(SysvarsTest, DrawingPrefix) {
    EXPECT_EQ(sysvars::drawing_prefix("/tmp/plans/a.dwg"), "/tmp/plans\\");
    // A relative path is taken from the current folder.
    const std::string relative = sysvars::drawing_prefix("a.dwg");
    EXPECT_TRUE(relative.starts_with("/")) << relative;
    EXPECT_TRUE(relative.ends_with("\\")) << relative;
    EXPECT_EQ(sysvars::drawing_prefix(""), "");
}

TEST_F(SysvarsTest, ListingOfAllVariables) {
    open_drawing();
    auto& document = doc::make_mut(session.current_document()->model);
    document.header.set("PLANDRIX_SECRET", doc::HeaderValue::Int{1});
    document.header.set("ANGBASE", doc::HeaderValue::Real{kPi});
    document.header.set("OSMODE", doc::HeaderValue::Int{1});
    const json all = sysvars::profile_vars(session);
    ASSERT_TRUE(all.is_object());
    EXPECT_FALSE(all.contains("PLANDRIX_SECRET"));
    EXPECT_EQ(all["ANGBASE"], 180.0);
    // The session's value replaces a header variable of the same name.
    EXPECT_EQ(all["OSMODE"], 4133);
    EXPECT_EQ(all["AUTOSNAP"], 61);
    EXPECT_EQ(all["ATTREQ"], 1);
    EXPECT_TRUE(all.contains("DIMJOGANG"));
    EXPECT_TRUE(all.contains("LUNITS"));

    // Without a drawing: the session's variables only.
    Session bare;
    const json few = sysvars::profile_vars(bare);
    EXPECT_EQ(few["OSMODE"], 4133);
    EXPECT_FALSE(few.contains("LUNITS"));
    EXPECT_FALSE(few.contains("DIMSCALE"));
}

}  // namespace
}  // namespace plandrix::engine
