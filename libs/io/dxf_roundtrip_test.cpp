// Every sample drawing, saved in every release as text and as binary DXF and
// opened again, holds what it held before; a second save of the reopened
// drawing gives the same bytes as the first.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dxf/writer.hpp"
#include "io/dxf_write/document_writer.hpp"
#include "io/dxf_write/entity_test_util.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace plandrix::io {
namespace {

const std::filesystem::path kSamples = PLANDRIX_SAMPLES_DIR;

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> sample_files() {
    std::vector<std::string> out;
    if (!std::filesystem::exists(kSamples)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples))
        if (entry.path().extension() == ".dxf") out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::expected<doc::Document, std::string> reopen(const std::string& bytes) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto opened = open(data, "saved.dxf");
    if (!opened) return std::unexpected(opened.error().message());
    return std::move(opened->document);
}

// A justified text whose file left the first alignment point equal to the
// second has no real baseline start: the writer puts the laid-out one in
// group 10, so only that point may come back different.
bool same_but_placeholder_start(const doc::Entity& was, const doc::Entity& now) {
    const auto* a = doc::get_if<doc::Text>(&was.kind);
    if (!a || !a->align_pt || !doc::get_if<doc::Text>(&now.kind)) return false;
    const int h = static_cast<int>(a->halign), v = static_cast<int>(a->valign);
    if (h == 3 || h == 5 || (h == 0 && v == 0)) return false;
    if (a->insert.x != a->align_pt->x || a->insert.y != a->align_pt->y) return false;
    doc::Entity with_stored_start = now;
    doc::get_if<doc::Text>(&with_stored_start.kind)->insert = a->insert;
    return was == with_stored_start;
}

// A saved dimension carries the measured value and, unless the user placed
// the text, the text midpoint as the dimension builder lays them out from the
// defining points; a file may hold other (stale or missing) values, so only
// those two may come back different.
bool same_but_laid_out_text(const doc::Entity& was, const doc::Entity& now) {
    const auto* a = doc::get_if<doc::Dimension>(&was.kind);
    const auto* b = doc::get_if<doc::Dimension>(&now.kind);
    if (!a || !b) return false;
    doc::Entity with_layout = was;
    auto* d = doc::get_if<doc::Dimension>(&with_layout.kind);
    d->measurement = b->measurement;
    if (!a->user_text_pos) d->text_mid = b->text_mid;
    return with_layout == now;
}

// What the model holds, space by space, compared record for record.
void expect_same_model(const doc::Document& a, const doc::Document& b) {
    auto same_store = [](const doc::Store& x, const doc::Store& y, const std::string& where) {
        auto kinds = [](const doc::Store& s) {
            std::string out;
            for (const doc::Entity& e : s.iter()) out += e.handle.to_hex() + ":" + std::string(e.kind.json_type()) + " ";
            return out;
        };
        ASSERT_EQ(kinds(x), kinds(y)) << where;
        auto i = x.iter().begin();
        auto j = y.iter().begin();
        int shown = 0;
        for (; i != x.iter().end() && shown < 3; ++i, ++j) {
            if (*i == *j || same_but_placeholder_start(*i, *j) || same_but_laid_out_text(*i, *j)) continue;
            ++shown;
            const auto view = [](const doc::Entity& e) {
                return "handle " + e.handle.to_hex() + " " + e.common.serialize().dump() + " " +
                       e.kind.serialize().dump();
            };
            ADD_FAILURE() << where << "\n was " << view(*i) << "\n now " << view(*j);
        }
    };
    same_store(a.model, b.model, "model space");
    ASSERT_EQ(a.layouts.size(), b.layouts.size());
    for (std::size_t i = 0; i < a.layouts.size(); ++i) {
        EXPECT_EQ(a.layouts[i].name, b.layouts[i].name);
        same_store(a.layouts[i].entities, b.layouts[i].entities, "layout " + a.layouts[i].name);
    }
    auto block_names = [](const doc::Document& d) {
        std::string out;
        for (const auto& [name, block] : d.blocks) out += name + " ";
        return out;
    };
    ASSERT_EQ(block_names(a), block_names(b));
    for (auto i = a.blocks.begin(), j = b.blocks.begin(); i != a.blocks.end(); ++i, ++j) {
        EXPECT_EQ(i->first, j->first);
        EXPECT_EQ(i->second->base, j->second->base) << i->first;
        same_store(i->second->entities, j->second->entities, "block " + i->first);
    }
    EXPECT_EQ(a.layers, b.layers);
    EXPECT_EQ(a.linetypes, b.linetypes);
    EXPECT_EQ(a.text_styles, b.text_styles);
    EXPECT_EQ(a.dim_styles, b.dim_styles);
    EXPECT_GE(b.handle_seed, a.handle_seed);
}

TEST(DxfRoundTrip, EverySampleSurvivesEveryReleaseAndForm) {
    const auto files = sample_files();
    if (files.empty()) GTEST_SKIP() << "no sample drawings on this machine";
    const dxf::DxfVersion releases[] = {dxf::DxfVersion::AC1015, dxf::DxfVersion::AC1018,
                                        dxf::DxfVersion::AC1021, dxf::DxfVersion::AC1024,
                                        dxf::DxfVersion::AC1027, dxf::DxfVersion::AC1032};
    for (const std::string& file : files) {
        const auto bytes = read_file(kSamples / file);
        auto opened = open(bytes, file);
        ASSERT_TRUE(opened) << file << ": " << opened.error().message();
        const doc::Document& original = opened->document;
        for (dxf::DxfVersion release : releases) {
            for (bool binary : {false, true}) {
                SCOPED_TRACE(file + " as " + std::string(dxf::version_name(release)) +
                             (binary ? " binary" : " text"));
                const DxfSaveOptions options{release, binary};
                auto first = dxf_bytes(original, options);
                ASSERT_TRUE(first) << first.error().message();
                auto again = reopen(*first);
                ASSERT_TRUE(again) << again.error();
                expect_same_model(original, *again);
                auto second = dxf_bytes(*again, options);
                ASSERT_TRUE(second) << second.error().message();
                EXPECT_TRUE(*first == *second) << "the second save differs from the first";
            }
        }
    }
}

// A legacy code-page drawing whose texts mix the code page's letters with
// characters outside it keeps every text through a save in its code page.
TEST(DxfRoundTrip, CodePageDrawingKeepsTextsOutsideItsCodePage) {
    doc::Document d;
    d.header.set("DWGCODEPAGE", doc::HeaderValue::Text{"ANSI_1251"});
    const std::string name = "Стены \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80 \\U+0041 é";
    doc::Layer layer = doc::Layer::named(name);
    d.layers.push_back(layer);
    for (bool binary : {false, true}) {
        for (dxf::DxfVersion release : {dxf::DxfVersion::AC1015, dxf::DxfVersion::AC1018}) {
            auto bytes = dxf_bytes(d, {release, binary});
            ASSERT_TRUE(bytes);
            auto again = reopen(*bytes);
            ASSERT_TRUE(again) << again.error();
            ASSERT_NE(again->layer(name), nullptr) << (binary ? "binary " : "text ")
                                                   << dxf::version_name(release);
            EXPECT_EQ(again->layer(name)->name, name);
        }
    }
}

// Named layer states keep the settings of every layer they hold.
TEST(DxfRoundTrip, LayerStatesKeepTheirLayers) {
    doc::Document d;
    doc::Layer walls = doc::Layer::named("Walls");
    walls.frozen = true;
    d.layer_states.push_back({"Night", {walls, doc::Layer::named("Doors")}});
    d.layer_states.push_back({"Empty", {}});
    auto bytes = dxf_bytes(d, {dxf::DxfVersion::AC1032, false});
    ASSERT_TRUE(bytes);
    auto again = reopen(*bytes);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->layer_states, d.layer_states);
}

}  // namespace
}  // namespace plandrix::io

namespace plandrix::io {
namespace {

// The parallel byte writer gives exactly the bytes of the group list written
// in one piece, also where entity records take handles of their own.
TEST(DxfSave, ParallelBytesEqualTheGroupListWrittenInOnePiece) {
    doc::Document d;
    doc::ObjectGroup group;
    group.name = "Every tenth";
    for (int i = 0; i < 9000; ++i) {
        doc::Common c;
        c.layer = "L" + std::to_string(i % 7);
        if (i % 3 == 0) {
            doc::Polyline3d p;
            p.points = {{0.0, 0.0, 0.0}, {double(i), 1.0, 2.0}, {3.0, double(i), 0.5}};
            ASSERT_TRUE(d.add_entity(doc::Space::model(), c, p));
        } else {
            auto h = d.add_entity(doc::Space::model(), c, doc::Line{{0.0, 0.0, 0.0}, {double(i), 0.5, 0.0}});
            ASSERT_TRUE(h);
            if (i % 10 == 1) group.members.push_back(*h);
        }
    }
    // Group members count only when written: the streamed entities too.
    d.groups.push_back(group);
    for (dxf::DxfVersion v : {dxf::DxfVersion::AC1015, dxf::DxfVersion::AC1032}) {
        auto groups = dxf_write::write_document(d, v, v, v == dxf::DxfVersion::AC1015);
        ASSERT_TRUE(groups);
        auto text = dxf_bytes(d, {v, false});
        ASSERT_TRUE(text);
        EXPECT_TRUE(*text == (v == dxf::DxfVersion::AC1015 ? dxf::write_text_codepage(*groups, "ANSI_1252")
                                                           : dxf::write_text(*groups, true)));
        auto binary = dxf_bytes(d, {v, true});
        ASSERT_TRUE(binary);
        EXPECT_TRUE(*binary == dxf::write_binary(*groups, v == dxf::DxfVersion::AC1015
                                                              ? dxf::codepage::for_name("ANSI_1252")
                                                              : dxf::codepage::WriterEncoding(dxf::codepage::Utf8{})));
    }
}

}  // namespace
}  // namespace plandrix::io
