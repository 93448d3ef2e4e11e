#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doc/document.hpp"
#include "engine/session.hpp"

namespace plandrix::engine {
namespace {

using doc::HeaderValue;

class NewEntities : public ::testing::Test {
protected:
    void SetUp() override { session.open_document(doc::Document(), "Drawing1", std::nullopt); }

    DocumentEntry& entry() { return *session.current_document(); }
    doc::Document& drawing() { return doc::make_mut(entry().model); }
    void set(std::string_view name, HeaderValue value) { drawing().header.set(name, std::move(value)); }

    const doc::Entity& added(doc::EntityKind kind) {
        auto h = session.add_entity(std::move(kind));
        EXPECT_TRUE(h.has_value()) << h.error().message();
        const doc::Entity* e = entry().model->entity(*h);
        EXPECT_NE(e, nullptr);
        return *e;
    }

    Session session;
};

doc::EntityKind a_line() { return doc::Line{{0, 0, 0}, {1, 1, 0}}; }
doc::EntityKind a_circle() { return doc::Circle{{0, 0, 0}, 2.0}; }

TEST(NewEntitiesWithoutDrawing, DefaultPropertiesAndNoDocumentError) {
    Session session;
    EXPECT_EQ(session.current_properties(), doc::Common{});
    EXPECT_TRUE(session.target_space().is_model());
    auto h = session.add_entity(a_line());
    ASSERT_FALSE(h.has_value());
    EXPECT_EQ(h.error().message(), "no active document");
}

TEST_F(NewEntities, ColourFromCecolor) {
    struct Case {
        HeaderValue value;
        doc::Color expected;
    };
    const Case cases[] = {
        {HeaderValue::Int{0}, doc::Color::by_block()},
        {HeaderValue::Int{7}, doc::Color::index(7)},
        {HeaderValue::Int{256}, doc::Color::by_layer()},
        {HeaderValue::Int{-1}, doc::Color::by_layer()},
        {HeaderValue::Int{65537}, doc::Color::index(1)},
        {HeaderValue::Text{" 3 "}, doc::Color::index(3)},
        {HeaderValue::Real{2.6}, doc::Color::index(3)},
        {HeaderValue::Text{"BYLAYER"}, doc::Color::by_layer()},
        {HeaderValue::Text{"1,2,3"}, doc::Color::by_layer()},
        {HeaderValue::Point{{1, 2, 3}}, doc::Color::by_layer()},
    };
    for (const Case& c : cases) {
        set("CECOLOR", c.value);
        EXPECT_EQ(session.current_properties().color, c.expected) << c.value.to_json().dump();
        EXPECT_EQ(added(a_line()).common.color, c.expected) << c.value.to_json().dump();
    }
}

TEST_F(NewEntities, TrueColourOverridesCecolor) {
    set("CECOLOR", HeaderValue::Int{5});
    set("CECOLOR_RGB", HeaderValue::Int{0xFF0000});
    EXPECT_EQ(added(a_line()).common.color, doc::Color::true_color({255, 0, 0}));
    set("CECOLOR_RGB", HeaderValue::Int{-1});
    EXPECT_EQ(added(a_line()).common.color, doc::Color::true_color({255, 255, 255}));
    set("CECOLOR_RGB", HeaderValue::Text{"none"});
    EXPECT_EQ(added(a_line()).common.color, doc::Color::index(5));
}

TEST_F(NewEntities, LineweightFromCelweight) {
    auto mm = [](std::uint16_t w) { return doc::Lineweight{doc::Lineweight::Mm100{w}}; };
    struct Case {
        std::int64_t value;
        doc::Lineweight expected;
    };
    const Case cases[] = {
        {-3, doc::Lineweight{doc::Lineweight::Default{}}},
        {-2, doc::Lineweight{doc::Lineweight::ByBlock{}}},
        {-1, doc::Lineweight{}},
        {0, mm(0)},
        {30, mm(30)},
        {211, mm(211)},
        {212, doc::Lineweight{}},
        {65536 + 30, mm(30)},
        {-4, doc::Lineweight{}},
    };
    for (const Case& c : cases) {
        set("CELWEIGHT", HeaderValue::Int{c.value});
        EXPECT_EQ(session.current_properties().lineweight, c.expected) << c.value;
    }
    set("CELWEIGHT", HeaderValue::Text{"thin"});
    EXPECT_EQ(session.current_properties().lineweight, doc::Lineweight{});
}

TEST_F(NewEntities, LinetypeScaleFromCeltscale) {
    struct Case {
        HeaderValue value;
        double expected;
    };
    const Case cases[] = {
        {HeaderValue::Text{"2.5"}, 2.5},
        {HeaderValue::Point{{1, 1, 0}}, 1.0},
        {HeaderValue::Text{"abc"}, 1.0},
        {HeaderValue::Int{0}, 0.0},
        {HeaderValue::Real{-2.0}, -2.0},
        {HeaderValue::Real{std::numeric_limits<double>::infinity()}, 1.0},
    };
    for (const Case& c : cases) {
        set("CELTSCALE", c.value);
        EXPECT_EQ(session.current_properties().ltscale, c.expected) << c.value.to_json().dump();
    }
}

TEST_F(NewEntities, NamesAreTakenAsStored) {
    set("CLAYER", HeaderValue::Text{" Walls "});
    set("CELTYPE", HeaderValue::Text{"DASHED"});
    set("CPLOTSTYLE", HeaderValue::Text{""});
    const doc::Entity& e = added(a_line());
    EXPECT_EQ(e.common.layer, " Walls ");
    EXPECT_EQ(e.common.linetype, "DASHED");
    EXPECT_EQ(e.common.plot_style, "");
    // The layer is created with the entity.
    EXPECT_NE(entry().model->layer(" Walls "), nullptr);

    // Values that are not texts fall back.
    set("CLAYER", HeaderValue::Int{5});
    set("CELTYPE", HeaderValue::Real{1.0});
    set("CPLOTSTYLE", HeaderValue::Int{0});
    const doc::Common props = session.current_properties();
    EXPECT_EQ(props.layer, "0");
    EXPECT_EQ(props.linetype, "ByLayer");
    EXPECT_EQ(props.plot_style, "ByLayer");
}

TEST_F(NewEntities, ThicknessOnlyForItsKinds) {
    set("THICKNESS", HeaderValue::Int{3});
    doc::Solid solid;
    doc::Trace trace;
    doc::Text text;
    text.value = "A";
    text.height = 1.0;
    const struct {
        doc::EntityKind kind;
        double expected;
    } cases[] = {
        {a_line(), 3.0},
        {doc::Point{}, 3.0},
        {a_circle(), 3.0},
        {doc::Arc{}, 3.0},
        {doc::LwPolyline{}, 3.0},
        {solid, 3.0},
        {trace, 0.0},
        {text, 0.0},
        {doc::Ellipse{}, 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(added(c.kind).common.thickness, c.expected) << c.kind.json_type();

    for (const HeaderValue& bad : {HeaderValue{HeaderValue::Text{"x"}},
                                   HeaderValue{HeaderValue::Real{std::nan("")}}}) {
        set("THICKNESS", bad);
        EXPECT_EQ(added(a_circle()).common.thickness, 0.0);
    }
}

TEST_F(NewEntities, AnnotativeKindsTakeTheCurrentScale) {
    for (doc::TextStyle& s : drawing().text_styles)
        if (s.name == "Standard") s.annotative = true;
    doc::Text text;
    text.value = "A";
    text.height = 1.0;

    set("CANNOSCALE", HeaderValue::Text{" 1:2 "});
    EXPECT_THAT(added(text).common.anno_scales, ::testing::ElementsAre(doc::AnnoScale{"1:2", 1.0, 2.0}));
    EXPECT_THAT(added(a_line()).common.anno_scales, ::testing::IsEmpty());

    set("CANNOSCALE", HeaderValue::Text{"1:3"});  // not in the list
    EXPECT_THAT(added(text).common.anno_scales, ::testing::ElementsAre(doc::AnnoScale{"1:1", 1.0, 1.0}));

    // A style that is not annotative gives no scale.
    text.style = "Other";
    EXPECT_THAT(added(text).common.anno_scales, ::testing::IsEmpty());

    // Hatches follow HPANNOTATIVE.
    set("CANNOSCALE", HeaderValue::Text{"1:4"});
    EXPECT_THAT(added(doc::Hatch{}).common.anno_scales, ::testing::IsEmpty());
    set("HPANNOTATIVE", HeaderValue::Int{1});
    EXPECT_THAT(added(doc::Hatch{}).common.anno_scales, ::testing::ElementsAre(doc::AnnoScale{"1:4", 1.0, 4.0}));
}

TEST_F(NewEntities, AddedEntityGoesToTheEndOfModelSpaceWithTheNextHandle) {
    const std::uint64_t seed = entry().model->handle_seed;
    added(a_circle());
    auto h = session.add_entity(a_line());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->value, seed + 1);
    const doc::Store& model = entry().model->model;
    EXPECT_EQ(model.len(), 2u);
    const doc::Entity* last = nullptr;
    for (const doc::Entity& e : model.iter()) last = &e;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->handle, *h);
    EXPECT_EQ(last->kind, a_line());
}

TEST_F(NewEntities, AddingKeepsTheModelSharedWithOtherHoldersIntact) {
    const doc::Shared<doc::Document> before = entry().model;
    added(a_line());
    EXPECT_NE(entry().model, before);
    EXPECT_EQ(before->model.len(), 0u);
}

TEST_F(NewEntities, TargetSpaceFollowsTheLayoutAndItsActiveViewport) {
    entry().current_space = doc::Space::paper("Layout1");
    EXPECT_EQ(session.target_space(), doc::Space::paper("Layout1"));
    auto h = session.add_entity(a_line());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(entry().model->space_of(*h), doc::Space::paper("Layout1"));

    // A viewport of zero width is not active.
    doc::Viewport vp;
    vp.width = 0.0;
    vp.height = 5.0;
    auto vp_handle = session.add_entity(vp);
    ASSERT_TRUE(vp_handle.has_value());
    entry().views.active_viewport = *vp_handle;
    EXPECT_EQ(session.target_space(), doc::Space::paper("Layout1"));

    drawing().update_entity(*vp_handle, [](doc::Entity& e) { doc::get<doc::Viewport>(e.kind).width = 8.0; });
    EXPECT_TRUE(session.target_space().is_model());
    h = session.add_entity(a_line());
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(entry().model->space_of(*h), doc::Space::model());
}

TEST_F(NewEntities, MissingSpaceIsReportedAndAddsNothing) {
    entry().current_space = doc::Space::paper("Gone");
    auto h = session.add_entity(a_line());
    ASSERT_FALSE(h.has_value());
    EXPECT_EQ(h.error().message(), "no such space Paper(\"Gone\")");
    EXPECT_EQ(entry().model->model.len(), 0u);
}

}  // namespace
}  // namespace plandrix::engine
