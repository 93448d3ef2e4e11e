#include "engine/cmd/modify/purge_rules.hpp"

#include <gtest/gtest.h>

namespace plandrix::engine::cmd::modify::purge {
namespace {

doc::Entity of(doc::EntityKind kind) { return doc::Entity{doc::Handle{0x20}, {}, std::move(kind)}; }

TEST(PurgeRules, NamesThatAreProtectedCurrentOrUsed) {
    const std::set<std::string> used{"door", "walls2"};
    struct Case {
        bool (*predicate)(std::string_view, const std::set<std::string>&, std::string_view);
        std::string_view current;
        std::string_view name;
        bool purgeable;
    };
    const Case cases[] = {
        {&layer_purgeable, "Walls", "DefPoints", false},
        {&layer_purgeable, "Walls", "0", false},
        {&layer_purgeable, "Walls", "00", true},
        {&layer_purgeable, "Walls", "0 ", true},
        {&layer_purgeable, "Walls", "WALLS", false},  // current, even unused
        {&layer_purgeable, "Walls", "Door", false},   // in use
        {&layer_purgeable, "", "", false},            // two empty names are equal
        {&linetype_purgeable, "ByLayer", "BYLAYER", false},
        {&linetype_purgeable, "ByLayer", "ByBlock", false},
        {&linetype_purgeable, "Dashed", "Continuous", false},
        {&linetype_purgeable, "Dashed", "Continuous2", true},
        {&style_purgeable, "Notes", "STANDARD", false},
        {&style_purgeable, "Notes", "notes", false},
        {&style_purgeable, "Notes", "Titles", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.predicate(c.current, used, c.name), c.purgeable) << c.name;
    // Only ASCII letters fold: Ä does not match ä.
    EXPECT_TRUE(layer_purgeable("0", {"\xC3\xA4"}, "\xC3\x84"));
    EXPECT_FALSE(block_purgeable({"DOOR"}, "door"));
    EXPECT_TRUE(block_purgeable({"DOOR"}, "window"));
}

TEST(PurgeRules, ZeroLengthAndEmptyTextObjects) {
    doc::LwPolyline one;
    one.vertices = {{{1, 1}}};
    doc::LwPolyline same;
    same.vertices = {{{1, 1}, 0.5}, {{1, 1}, -1}, {{1, 1}}};
    doc::MText code;
    code.contents = "\\P";
    doc::MText blank;
    blank.contents = "\xE3\x80\x80 \xC2\xA0";  // ideographic and no-break spaces
    doc::Text spaces;
    spaces.value = " \t\n ";
    struct Case {
        std::uint8_t mode;
        doc::EntityKind kind;
        bool passes;
    };
    const Case cases[] = {
        {kZeroLength, doc::Line{{1, 2, 0}, {1, 2, 5}}, false},
        {kZeroLength, doc::Line{{1, 2, 3}, {1, 2, 3}}, true},
        {kZeroLength, doc::Line{{NAN, 2, 3}, {NAN, 2, 3}}, false},
        {kZeroLength, doc::Circle{{0, 0, 0}, -0.0}, true},
        {kZeroLength, doc::Ellipse{{0, 0, 0}, {0, 0, 0}, 1}, false},
        {kZeroLength, one, true},
        {kZeroLength, doc::LwPolyline{}, false},
        {kZeroLength, same, true},
        {kZeroLength, doc::Polyline3d{{}, false}, false},
        {kEmptyText, spaces, true},
        {kEmptyText, code, false},
        {kEmptyText, blank, true},
        {kEmptyText, doc::AttDef{}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(purge_entity_test(cases[i].mode, of(cases[i].kind)), cases[i].passes) << i;
}

TEST(PurgeRules, DimensionStyleNamesAndAnnotationCandidates) {
    doc::Dimension dim;
    EXPECT_EQ(entity_dimstyle_name(of(dim)), std::optional<std::string>{""});
    EXPECT_EQ(entity_dimstyle_name(of(doc::MLeader{})), std::nullopt);

    doc::Document document;
    doc::Layer locked;
    locked.name = "Locked";
    locked.locked = true;
    document.layers.push_back(locked);
    doc::Entity text = of(doc::MText{});
    EXPECT_FALSE(annotation_scale_candidate(document, text));  // not annotative
    text.common.anno_scales.push_back(doc::AnnoScale{});
    EXPECT_TRUE(annotation_scale_candidate(document, text));
    text.common.layer = "locked";
    EXPECT_FALSE(annotation_scale_candidate(document, text));
    text.common.layer = "Missing";
    EXPECT_TRUE(annotation_scale_candidate(document, text));
    doc::Entity leader = of(doc::Leader{});
    leader.common.anno_scales.push_back(doc::AnnoScale{});
    EXPECT_FALSE(annotation_scale_candidate(document, leader));
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify::purge
