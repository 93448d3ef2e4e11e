#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "fonts/builtin_faces.hpp"
#include "fonts/fallback.hpp"
#include "fonts/font_database.hpp"
#include "fonts/font_files_test_support.hpp"
#include "fonts/settings.hpp"

namespace plandrix::fonts {
namespace {

using namespace plandrix::fonts::testing;

bool named(const FaceHandle& f, std::string_view name) {
    const auto names = face_names(f);
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FontDatabase, RequestNormalisationAndWeightWords) {
    for (const char* n : {"Arial.TTF", "ARIAL", "  arial  ", "arial.ttf.ttf", "arial.otc"}) EXPECT_EQ(normalise_request(n), "arial") << n;
    EXPECT_EQ(weight_words("arial-semibold", ""), 2);
    EXPECT_EQ(weight_words("arialbd", "arialbold"), 0);
    EXPECT_EQ(weight_words("DejaVuSansMono-BoldOblique", "dejavusansmono"), 2);
    for (const char* n : {"SIMPLEX", "txt", "Plandrix Stroke", "romans.shx", ""}) EXPECT_FALSE(find_installed_font(n)) << n;
}

TEST(FontDatabase, BuiltinFaceKeys) {
    EXPECT_TRUE(cjk_fallback_faces("bizudpgothic-regular"));
    EXPECT_TRUE(cjk_fallback_faces("bizudpgothic-bold"));
    EXPECT_TRUE(cjk_fallback_faces("notosanssymbols2-regular"));
    EXPECT_FALSE(cjk_fallback_faces("bizudpgothic"));
    EXPECT_FALSE(cjk_fallback_faces("BIZ UDPGothic-Regular"));
    EXPECT_EQ(builtin_faces().size(), 12u);
    for (const auto& f : builtin_faces()) EXPECT_TRUE(std::filesystem::exists(f.path)) << f.path;
}

TEST(FontDatabase, UserFolderShadowsSystemAndBuiltinShadowsScanned) {
    TempDir sys("sysfonts"), user("userfonts");
    sys.add("foo.ttf", kDejaVuSans);
    user.add("sub/Foo.otf", kLiberationSans);
    sys.add("NotoSansArabic-Regular.ttf", kNotoSansArabic);
    sys.add("readme.txt", kDejaVuSans);
    FontDatabase db({sys.path, user.path});
    ASSERT_TRUE(db.sources().count("foo"));
    EXPECT_EQ(db.sources().at("foo").path.filename(), "Foo.otf");
    EXPECT_TRUE(db.sources().at("notosansarabic-regular").embedded);
    EXPECT_FALSE(db.sources().count("readme"));
    auto face = db.find_installed_font("FOO.ttf");
    ASSERT_TRUE(face);
    EXPECT_TRUE(named(*face, "liberationsans"));
}

TEST(FontDatabase, CollectionsAreCutTo32Faces) {
    const auto dejavu = read_bytes(kDejaVuSans);
    auto faces = load_font_file(std::make_shared<const FontData>(collection_of(dejavu, 40)));
    ASSERT_EQ(faces.size(), 32u);
    EXPECT_EQ(faces.back().index, 31u);
    auto cut = collection_of(dejavu, 40);
    cut.resize(12 + 4 * 39);
    EXPECT_TRUE(load_font_file(std::make_shared<const FontData>(cut)).empty());
    EXPECT_TRUE(load_font_file(std::make_shared<const FontData>(std::vector<std::uint8_t>(11, 0))).empty());
}

TEST(FontDatabase, LookupByFamilyAndFullName) {
    TempDir dir("lookup");
    dir.add("DejaVuSans.ttf", kDejaVuSans);
    dir.add("DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    dir.add("NotoSans-Regular.ttf", kNotoSans);
    FontDatabase db({dir.path}, false);
    auto regular = db.find_installed_font("DejaVu Sans");
    ASSERT_TRUE(regular);
    EXPECT_TRUE(named(*regular, "dejavusans"));
    auto bold = db.find_installed_font("DejaVu Sans Bold");
    ASSERT_TRUE(bold);
    EXPECT_TRUE(named(*bold, "dejavusansbold"));
    EXPECT_TRUE(db.find_installed_font("NotoSans"));  // direct key notosans-regular
    EXPECT_FALSE(db.find_installed_font("deja"));     // four letters match no key directly
    EXPECT_FALSE(db.find_installed_font("Nothing Like It"));

    for (int i = 0; db.lookup_cache_size() < FontDatabase::kLookupCacheMax; ++i)
        db.find_installed_font("zz" + std::to_string(i));
    db.find_installed_font("one more");
    EXPECT_EQ(db.lookup_cache_size(), 1u);
}

TEST(FontFallback, RefusedCharactersAndUserList) {
    for (char32_t c : {U' ', U'\t', U'\uE000', U'\uFFFF', U'\x7F'}) EXPECT_FALSE(fallback_face_for_char(c)) << int(c);
    auto cached = fallback_face_for_char(U'\u0436');  // Cyrillic zhe
    ASSERT_TRUE(cached);
    set_fontfallback("Liberation Sans");
    auto user = fallback_face_for_char(U'\u0436');
    set_fontfallback("");
    ASSERT_TRUE(user);
    EXPECT_TRUE(named(*user, "liberationsans"));
}

TEST(FontFallback, ScriptPassRanksPenaltyBeforeFamily) {
    TempDir dir("arabic");
    dir.add("vazirmatn-regular.ttf", kLiberationSans);  // no Arabic in it
    dir.add("vazirmatn-bold.ttf", kNotoNaskhArabic);
    dir.add("tahoma.ttf", kNotoSansArabic);
    FontDatabase db({dir.path}, false);
    auto face = db.fallback_face_for_char(U'\u0628');
    ASSERT_TRUE(face);
    EXPECT_TRUE(named(*face, "notosansarabic"));  // tahoma (0, 10) comes before vazirmatn-bold (1, 0)
}

TEST(FontFallback, GeneralPassLoadsTheBestCandidateOnce) {
    TempDir dir("cjk");
    dir.add("simsun.ttf", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
    dir.add("notosanscjk-regular.ttf", kBizGothic);
    FontDatabase db({dir.path}, false);
    auto first = db.fallback_face_for_char(U'\u4E2D');
    ASSERT_TRUE(first);
    EXPECT_TRUE(named(*first, "bizudgothic"));
    EXPECT_EQ(db.fallback_files_loaded(), 1u);
    EXPECT_TRUE(db.fallback_face_for_char(U'\u4E00'));
    EXPECT_EQ(db.fallback_files_loaded(), 1u);
    EXPECT_TRUE(db.fallback_face_for_char(U'\uAC00'));  // Hangul: only the Nanum file has it
    EXPECT_EQ(db.fallback_files_loaded(), 2u);
    EXPECT_FALSE(db.fallback_face_for_char(U'\U0001D11E'));  // none maps it: the miss is cached
}

TEST(FontFallback, GeneralSearchStopsAfter24Files) {
    TempDir dir("many");
    for (int i = 0; i < 26; ++i) dir.add("notosans-x" + std::to_string(100 + i) + ".ttf", kLiberationSans);
    FontDatabase db({dir.path}, false);
    EXPECT_FALSE(db.fallback_face_for_char(U'\u4E2D'));
    EXPECT_EQ(db.fallback_files_loaded(), 24u);
    EXPECT_FALSE(db.fallback_face_for_char(U'\u4E00'));
    EXPECT_EQ(db.fallback_files_loaded(), 24u);  // nothing more is loaded
    EXPECT_TRUE(db.fallback_face_for_char(U'\u0436'));  // the loaded faces still serve
}

TEST(FontFallback, ConcurrentSearchesAgree) {
    TempDir dir("threads");
    dir.add("notosanscjk-regular.ttf", kBizGothic);
    dir.add("simsun.ttf", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
    dir.add("tahoma.ttf", kNotoSansArabic);
    FontDatabase db({dir.path}, false);
    const std::u32string chars = U"\u4E2D\uAC00\u0628\u4E00\uAC01\u062A\u3042";
    std::vector<std::vector<std::optional<FaceHandle>>> answers(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (char32_t c : chars) answers[t].push_back(db.fallback_face_for_char(c));
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t)
        for (std::size_t i = 0; i < chars.size(); ++i) {
            ASSERT_TRUE(answers[t][i]) << t << " " << i;
            EXPECT_TRUE(font_has_glyph(*answers[t][i], chars[i]));
            EXPECT_TRUE(face_names(*answers[t][i]) == face_names(*answers[0][i]));
        }
}

TEST(FontFallback, OwnGlyphWinsOverFallbackList) {
    auto face = find_installed_font("DejaVu Sans");
    ASSERT_TRUE(face);
    set_fontfallback("Liberation Sans");
    auto g = font_for_char(*face, U'A');
    set_fontfallback("");
    EXPECT_TRUE(g->mapped);
    EXPECT_EQ(g->face, *face);
}

}  // namespace
}  // namespace plandrix::fonts
