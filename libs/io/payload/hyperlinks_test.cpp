#include "io/payload/hyperlinks.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::payload {
namespace {

doc::Entity with_xdata(std::vector<doc::RawTag> xdata) {
    doc::Common c;
    c.xdata = std::move(xdata);
    return doc::Entity{doc::Handle{0x2A}, c, doc::Line{}};
}

TEST(Hyperlinks, EntityHyperlinkFromItsFirstPeUrlBlock) {
    using Tags = std::vector<doc::RawTag>;
    const std::string long_url(2048, 'a');
    struct Case {
        Tags xdata;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {Tags{{1001, " pe_url "}, {1070, "1"}, {1000, " https://example.com/a "}}, "https://example.com/a"},
        {Tags{{1001, "PE_URL"}, {1000, "  "}, {1000, "https://second"}}, std::nullopt},
        {Tags{{1001, "PE_URL"}, {1000, long_url}}, long_url},
        {Tags{{1001, "PE_URL"}, {1000, long_url + "b"}}, std::nullopt},
        {Tags{{1001, "PE_URL"}, {1001, "OTHER"}, {1000, "https://x"}}, std::nullopt},
        {Tags{{1001, "PE_URLS"}, {1000, "https://x"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto link = entity_hyperlink(with_xdata(c.xdata));
        EXPECT_EQ(link ? std::optional<std::string>(link->url) : std::nullopt, c.url);
        if (link) {
            EXPECT_EQ(link->handle, doc::Handle{0x2A});
        }
    }
}

TEST(Hyperlinks, PlotLinkEntries) {
    using nlohmann::json;
    const Hyperlink expected{doc::Handle{26}, "https://a"};
    EXPECT_EQ(link_entry(json::parse(R"({"handle":"1A","url":"https://a"})")), expected);
    EXPECT_EQ(link_entry(json::parse(R"({"handle":26,"url":"https://a","x":1})")), expected);
    for (const char* bad : {R"({"handle":-1,"url":"u"})", R"({"handle":1.5,"url":"u"})", R"({"handle":"1A","url":""})",
                            R"({"handle":"zz","url":"u"})", R"({"url":"u"})", R"([1,"u"])"})
        EXPECT_FALSE(link_entry(json::parse(bad))) << bad;
    EXPECT_EQ(plot_links(json::parse(R"([{"handle":26,"url":"https://a"},{"handle":-1,"url":"u"}])")),
              std::vector<Hyperlink>{expected});
    EXPECT_TRUE(plot_links(json::parse(R"({"handle":26})")).empty());
}

TEST(Hyperlinks, ViewportLayerColourPairs) {
    const auto pairs = vpcolor_pairs({"Walls", "1", "Doors", "not a colour", "Glass", "255,128,0", "Unpaired"});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("Walls"), doc::Color::index(1)));
    EXPECT_EQ(pairs[1].second, doc::Color::true_color({255, 128, 0}));
}

TEST(Hyperlinks, OnlyWebAndMailLinksGoIntoExportedSheets) {
    EXPECT_EQ(exported_link_url("https://example.com/a b\"<c>"), "https://example.com/a%20b%22%3Cc%3E");
    EXPECT_EQ(exported_link_url("MAILTO:someone@example.com"), "MAILTO:someone@example.com");
    EXPECT_EQ(exported_link_url("http://x/\xC3\xA9"), "http://x/%C3%A9");
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "C:\\tools\\run.exe", "", "ftp://host"})
        EXPECT_FALSE(exported_link_url(refused)) << refused;
    EXPECT_FALSE(exported_link_url("https://" + std::string(2041, 'a')));
    EXPECT_FALSE(exported_link_url("https://" + std::string(2000, ' ') + "a"));  // escaped beyond the cap
}

}  // namespace
}  // namespace plandrix::io::payload
