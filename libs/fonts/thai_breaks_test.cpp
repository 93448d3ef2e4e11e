#include <gtest/gtest.h>

#include "fonts/thai_breaks.hpp"
#include "fonts/text_layout.hpp"
#include "fonts/unicode.hpp"

namespace plandrix::fonts {
namespace {

// "สวัสดีครับ": two words, สวัสดี (6 characters) and ครับ.
const std::string kHello = "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
                           "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A";

TEST(ThaiBreaks, SegmenterFindsTheWordBoundary) {
    const auto p = thai_break_positions(kHello);
    EXPECT_EQ(*p, std::vector<std::size_t>{6});
    EXPECT_TRUE(thai_break_positions("no thai here")->empty());
}

TEST(ThaiBreaks, FilterDropsBoundariesThatCannotStartAWord) {
    // k a(tone) SARA-A | SARA-E k | x
    const std::u32string chars = U"\u0E01\u0E48\u0E30\u0E40\u0E01x\u0E01\u0E02";
    std::vector<std::size_t> offsets;
    utf8_to_u32(u32_to_utf8(chars), offsets);
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i <= chars.size(); ++i) all.push_back(i < offsets.size() ? offsets[i] : offsets.back() + 1);
    all.push_back(offsets[1] + 1);  // not the start of a character
    // Kept: only the boundary between U+0E01 and U+0E02 at the end (index 7);
    // index 3 (before SARA E, after SARA A) is kept too, as SARA E may begin a word.
    EXPECT_EQ(filter_thai_breaks(all, chars, offsets), (std::vector<std::size_t>{3, 7}));
}

TEST(ThaiBreaks, SplitKeepsStacksWholeAndStyles) {
    std::vector<RunItem> word = {RunItem{RunItem::Text{kHello.substr(0, 18), 1}}, RunItem{RunItem::Stack{"1", "2", '/', 2}},
                                 RunItem{RunItem::Text{kHello.substr(18), 3}}};
    // Joined: สวัสดี, U+FFFC, ครับ: the boundaries around the stack are dropped
    // (the object character is not Thai), so the break before ครับ is not there
    // either; a word without breaks comes back whole.
    const auto parts = split_thai_words(word);
    ASSERT_GE(parts.size(), 1u);
    std::size_t items = 0;
    for (const auto& p : parts) items += p.size();
    EXPECT_EQ(items, 3u);

    std::vector<RunItem> plain = {RunItem{RunItem::Text{kHello, 4}}};
    const auto two = split_thai_words(plain);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(std::get<RunItem::Text>(two[0][0].value).text, kHello.substr(0, 18));
    EXPECT_EQ(std::get<RunItem::Text>(two[1][0].value).style, 4u);

    std::vector<RunItem> latin = {RunItem{RunItem::Text{"abcdefghijklmnop", 0}}};
    EXPECT_EQ(split_thai_words(latin).size(), 1u);
}

TEST(ThaiBreaks, LengthLimitAndCacheBound) {
    std::string long_text;
    while (utf8_to_u32(long_text).size() < 4000) long_text += kHello;
    long_text = u32_to_utf8(utf8_to_u32(long_text).substr(0, 4000));
    EXPECT_FALSE(thai_break_positions(long_text)->empty());
    EXPECT_TRUE(thai_break_positions(long_text + "\xE0\xB8\x81")->empty());

    for (std::size_t i = thai_break_cache_size(); i < kThaiCacheMaxEntries; ++i)
        thai_break_positions(kHello + std::to_string(i) + "x");
    EXPECT_EQ(thai_break_cache_size(), kThaiCacheMaxEntries);
    thai_break_positions(kHello + "-new");
    EXPECT_EQ(thai_break_cache_size(), 1u);
}

TEST(ThaiBreaks, WrappedLayoutBreaksThaiWithoutBlanks) {
    TextParams p;
    p.reference_width = 1.0;
    auto l = layout_text(kHello, p);
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.lines[0], kHello.substr(0, 18));
    EXPECT_EQ(l.lines[1], kHello.substr(18));
}

}  // namespace
}  // namespace plandrix::fonts
