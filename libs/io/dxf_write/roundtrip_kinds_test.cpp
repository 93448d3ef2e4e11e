// One drawing with an entity of nearly every kind, saved and opened again:
// each entity comes back as it was (the writer's records and the reader agree).

#include <gtest/gtest.h>

#include <numbers>

#include "doc/curves.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace plandrix::io {
namespace {

doc::Document drawing_of_every_kind() {
    doc::Document d;
    auto add = [&](doc::EntityKind kind, auto&& tweak) {
        doc::Common c;
        tweak(c);
        auto h = d.add_entity(doc::Space::model(), c, std::move(kind));
        EXPECT_TRUE(h.has_value());
    };
    auto plain = [](doc::Common&) {};
    add(doc::Line{{1, 2, 0}, {4, 6, 0}}, [](doc::Common& c) {
        c.color = doc::Color::true_color({10, 20, 30});
        c.lineweight.value = doc::Lineweight::Mm100{35};
        c.transparency.value = doc::Transparency::Percent{40};
        c.ltscale = 2.0;
    });
    add(doc::Point{{1, 1, 0}, std::numbers::pi / 3}, plain);
    add(doc::Circle{{5, 5, 0}, 2.5}, [](doc::Common& c) { c.thickness = 1.5; });
    add(doc::Arc{{0, 0, 0}, 3, 0.3, 3.600428168583626}, plain);
    add(doc::Ellipse{{0, 0, 0}, {4, 1, 0}, 0.5, 0.1, 5.0}, plain);
    doc::LwPolyline lw;
    lw.vertices = {doc::PolyVertex{{0, 0}, 0.25, 0, 0}, doc::PolyVertex{{5, 0}, 0, 1, 2}, doc::PolyVertex{{5, 5}, 0, 0, 0}};
    lw.closed = true;
    lw.elevation = 2;
    add(lw, plain);
    add(doc::Polyline3d{{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, true}, plain);
    doc::Spline sp;
    sp.degree = 3;
    sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    sp.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    add(sp, plain);
    add(doc::Ray{doc::RayLine{{0, 0, 0}, {1, 1, 0}}}, plain);
    add(doc::XLine{doc::RayLine{{1, 0, 0}, {0, 1, 0}}}, plain);
    doc::Text text;
    text.insert = {1, 1, 0};
    text.height = 2.5;
    text.value = "caret ^ and\ttab";
    text.rotation = 0.5;
    add(text, plain);
    doc::MText mt;
    mt.insert = {2, 2, 0};
    mt.height = 1.5;
    mt.width = 20;
    mt.contents = std::string(300, 'm') + "\\Pline two";
    mt.style = "Standard";
    add(mt, plain);
    doc::Solid solid;
    solid.corners = {doc::Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    add(solid, plain);
    doc::Face3d face;
    face.corners = solid.corners;
    face.hidden_edges = 5;
    add(face, plain);
    add(doc::Leader{{{0, 0, 0}, {2, 2, 0}, {4, 2, 0}}, true, false, "Standard"}, plain);
    add(doc::Tolerance{{1, 1, 0}, {1, 0, 0}, "Standard", "{\\Fgdt;j}%%v0.1"}, plain);
    doc::Hatch h;
    h.pattern = "SOLID";
    h.solid = true;
    h.loops = {doc::HatchLoop{{doc::PolyVertex{{0, 0}, 0, 0, 0}, doc::PolyVertex{{4, 0}, 0.5, 0, 0},
                               doc::PolyVertex{{4, 4}, 0, 0, 0}},
                              true,
                              {}}};
    add(h, plain);
    doc::Region region;
    region.loops = {doc::HatchLoop{{{{0, 0}, 0, 0, 0}, {{6, 0}, 0, 0, 0}, {{6, 6}, 0, 0, 0}, {{0, 6}, 0, 0, 0}}, true, {}},
                    doc::HatchLoop{{{{1, 1}, 0, 0, 0}, {{2, 1}, 0, 0, 0}, {{2, 2}, 0, 0, 0}}, false, {}}};
    add(region, plain);
    add(doc::Wipeout{{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}, plain);
    doc::PolyfaceMesh mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}, {1, -3, 4, 0}}};
    add(mesh, plain);
    doc::Dimension dim;
    dim.kind.value = doc::DimKind::Linear{0.0};
    dim.defpt = {0, 5, 0};
    dim.text_mid = {2, 5.5, 0};
    dim.p13 = {0, 0, 0};
    dim.p14 = {4, 0, 0};
    dim.measurement = 4;
    dim.style = "Standard";
    dim.user_text_pos = true;
    add(dim, plain);
    doc::Helix helix;
    helix.center = {1, 2, 0};
    helix.base_radius = 2;
    helix.top_radius = 2;
    helix.height = 10;
    helix.turns = 3;
    add(helix, plain);
    doc::MLine ml;
    ml.style = "STANDARD";
    ml.def = doc::MLineStyle::standard();
    ml.vertices = {doc::MLineVertex{{0, 0, 0}, {}}, doc::MLineVertex{{5, 0, 0}, {}}, doc::MLineVertex{{5, 5, 0}, {}}};
    add(ml, plain);
    doc::Hatch pattern;
    pattern.pattern = "ANSI31";
    pattern.scale = 0.5;
    pattern.angle = 0.3;
    pattern.origin = {1, 2};
    pattern.loops = h.loops;
    pattern.pattern_lines = {doc::PatternLine{45.0, {0, 0}, {-4.440892098500626e-16, 3.1750000001876826}, {}}};
    add(pattern, plain);

    auto block = doc::Block::named("TAGGED");
    doc::AttDef def;
    def.tag = "NAME";
    def.prompt = "Name?";
    def.text.height = 1;
    block.entities.insert(doc::Entity{doc::Handle{0x9000}, doc::Common{}, def});
    block.entities.insert(doc::Entity{doc::Handle{0x9001}, doc::Common{}, doc::Line{{0, 0, 0}, {1, 1, 0}}});
    d.insert_block(doc::make_shared_record<doc::Block>(std::move(block)));
    d.handle_seed = std::max<std::uint64_t>(d.handle_seed, 0x9002);
    doc::Insert ins;
    ins.block = "TAGGED";
    ins.insert = {3, 3, 0};
    ins.scale = {2, 2, 1};
    ins.rotation = 0.25;
    doc::Attrib attrib;
    attrib.tag = "NAME";
    attrib.text.value = "Door ^1";
    attrib.text.height = 1;
    ins.attribs = {attrib};
    add(ins, plain);
    doc::MLeader leader;
    leader.leaders = {{{0, 0, 0}, {2, 2, 0}}};
    leader.landing = {2, 2, 0};
    leader.dogleg = 0.36;
    leader.arrow_size = 0.18;
    leader.style = "Standard";
    doc::MText lt;
    lt.insert = {2.5, 2.2, 0};
    lt.height = 0.18;
    lt.contents = "note";
    lt.style = "Standard";
    lt.attach = 1;
    leader.text = lt;
    add(leader, plain);
    doc::Table table;
    table.insert = {0, 20, 0};
    table.col_widths = {3, 4};
    table.row_heights = {1, 1};
    table.cells = {{doc::TableCell{"Title", std::pair<std::uint32_t, std::uint32_t>{1, 2}, "", {}, {}}, doc::TableCell{}},
                   {doc::TableCell{"a", {}, "", std::string("=1+1"), {}}, doc::TableCell{"b", {}, "", {}, {}}}};
    table.style = "Standard";
    table.text_height = 0.18;
    table.title = true;
    add(table, plain);
    doc::Dimension aligned;
    aligned.kind.value = doc::DimKind::Aligned{};
    aligned.defpt = {0, 3, 0};
    aligned.text_mid = {2, 3.5, 0};
    aligned.p13 = {0, 0, 0};
    aligned.p14 = {4, 1, 0};
    aligned.measurement = 4.123105625617661;
    aligned.style = "Standard";
    aligned.user_text_pos = true;
    aligned.marks.oblique = 1.2;
    aligned.overrides = {{"scale", 2.0}};
    add(aligned, plain);
    doc::Image image;
    image.insert = {1, 1, 0};
    image.u = {0.01, 0, 0};
    image.v = {0, 0.01, 0};
    image.size = {640, 480};
    image.path = "photo.png";
    image.name = "photo";
    image.display = 7;
    image.pixel_size = {0.01, 0.01};
    add(image, plain);
    doc::Viewport vp;
    vp.center = {5, 4, 0};
    vp.width = 8;
    vp.height = 6;
    vp.view_center = {10, 10};
    vp.view_height = 20;
    vp.id = 2;
    vp.frozen_layers = {"0"};
    const auto vh = d.add_entity(doc::Space::paper(d.layouts.front().name), doc::Common{}, vp);
    EXPECT_TRUE(vh.has_value());
    return d;
}

TEST(DxfKindsRoundTrip, EveryKindComesBackAsItWas) {
    const doc::Document original = drawing_of_every_kind();
    for (auto release : {dxf::DxfVersion::AC1018, dxf::DxfVersion::AC1032}) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(dxf::version_name(release)) + (binary ? " binary" : " text"));
            const auto bytes = dxf_bytes(original, {release, binary});
            ASSERT_TRUE(bytes) << bytes.error().message();
            const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                     bytes->size());
            auto opened = open(data, "kinds.dxf");
            ASSERT_TRUE(opened) << opened.error().message();
            const doc::Document& again = opened->document;
            // Nothing is added either: the overall paper-space viewport the
            // writer adds is not read back as an entity.
            EXPECT_EQ(again.layouts.front().entities.len(), original.layouts.front().entities.len());
            if (release == dxf::DxfVersion::AC1032) {
                EXPECT_EQ(again.model.len(), original.model.len());
            }
            std::vector<const doc::Entity*> all;
            for (const doc::Entity& e : original.model.iter()) all.push_back(&e);
            for (const doc::Entity& e : original.layouts.front().entities.iter()) all.push_back(&e);
            for (const doc::Entity* ep : all) {
                const doc::Entity& e = *ep;
                // Before AC1021 a multileader leaves as LEADER, MTEXT and
                // INSERT records of their own.
                if (release == dxf::DxfVersion::AC1018 && doc::holds_alternative<doc::MLeader>(e.kind)) continue;
                const doc::Entity* back = again.entity(e.handle);
                if (back == nullptr) {
                    ADD_FAILURE() << "lost " << e.kind.json_type() << " " << e.handle.to_hex();
                    continue;
                }
                // Two changes are made on purpose: a wipeout's outline is
                // written closed, and a dimension without a picture block
                // gets one made for it.
                doc::EntityKind expected = e.kind;
                // An image without a clip gets the rectangle of the whole
                // image, which is what no clip means.
                if (auto* im = doc::get_if<doc::Image>(&expected); im != nullptr && im->clip.size() < 2)
                    im->clip = {{-0.5, -0.5}, {im->size.x - 0.5, im->size.y - 0.5}};
                if (auto* w = std::get_if<doc::Wipeout>(&expected)) w->boundary = doc::closed_boundary(*w).to_vector();
                if (auto* dim = doc::get_if<doc::Dimension>(&expected); dim != nullptr && !dim->block)
                    if (const auto* b = doc::get_if<doc::Dimension>(&back->kind)) dim->block = b->block;
                EXPECT_EQ(back->kind.serialize().dump(), expected.serialize().dump()) << e.kind.json_type();
                EXPECT_EQ(back->common.serialize().dump(), e.common.serialize().dump()) << e.kind.json_type();
            }
            // The first save makes the dimensions' picture blocks, which the
            // reopened drawing then holds; from there on every save of the
            // reopened drawing gives the same bytes.
            const auto second = dxf_bytes(again, {release, binary});
            ASSERT_TRUE(second);
            const std::span<const std::uint8_t> data2(reinterpret_cast<const std::uint8_t*>(second->data()),
                                                      second->size());
            auto reopened = open(data2, "kinds.dxf");
            ASSERT_TRUE(reopened);
            const auto third = dxf_bytes(reopened->document, {release, binary});
            ASSERT_TRUE(third);
            EXPECT_TRUE(*third == *second) << "a save of the reopened drawing differs from the one before";
        }
    }
}

}  // namespace
}  // namespace plandrix::io
