#include "doc/header.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plandrix::doc {
namespace {

using Int = HeaderValue::Int;
using Real = HeaderValue::Real;
using Text = HeaderValue::Text;
using Point = HeaderValue::Point;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> names_of(const Header& h) {
    std::vector<std::string> out;
    for (const auto& [name, value] : h) out.push_back(name);
    return out;
}

TEST(Header, NamesAreNormalisedOnEveryAccess) {
    Header h;
    h.set("$clayer", Text{"Walls"});
    for (const char* alias : {"$clayer", "$$CLAYER", "CLAYER", "clayer", "$$$ClAyEr"}) {
        EXPECT_EQ(h.get_str(alias, "?"), "Walls") << alias;
        ASSERT_NE(h.get(alias), nullptr) << alias;
    }
    h.set_str("$$CLAYER", "Doors");
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h.get_str("clayer", "?"), "Doors");

    // A name of dollar signs only is the empty name.
    h.set("$", Int{5});
    EXPECT_EQ(h.get_i64("", 0), 5);
    EXPECT_EQ(h.get_i64("$$$", 0), 5);
    EXPECT_EQ(names_of(h), (std::vector<std::string>{"", "CLAYER"}));

    // Only a to z change case; a dollar sign inside the name stays.
    EXPECT_EQ(Header::normalize_name("$maß_ä1"), "MAß_ä1");
    EXPECT_EQ(Header::normalize_name("a$b"), "A$B");
    h.set("ä", Int{1});
    EXPECT_NE(h.get("$ä"), nullptr);
    EXPECT_EQ(h.get("Ä"), nullptr);
}

TEST(Header, SetReplacesAndIterationIsByName) {
    Header h;
    h.set("ZETA", Int{1});
    h.set("alpha", Real{2.0});
    h.set("Mid", Text{"m"});
    h.set("zeta", Point{{1, 2, 3}});
    EXPECT_EQ(names_of(h), (std::vector<std::string>{"ALPHA", "MID", "ZETA"}));
    EXPECT_EQ(*h.get("ZETA"), HeaderValue(Point{{1, 2, 3}}));

    // Byte order: an upper-case letter sorts before '_', which sorts before
    // the bytes of a non-ASCII letter.
    Header b;
    b.set("\xc3\xa4", Int{0});
    b.set("A_", Int{0});
    b.set("AB", Int{0});
    EXPECT_EQ(names_of(b), (std::vector<std::string>{"AB", "A_", "\xc3\xa4"}));
}

TEST(Header, ReadersGiveTheDefaultOnMismatch) {
    Header h;
    h.set("I", Int{42});
    h.set("R", Real{2.5});
    h.set("T", Text{" 2.5 "});
    h.set("P", Point{{1, 2, 3}});

    EXPECT_EQ(h.get_str("T", "d"), " 2.5 ");
    for (const char* name : {"I", "R", "P", "MISSING"}) EXPECT_EQ(h.get_str(name, "d"), "d") << name;

    EXPECT_EQ(h.get_i64("I", -1), 42);
    EXPECT_EQ(h.get_i64("R", -1), 3);
    EXPECT_EQ(h.get_i64("T", -1), -1);  // "2.5" is not integer text
    EXPECT_EQ(h.get_i64("P", -1), -1);
    EXPECT_EQ(h.get_i64("MISSING", -1), -1);
}

TEST(Header, GetF64) {
    struct Case { const char* what; HeaderValue value; double expected; };
    const Case cases[] = {
        {"int", Int{-7}, -7.0},
        {"real", Real{0.25}, 0.25},
        {"text with blanks", Text{"  2.5\t"}, 2.5},
        {"exponent text", Text{"1e3"}, 1000.0},
        {"unicode blanks", Text{"\u00A02\u3000"}, 2.0},
        {"inf text", Text{"inf"}, 99.0},
        {"nan text", Text{"NaN"}, 99.0},
        {"bad text", Text{"2,5"}, 99.0},
        {"empty text", Text{""}, 99.0},
        {"real infinity", Real{kInf}, 99.0},
        {"real nan", Real{kNan}, 99.0},
        {"point", Point{{1, 2, 3}}, 99.0},
    };
    for (const auto& c : cases) {
        Header h;
        h.set("V", c.value);
        EXPECT_EQ(h.get_f64("$v", 99.0), c.expected) << c.what;
    }
    EXPECT_EQ(Header{}.get_f64("V", 99.0), 99.0);
}

TEST(HeaderValue, AsF64KeepsNonFiniteReals) {
    EXPECT_EQ(HeaderValue(Real{kInf}).as_f64(), kInf);
    EXPECT_TRUE(std::isnan(*HeaderValue(Real{kNan}).as_f64()));
    EXPECT_EQ(HeaderValue(Int{3}).as_f64(), 3.0);
    EXPECT_EQ(HeaderValue(Text{" -1.5 "}).as_f64(), -1.5);
    EXPECT_EQ(HeaderValue(Text{"x"}).as_f64(), std::nullopt);
    EXPECT_EQ(HeaderValue(Point{}).as_f64(), std::nullopt);
}

TEST(HeaderValue, AsI64) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case { const char* what; HeaderValue value; std::optional<std::int64_t> expected; };
    const Case cases[] = {
        {"int", Int{kMin}, kMin},
        {"real half up", Real{2.5}, 3},
        {"real half down", Real{-2.5}, -3},
        {"real half", Real{0.5}, 1},
        {"real below half", Real{2.4999}, 2},
        {"real huge", Real{1e300}, kMax},
        {"real huge negative", Real{-1e300}, kMin},
        {"real 2^63", Real{9223372036854775808.0}, kMax},
        {"real -2^63", Real{-9223372036854775808.0}, kMin},
        {"real nan", Real{kNan}, std::nullopt},
        {"real infinity", Real{-kInf}, std::nullopt},
        {"text plus", Text{"+7"}, 7},
        {"text with blanks", Text{" -12 "}, -12},
        {"text sign alone", Text{"+"}, std::nullopt},
        {"text trailing letter", Text{"12a"}, std::nullopt},
        {"text one past max", Text{"9223372036854775808"}, std::nullopt},
        {"text max", Text{"9223372036854775807"}, kMax},
        {"text decimal", Text{"3.0"}, std::nullopt},
        {"text empty", Text{"  "}, std::nullopt},
        {"point", Point{{1, 0, 0}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.as_i64(), c.expected) << c.what;
}

TEST(HeaderValue, ToJson) {
    using nlohmann::json;
    EXPECT_EQ(HeaderValue(Int{-3}).to_json(), json(-3));
    EXPECT_TRUE(HeaderValue(Int{-3}).to_json().is_number_integer());
    EXPECT_EQ(HeaderValue(Real{1.5}).to_json(), json(1.5));
    EXPECT_TRUE(HeaderValue(Real{1.0}).to_json().is_number_float());
    EXPECT_TRUE(HeaderValue(Real{kNan}).to_json().is_null());
    EXPECT_TRUE(HeaderValue(Real{-kInf}).to_json().is_null());
    EXPECT_EQ(HeaderValue(Text{"1:1"}).to_json(), json("1:1"));
    EXPECT_EQ(HeaderValue(Point{{1, 2.5, -3}}).to_json().dump(), R"({"x":1.0,"y":2.5,"z":-3.0})");
}

TEST(Header, StoredView) {
    struct Case {
        const char* what;
        std::optional<HeaderValue> ctr, size;
        std::optional<StoredView> expected;
    };
    const HeaderValue centre = Point{{10, 20, 99}};
    const Case cases[] = {
        {"real size", centre, Real{250.0}, StoredView{{10, 20}, 250.0}},
        {"int size", centre, Int{40}, StoredView{{10, 20}, 40.0}},
        {"text size", centre, Text{" 250 "}, StoredView{{10, 20}, 250.0}},
        {"size zero", centre, Real{0.0}, std::nullopt},
        {"size at limit", centre, Real{1e-9}, std::nullopt},
        {"size below limit", centre, Real{1e-10}, std::nullopt},
        {"negative size", centre, Real{-5.0}, std::nullopt},
        {"infinite size", centre, Real{kInf}, std::nullopt},
        {"nan size", centre, Real{kNan}, std::nullopt},
        {"unreadable size", centre, Text{"big"}, std::nullopt},
        {"point size", centre, Point{{1, 1, 1}}, std::nullopt},
        {"no size", centre, std::nullopt, std::nullopt},
        {"centre as text", Text{"10,20"}, Real{250.0}, std::nullopt},
        {"no centre", std::nullopt, Real{250.0}, std::nullopt},
        {"infinite centre", Point{{kInf, 0, 0}}, Real{250.0}, std::nullopt},
        {"nan centre y", Point{{0, kNan, 0}}, Real{250.0}, std::nullopt},
        {"infinite z ignored", Point{{1, 2, kInf}}, Real{3.0}, StoredView{{1, 2}, 3.0}},
    };
    for (const auto& c : cases) {
        Header h;
        if (c.ctr) h.set("$VIEWCTR", *c.ctr);
        if (c.size) h.set("viewsize", *c.size);
        EXPECT_EQ(h.stored_view(), c.expected) << c.what;
    }
}

TEST(HeaderDefaults, SizesAndOrder) {
    const Header base = Header::base_defaults();
    const Header imperial = Header::imperial_defaults();
    const Header metric = Header::metric_defaults();
    EXPECT_EQ(base.size(), 33u);
    EXPECT_EQ(imperial.size(), 42u);
    EXPECT_EQ(metric.size(), 40u);
    for (const Header* h : {&imperial, &metric}) {
        auto names = names_of(*h);
        EXPECT_EQ(names.front(), "ACADVER");
        EXPECT_EQ(names.back(), "THICKNESS");
        // Both extend the base set without changing any of it.
        for (const auto& [name, value] : base) {
            ASSERT_NE(h->get(name), nullptr) << name;
            EXPECT_EQ(*h->get(name), value) << name;
        }
    }
}

TEST(HeaderDefaults, BaseValuesAndTypes) {
    const Header h = Header::base_defaults();
    struct Case { const char* name; HeaderValue value; };
    const Case cases[] = {
        {"ACADVER", Text{"AC1032"}},
        {"CLAYER", Text{"0"}},
        {"CECOLOR", Int{256}},
        {"CELTYPE", Text{"ByLayer"}},
        {"CELWEIGHT", Int{-1}},
        {"CELTSCALE", Real{1.0}},
        {"PSLTSCALE", Int{1}},
        {"DIMSTYLE", Text{"Standard"}},
        {"CTABLESTYLE", Text{"Standard"}},
        {"LUNITS", Int{2}},
        {"LUPREC", Int{4}},
        {"ANGBASE", Real{0.0}},
        {"PDSIZE", Real{0.0}},
        {"FILLMODE", Int{1}},
        {"ATTMODE", Int{1}},
        {"INSBASE", Point{{0, 0, 0}}},
        {"SNAPANG", Real{0.0}},
        {"SNAPUNIT", Point{{0.5, 0.5, 0}}},
        {"GRIDUNIT", Point{{0.5, 0.5, 0}}},
        {"CANNOSCALE", Text{"1:1"}},
        {"ANNOALLVISIBLE", Int{1}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(h.get(c.name), nullptr) << c.name;
        EXPECT_EQ(*h.get(c.name), c.value) << c.name;
    }
    // What a new drawing leaves out is answered by the reader's default.
    for (const char* absent : {"VIEWCTR", "VIEWSIZE", "HANDSEED", "DIMASZ", "MEASUREMENT"})
        EXPECT_EQ(h.get(absent), nullptr) << absent;
    EXPECT_EQ(Header::imperial_defaults().stored_view(), std::nullopt);
}

TEST(HeaderDefaults, ImperialAgainstMetric) {
    const Header imperial = Header::imperial_defaults();
    const Header metric = Header::metric_defaults();
    struct Case { const char* name; std::optional<HeaderValue> imperial, metric; };
    const Case cases[] = {
        {"MEASUREMENT", Int{0}, Int{1}},
        {"INSUNITS", Int{1}, Int{4}},
        {"TEXTSIZE", Real{0.2}, Real{2.5}},
        {"DIMSCALE", Real{1.0}, Real{1.0}},
        {"FILLETRAD", Real{0.0}, Real{0.0}},
        {"CHAMFERA", Real{0.0}, std::nullopt},
        {"CHAMFERB", Real{0.0}, std::nullopt},
        {"LIMMIN", Point{{0, 0, 0}}, Point{{0, 0, 0}}},
        {"LIMMAX", Point{{12, 9, 0}}, Point{{420, 297, 0}}},
    };
    std::set<std::string> listed;
    for (const auto& c : cases) {
        listed.insert(c.name);
        const HeaderValue* i = imperial.get(c.name);
        const HeaderValue* m = metric.get(c.name);
        EXPECT_EQ(i ? std::optional(*i) : std::nullopt, c.imperial) << c.name;
        EXPECT_EQ(m ? std::optional(*m) : std::nullopt, c.metric) << c.name;
    }
    // Nothing beyond the base set and the rows above.
    const Header base = Header::base_defaults();
    for (const Header* h : {&imperial, &metric})
        for (const auto& [name, value] : *h)
            EXPECT_TRUE(base.get(name) || listed.contains(name)) << name;

    EXPECT_EQ(metric.get_f64("CHAMFERA", 7.5), 7.5);
    EXPECT_EQ(imperial.get_f64("CHAMFERA", 7.5), 0.0);
    EXPECT_EQ(metric.get_i64("CECOLOR", 0), 256);
    EXPECT_EQ(metric.get_i64("CELWEIGHT", 0), -1);
    EXPECT_EQ(imperial.get_str("$celtype", ""), "ByLayer");
}

}  // namespace
}  // namespace plandrix::doc
