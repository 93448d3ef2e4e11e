#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "doc/tables.hpp"
#include "engine/drafting_settings_json.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using nlohmann::json;

doc::HeaderValue pt(double x, double y) { return doc::HeaderValue::Point{{x, y, 0.0}}; }

// The settings view of a new session, member by member in its order.
const char* const kDefaultView = R"({
  "osmode": 4133, "orthomode": false, "polarmode": true, "polarang": 1.5707963267948966,
  "gridmode": true, "snapmode": false, "snapunit": [0.5, 0.5], "osnaphatch": false,
  "gridunit": [0.5, 0.5], "gridmajor": 5, "zoomfactor": 60, "measureinit": false,
  "viewLayerSnapshot": true, "dynmode": true, "dyndigrip": 31, "dyndivis": 1,
  "dynpiCartesian": false, "dynpiAbsolute": false, "dynprompt": true, "lwdisplay": false,
  "transparencyDisplay": true, "plotTransparencyOverride": 1, "selectionCycling": false,
  "selectionCyclingDisplay": 2, "selectsimilarmode": 130, "otrack": true, "pickbox": 3.0,
  "aperture": 10.0, "pickfirst": true, "acadlspasdoc": false, "cmdecho": true, "filedia": true,
  "pickadd": true, "pickdrag": true, "pickstyle": 1, "gripsize": 5.0, "cursorsize": 5.0,
  "maxarray": 100000, "isodraft": false, "isoplane": "left", "annoallvisible": true,
  "annoautoscale": false, "qpmode": false, "highlight": true, "selectioneffect": 1,
  "selectionpreview": 3, "previeweffect": 2, "previewfilter": 3, "grips": 1, "gripobjlimit": 100,
  "selectionarea": true, "windowareacolor": 150, "crossingareacolor": 100,
  "selectionareaopacity": 25, "polarFlags": 0, "polaraddang": [], "polarsnap": false,
  "polardist": 0.0, "auditctl": false, "attreq": true
})";

TEST(DraftingSettingsJson, NewSessionViewInRecordOrder) {
    const json want = json::parse(kDefaultView);
    // The view is a value tree with sorted keys; the member order lives in
    // the key table.
    const std::vector<std::string> want_keys = {
        "osmode", "orthomode", "polarmode", "polarang", "gridmode", "snapmode", "snapunit", "osnaphatch", "gridunit",
        "gridmajor", "zoomfactor", "measureinit", "viewLayerSnapshot", "dynmode", "dyndigrip", "dyndivis",
        "dynpiCartesian", "dynpiAbsolute", "dynprompt", "lwdisplay", "transparencyDisplay", "plotTransparencyOverride",
        "selectionCycling", "selectionCyclingDisplay", "selectsimilarmode", "otrack", "pickbox", "aperture",
        "pickfirst", "acadlspasdoc", "cmdecho", "filedia", "pickadd", "pickdrag", "pickstyle", "gripsize", "cursorsize",
        "maxarray", "isodraft", "isoplane", "annoallvisible", "annoautoscale", "qpmode", "highlight", "selectioneffect",
        "selectionpreview", "previeweffect", "previewfilter", "grips", "gripobjlimit", "selectionarea",
        "windowareacolor", "crossingareacolor", "selectionareaopacity", "polarFlags", "polaraddang", "polarsnap",
        "polardist", "auditctl", "attreq"};
    std::vector<std::string> keys;
    for (const DraftingSettingsField& f : kDraftingSettingsFields) keys.emplace_back(f.key);
    EXPECT_EQ(keys, want_keys);

    const json got = drafting_settings_json(DraftingSettings{});
    EXPECT_EQ(got, want) << got.dump();
    // Equal numbers compare equal across kinds; the view's kinds matter to
    // its readers.
    for (const char* real : {"polarang", "pickbox", "aperture", "gripsize", "cursorsize", "polardist"})
        EXPECT_TRUE(got[real].is_number_float()) << real;
    for (const char* whole : {"osmode", "dyndivis", "maxarray", "polarFlags", "windowareacolor"})
        EXPECT_TRUE(got[whole].is_number_unsigned()) << whole;
}

TEST(DraftingSettingsJson, ChangedFields) {
    DraftingSettings s;
    s.orthomode = true;
    s.polaraddang = {0.25, 1.5};
    s.snapunit = {2, 3};
    s.maxarray = (std::uint64_t{1} << 63) + 1;  // beyond what a double holds exactly
    s.crossingareacolor = 255;
    s.polar_flags = 10;
    s.view_layer_snapshot = false;
    const json got = drafting_settings_json(s);
    EXPECT_EQ(got["orthomode"], true);
    EXPECT_EQ(got["polaraddang"], json::parse("[0.25, 1.5]"));
    EXPECT_EQ(got["snapunit"], json::parse("[2.0, 3.0]"));
    EXPECT_EQ(got["maxarray"].get<std::uint64_t>(), (std::uint64_t{1} << 63) + 1);
    EXPECT_EQ(got["crossingareacolor"], 255);
    EXPECT_EQ(got["polarFlags"], 10);
    EXPECT_EQ(got["viewLayerSnapshot"], false);

    for (const auto& [plane, name] : {std::pair{IsoPlane::Left, "left"}, std::pair{IsoPlane::Top, "top"},
                                      std::pair{IsoPlane::Right, "right"}}) {
        s.isoplane = plane;
        EXPECT_EQ(drafting_settings_json(s)["isoplane"], name);
    }
}

TEST(SessionSummary, SettingsShowTheDrawingsSpacings) {
    Session session;
    session.settings.snapunit = {2, 3};
    session.settings.gridunit = {4, 5};
    session.settings.osmode = 7;
    // Without a drawing the session's own spacings are shown.
    json view = session.state_summary()["settings"];
    EXPECT_EQ(view["snapunit"], json::parse("[2.0, 3.0]"));
    EXPECT_EQ(view["gridunit"], json::parse("[4.0, 5.0]"));
    EXPECT_EQ(view["osmode"], 7);

    doc::Document d;
    d.header.set("SNAPUNIT", pt(0, 2));  // not positive: the fallback, not the session's
    d.header.set("GRIDUNIT", pt(0, 2));  // zero allowed
    session.open_document(std::move(d), "t", std::nullopt);
    view = session.state_summary()["settings"];
    EXPECT_EQ(view["snapunit"], json::parse("[0.5, 0.5]"));
    EXPECT_EQ(view["gridunit"], json::parse("[0.0, 2.0]"));
    EXPECT_EQ(view["osmode"], 7);
    EXPECT_EQ(view.size(), kDraftingSettingsFields.size());
    // The settings record itself keeps its own spacings.
    EXPECT_EQ(session.settings.snapunit, (doc::Vec2{2, 3}));
}

TEST(SessionKeyPoints, ModelSpaceThenBlocksAndErrors) {
    Session session;
    const auto none = session.key_points_of(doc::Handle{0x100});
    ASSERT_FALSE(none.has_value());
    EXPECT_TRUE(std::holds_alternative<CommandError::NoDocument>(none.error().kind()));

    doc::Document d;
    const doc::Handle line = *d.add_entity(doc::Space::model(), doc::Common{}, doc::Line{{0, 0, 0}, {4, 2, 0}});
    auto block = std::make_shared<doc::Block>();
    block->name = "B";
    doc::Entity circle;
    circle.handle = doc::Handle{0x9000};
    circle.kind = doc::Circle{{1, 1, 0}, 2};
    block->entities.insert(circle);
    d.insert_block(block);
    session.open_document(std::move(d), "t", std::nullopt);

    const auto in_model = session.key_points_of(line);
    ASSERT_TRUE(in_model.has_value());
    EXPECT_EQ(*in_model, (std::vector<doc::Vec2>{{0, 0}, {2, 1}, {4, 2}}));

    const auto in_block = session.key_points_of(doc::Handle{0x9000});
    ASSERT_TRUE(in_block.has_value());
    EXPECT_EQ(*in_block, (std::vector<doc::Vec2>{{1, 1}, {3, 1}, {1, 3}, {-1, 1}, {1, -1}}));

    const auto missing = session.key_points_of(doc::Handle{0x9001});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), CommandError::Kind{CommandError::Message{"no such object"}});
}

}  // namespace
}  // namespace plandrix::engine
