#include "engine/cmd/modify/pedit_vertex.hpp"

#include "engine/cmd/modify/modify_test_support.hpp"

namespace plandrix::engine::cmd::modify {
namespace {

using nlohmann::json;
using namespace pedit;

class PeditVertexTest : public ModifyTest {
protected:
    doc::LwPolyline shape(std::size_t n, bool closed) {
        doc::LwPolyline pl;
        for (std::size_t i = 0; i < n; ++i) pl.vertices.push_back({{double(i), double(i % 2)}, 0.5, 1.0, 2.0});
        pl.closed = closed;
        return pl;
    }
    std::vector<double> xs(doc::Handle h) {
        std::vector<double> out;
        for (const auto& v : kind<doc::LwPolyline>(h).vertices) out.push_back(v.p.x);
        return out;
    }
};

TEST_F(PeditVertexTest, BreakKeepsThePiecesOutsideTheStretch) {
    struct Case {
        std::size_t n;
        bool closed;
        std::size_t i1, i2;
        std::vector<std::vector<double>> pieces;
    };
    const Case cases[] = {
        {5, false, 1, 3, {{0, 1}, {3, 4}}},
        {5, false, 2, 2, {{0, 1, 2}, {2, 3, 4}}},
        {4, true, 1, 3, {{3, 0, 1}}},
        {4, true, 2, 2, {{2, 3, 0, 1, 2}}},
    };
    for (const Case& c : cases) {
        const doc::LwPolyline pl = shape(c.n, c.closed);
        const doc::Handle h = add(pl);
        writable().entity_for_edit(h, [](doc::Entity& e) { e.common.layer = "Edges"; });
        auto r = pedit_vertex_edit(session, h, pl, c.i1, c.i2);
        ASSERT_TRUE(r) << r.error().message();
        ASSERT_EQ(r->size(), c.pieces.size());
        EXPECT_EQ(r->front(), h);
        for (std::size_t k = 0; k < r->size(); ++k) {
            EXPECT_EQ(xs((*r)[k]), c.pieces[k]) << c.n << " " << c.i1 << " " << c.i2;
            const auto& made = kind<doc::LwPolyline>((*r)[k]);
            EXPECT_FALSE(made.closed);
            EXPECT_EQ(made.vertices.back().bulge, 0.0);
            EXPECT_EQ(made.vertices.back().end_width, 0.0);
            EXPECT_EQ(entity((*r)[k]).common.layer, "Edges");
        }
    }
}

TEST_F(PeditVertexTest, BreakRefusals) {
    const doc::LwPolyline pl = shape(5, false);
    const doc::Handle h = add(pl);
    EXPECT_EQ(pedit_vertex_edit(session, h, pl, 0, 4).error().message(),
              "Breaking there would remove the whole polyline.");
    EXPECT_EQ(pedit_vertex_edit(session, h, pl, 4, 4).error().message(), "Cannot break a polyline at its end vertex.");
    EXPECT_EQ(pedit_vertex_edit(session, h, pl, 1, 5).error(),
              CommandError::invalid_params("pedit", "vertex index out of range"));
    lock_layer("0");
    EXPECT_EQ(pedit_vertex_edit(session, h, pl, 1, 3).error().message(), "The object is on a locked layer.");
}

TEST_F(PeditVertexTest, StraightenRemovesTheVerticesBetween) {
    auto v = shape(6, false).vertices;
    ASSERT_TRUE(pedit_vertex_straighten(v, 4, 1));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].bulge, 0.0);
    EXPECT_EQ(v[2].p.x, 4.0);
    auto w = shape(6, false).vertices;
    ASSERT_TRUE(pedit_vertex_straighten(w, 2, 2));
    EXPECT_EQ(w.size(), 6u);
    EXPECT_EQ(w[2].bulge, 0.0);
    EXPECT_EQ(w[3].bulge, 0.5);
    EXPECT_FALSE(pedit_vertex_straighten(w, 0, 6));
}

TEST_F(PeditVertexTest, TangentsByAngleOrDirection) {
    auto t = pedit_tangents(json{{"tangents", {{{"index", 1}, {"angle", 90}}}}}, 3);
    ASSERT_TRUE(t);
    EXPECT_FALSE((*t)[0]);
    EXPECT_NEAR((*t)[1]->y, 1.0, 1e-12);
    EXPECT_NEAR((*t)[1]->x, 0.0, 1e-12);
    const auto d = (*pedit_tangents(json{{"tangents", {{{"index", 0}, {"direction", {3, 4}}, {"angle", 0}}}}}, 3))[0];
    EXPECT_NEAR(d->x, 0.6, 1e-12);  // the direction wins over the angle
    EXPECT_NEAR(d->y, 0.8, 1e-12);
    EXPECT_EQ(pedit_tangents(json{{"tangents", nullptr}}, 3)->size(), 3u);
    const std::pair<json, std::string> bad[] = {
        {{{"index", 1}, {"direction", {0, 0}}}, "a tangent direction can't be zero"},
        {{{"index", 3}, {"angle", 0}}, "tangent vertex index out of range"},
        {{{"index", -1}, {"angle", 0}}, "each tangent needs an `index`"},
        {{{"index", 1.5}, {"angle", 0}}, "each tangent needs an `index`"},
        {{{"index", 1}}, "each tangent needs an `angle` (degrees) or a `direction`"},
    };
    for (const auto& [item, message] : bad)
        EXPECT_EQ(pedit_tangents(json{{"tangents", json::array({item})}}, 3).error(),
                  CommandError::invalid_params("pedit", message))
            << item.dump();
    EXPECT_EQ(pedit_tangents(json{{"tangents", 5}}, 3).error(),
              CommandError::invalid_params("pedit", "`tangents` must be an array of {index, angle | direction}"));
}

}  // namespace
}  // namespace plandrix::engine::cmd::modify
