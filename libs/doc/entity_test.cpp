#include "doc/entity.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "doc/cow.hpp"

namespace plandrix::doc {
namespace {

TEST(Common, DefaultsAreThoseOfANewEntity) {
    const Common c;
    EXPECT_EQ(c.layer, "0");
    EXPECT_TRUE(c.color.is_by_layer());
    EXPECT_EQ(c.linetype, "ByLayer");
    EXPECT_EQ(c.lineweight, Lineweight{Lineweight::ByLayer{}});
    EXPECT_EQ(c.ltscale, 1.0);
    EXPECT_EQ(c.transparency, Transparency{Transparency::ByLayer{}});
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.thickness, 0.0);
    EXPECT_EQ(c.extrusion, (Vec3{0, 0, 1}));
    EXPECT_EQ(c.plot_style, "ByLayer");
    EXPECT_TRUE(c.anno_scales.empty());
    EXPECT_TRUE(c.xdata.empty());
}

TEST(Lineweight, DisplayNames) {
    const std::pair<Lineweight, const char*> cases[] = {
        {{Lineweight::ByLayer{}}, "ByLayer"},
        {{Lineweight::ByBlock{}}, "ByBlock"},
        {{Lineweight::Default{}}, "Default"},
        {{Lineweight::Mm100{0}}, "0.00 mm"},
        {{Lineweight::Mm100{5}}, "0.05 mm"},
        {{Lineweight::Mm100{25}}, "0.25 mm"},
        {{Lineweight::Mm100{100}}, "1.00 mm"},
        {{Lineweight::Mm100{211}}, "2.11 mm"},
        // Not a standard width: the record holds and shows it as given.
        {{Lineweight::Mm100{65535}}, "655.35 mm"},
    };
    for (const auto& [lw, name] : cases) EXPECT_EQ(lw.display_name(), name) << name;
}

TEST(Lineweight, StandardWidthsAscendFromZeroTo211) {
    const auto& w = Lineweight::kStandardMm100;
    EXPECT_EQ(w.front(), 0);
    EXPECT_EQ(w.back(), 211);
    for (std::size_t i = 1; i < w.size(); ++i) EXPECT_LT(w[i - 1], w[i]);
}

TEST(Transparency, DisplayNamesAreNotClamped) {
    const std::pair<Transparency, const char*> cases[] = {
        {{Transparency::ByLayer{}}, "ByLayer"},
        {{Transparency::ByBlock{}}, "ByBlock"},
        {{Transparency::Percent{0}}, "0"},
        {{Transparency::Percent{7}}, "7"},
        {{Transparency::Percent{90}}, "90"},
        {{Transparency::Percent{100}}, "100"},
        {{Transparency::Percent{255}}, "255"},
    };
    for (const auto& [t, name] : cases) EXPECT_EQ(t.display_name(), name) << name;
}

TEST(AnnoScale, FactorFallsBackToOneForUnusableUnits) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double paper, drawing, factor;
    };
    const Case cases[] = {
        {1, 50, 50},     {2, 1, 0.5},     {0, 1, 1},      {1, 0, 1},        {-1, 5, 1},
        {1, -5, 1},      {inf, 1, 1},     {1, nan, 1},    {1e-300, 1e300, 1},  // quotient overflows
    };
    for (const Case& c : cases) {
        AnnoScale s{"s", c.paper, c.drawing};
        EXPECT_EQ(s.factor(), c.factor) << c.paper << " " << c.drawing;
    }
}

TEST(Unknown, OleFrameIsRecognisedByExactTypeNameIgnoringCase) {
    const std::pair<const char*, bool> cases[] = {
        {"OLE2FRAME", true},  {"ole2frame", true},   {"Ole2Frame", true},
        {"OLE2FRAMES", false}, {"OLE2", false},      {"", false},
        {" OLE2FRAME", false}, {"OLEFRAME", false},  {"ACAD_PROXY_ENTITY", false},
    };
    for (const auto& [type, ole] : cases) EXPECT_EQ((Unknown{type, {}}.is_ole2frame()), ole) << type;
}

template <std::size_t... I>
std::vector<EntityKind> every_kind(std::index_sequence<I...>) {
    return {EntityKind(std::in_place_index<I>)...};
}

// Each alternative must meet its own row of the kinds table: a sample of
// kinds along the whole order, with the names that differ from the record.
TEST(EntityKind, NamesMatchTheirAlternative) {
    struct Case {
        EntityKind kind;
        const char* json;
        const char* dxf;
        const char* display;
    };
    const Case cases[] = {
        {Line{}, "line", "LINE", "Line"},
        {LwPolyline{}, "lwPolyline", "LWPOLYLINE", "Polyline"},
        {Polyline3d{}, "polyline3d", "POLYLINE", "3D Polyline"},
        {Spline{}, "spline", "SPLINE", "Spline"},
        {XLine{}, "xLine", "XLINE", "Xline"},
        {AttDef{}, "attDef", "ATTDEF", "Attribute Definition"},
        {Insert{}, "insert", "INSERT", "Block Reference"},
        {MLine{}, "mLine", "MLINE", "MLine"},
        {Leader{}, "leader", "LEADER", "Leader"},
        {MLeader{}, "mLeader", "MULTILEADER", "Multileader"},
        {Solid{}, "solid", "SOLID", "2D Solid"},
        {Trace{}, "trace", "TRACE", "Trace"},
        {Face3d{}, "face3d", "3DFACE", "3D Face"},
        {PolyfaceMesh{}, "polyfaceMesh", "POLYLINE", "Polyface Mesh"},
        {Image{}, "image", "IMAGE", "Raster Image"},
        {Table{}, "table", "ACAD_TABLE", "Table"},
        {Tolerance{}, "tolerance", "TOLERANCE", "Tolerance"},
        {Unknown{"OLE2FRAME", {}}, "unknown", "OLE2FRAME", "Proxy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind.json_type(), c.json);
        EXPECT_EQ(c.kind.dxf_type_name(), c.dxf) << c.json;
        EXPECT_EQ(c.kind.display_name(), c.display) << c.json;
        EXPECT_EQ(c.kind.serialize().at("type"), c.json);
    }
}

TEST(EntityKind, EveryKindHasItsOwnJsonTypeAndDisplayName) {
    const auto kinds = every_kind(std::make_index_sequence<std::variant_size_v<EntityKindVariant>>{});
    std::set<std::string_view> json_types, display_names;
    for (const EntityKind& k : kinds) {
        EXPECT_TRUE(json_types.insert(k.json_type()).second) << k.json_type();
        EXPECT_TRUE(display_names.insert(k.display_name()).second) << k.display_name();
        EXPECT_EQ(k.serialize().at("type"), k.json_type());
    }
    EXPECT_EQ(json_types.size(), 31u);
}

TEST(EntityKind, SharedRecordsStayDistinctKinds) {
    const RayLine r{{1, 2, 0}, {1, 0, 0}};
    EXPECT_NE(EntityKind(Ray{r}), EntityKind(XLine{r}));
    EXPECT_NE(EntityKind(Solid{}), EntityKind(Trace{}));
    EXPECT_EQ(EntityKind(AttDef{}).json_type(), "attDef");
    EXPECT_EQ(EntityKind(Ray{r}), EntityKind(Ray{r}));
}

TEST(EntityKind, UnmodelledEntityAnswersItsOwnTypeName) {
    EntityKind k(Unknown{"ACAD_PROXY_ENTITY", {{0, "ACAD_PROXY_ENTITY"}, {8, "0"}}});
    EXPECT_EQ(k.dxf_type_name(), "ACAD_PROXY_ENTITY");
    EXPECT_EQ(k.display_name(), "Proxy");
}

TEST(EntityKind, VisitAndGetIfHandOutThePlainRecordOfEveryKind) {
    const auto kinds = every_kind(std::make_index_sequence<std::variant_size_v<EntityKindVariant>>{});
    for (const EntityKind& k : kinds) {
        // Rebuilding a kind from what the visit hands out gives the same kind.
        const EntityKind rebuilt = doc::visit([](const auto& record) { return EntityKind(record); }, k);
        EXPECT_EQ(rebuilt.index(), k.index()) << k.json_type();
        EXPECT_EQ(rebuilt, k) << k.json_type();
    }
    const EntityKind dim = Dimension{};
    EXPECT_NE(get_if<Dimension>(&dim), nullptr);
    EXPECT_EQ(get_if<Text>(&dim), nullptr);
    EXPECT_TRUE(holds_alternative<Dimension>(dim));
    EXPECT_FALSE(holds_alternative<Line>(dim));
}

TEST(EntityKind, BoxedKindsAreSharedUntilWritten) {
    Dimension d;
    d.text = "<>";
    const EntityKind original = d;
    EntityKind copy = original;
    EXPECT_EQ(&get<Dimension>(std::as_const(copy)), &get<Dimension>(original));

    get_if<Dimension>(&copy)->text = "changed";
    EXPECT_EQ(get<Dimension>(original).text, "<>");
    EXPECT_EQ(get<Dimension>(copy).text, "changed");

    // A sole holder writes in place; a mutable visit copies only when shared.
    const Dimension* own = &get<Dimension>(std::as_const(copy));
    doc::visit([](auto& record) {
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, Dimension>) record.text = "again";
    }, copy);
    EXPECT_EQ(&get<Dimension>(std::as_const(copy)), own);
    EXPECT_EQ(get<Dimension>(copy).text, "again");
}

TEST(Table, DefaultRecord) {
    const Table t;
    EXPECT_EQ(t.style, "Standard");
    EXPECT_EQ(t.text_height, 0.18);
    EXPECT_EQ(t.insert, (Vec3{0, 0, 0}));
    EXPECT_TRUE(t.cells.empty() && t.col_widths.empty() && t.row_heights.empty() && t.row_styles.empty());
    EXPECT_FALSE(t.title || t.header || t.breaks || t.data_link);
}

TEST(Common, EmptiedListsEqualNeverFilledOnes) {
    Common c;
    c.xdata = {{1001, "APP"}};
    c.anno_scales.push_back(AnnoScale{"1:50", 1, 50});
    EXPECT_NE(c, Common{});
    c.xdata.clear();
    c.anno_scales = std::vector<AnnoScale>{};
    EXPECT_EQ(c, Common{});
}

TEST(Entity, DefaultKindIsALine) { EXPECT_TRUE(std::holds_alternative<Line>(Entity{}.kind)); }

TEST(Entity, CopiesShareNothing) {
    Insert ref;
    ref.block = "B";
    ref.attribs.emplace_back().tag = "T";
    Entity stored{Handle{7}, Common{}, ref};
    stored.common.xdata = {{1001, "APP"}};
    Entity copy = stored;
    copy.common.xdata[0].value = "OTHER";
    get<Insert>(copy.kind).attribs[0].tag = "U";
    EXPECT_EQ(stored.common.xdata[0].value, "APP");
    EXPECT_EQ(get<Insert>(stored.kind).attribs[0].tag, "T");
    EXPECT_NE(copy, stored);
}

// Two document copies share one record until one of them writes through
// make_mut; the other keeps the record as it was.
TEST(Entity, ChangeThroughOneSharedHolderIsNotSeenByTheOther) {
    Shared<Entity> first = make_shared_record<Entity>(Entity{Handle{1}, Common{}, Line{{0, 0, 0}, {1, 0, 0}}});
    Shared<Entity> second = first;
    const Entity* before = first.get();

    Entity& edited = make_mut(second);
    std::get<Line>(edited.kind).b = {5, 5, 0};
    edited.common.layer = "A";

    EXPECT_EQ(first.get(), before);
    EXPECT_EQ(std::get<Line>(first->kind).b, (Vec3{1, 0, 0}));
    EXPECT_EQ(first->common.layer, "0");
    EXPECT_EQ(std::get<Line>(second->kind).b, (Vec3{5, 5, 0}));
    EXPECT_EQ(second->handle, first->handle);

    // A sole holder changes its record in place.
    const Entity* own = second.get();
    make_mut(second).common.layer = "B";
    EXPECT_EQ(second.get(), own);
}

}  // namespace
}  // namespace plandrix::doc
