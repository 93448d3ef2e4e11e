#include "io/dxf_write/roundtrip_prep.hpp"

#include <gtest/gtest.h>

namespace plandrix::io::dxf_write {
namespace {

using doc::RawTag;
using doc::dxf_raw::RawRecord;

std::string show(const RawRecord& r) {
    std::string out = r.record_type + ":";
    for (const auto& t : r.tags) out += " " + std::to_string(t.code) + "=" + t.value;
    return out;
}

doc::Document drawing_with_reference(doc::ClipBoundary clip, doc::Vec3 scale = {1, 1, 1}) {
    doc::Document d;
    d.handle_seed = 0x100;
    d.insert_block(doc::make_shared_record<doc::Block>(doc::Block::named("B")));
    doc::Insert ins;
    ins.block = "B";
    ins.scale = scale;
    ins.clip = std::move(clip);
    d.model.insert(doc::Entity{doc::Handle{0x50}, doc::Common{}, ins});
    return d;
}

TEST(RoundTripRecords, NothingWithoutUsableClips) {
    doc::Document plain;
    EXPECT_FALSE(prepare_round_trip_records(plain).has_value());
    EXPECT_FALSE(prepare_round_trip_records(drawing_with_reference({{{0, 0}}, true, false})).has_value());
    doc::Document missing = drawing_with_reference({{{0, 0}, {1, 1}}, true, false});
    missing.remove_block("B");
    EXPECT_FALSE(prepare_round_trip_records(missing).has_value());
}

TEST(RoundTripRecords, RectangularClipMakesDictionaryFilterChain) {
    const doc::Document d = drawing_with_reference({{{0, 0}, {2, 1}}, false, false});
    const auto copy = prepare_round_trip_records(d);
    ASSERT_TRUE(copy.has_value());
    const auto& objects = copy->raw_sections->objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(show(objects[0]),
              "DICTIONARY: 5=101 102={ACAD_REACTORS 330=50 102=} 330=50 100=AcDbDictionary 280=1 281=1 "
              "3=ACAD_FILTER 360=102");
    EXPECT_EQ(show(objects[1]),
              "DICTIONARY: 5=102 102={ACAD_REACTORS 330=101 102=} 330=101 100=AcDbDictionary 280=1 281=1 "
              "3=SPATIAL 360=103");
    EXPECT_EQ(show(objects[2]),
              "SPATIAL_FILTER: 5=103 102={ACAD_REACTORS 330=102 102=} 330=102 100=AcDbFilter 100=AcDbSpatialFilter "
              "70=2 10=0 20=0 10=2 20=1 210=0 220=0 230=1 11=0 21=0 31=0 71=0 72=0 73=0 "
              "40=1 40=0 40=0 40=-0 40=-0 40=1 40=0 40=-0 40=0 40=0 40=1 40=0 "
              "40=1 40=0 40=0 40=0 40=0 40=1 40=0 40=0 40=0 40=0 40=1 40=0");
    EXPECT_EQ(copy->handle_seed, 0x104u);
    EXPECT_EQ(copy->raw_sections->entity_extras.at(0x50).xdictionary, 0x101u);
    // The document itself is untouched.
    EXPECT_TRUE(!d.raw_sections || d.raw_sections->objects.empty());
}

TEST(RoundTripRecords, InvertedClipAddsRoundTripRecord) {
    const doc::Document d = drawing_with_reference({{{0, 0}, {1, 0}, {0, 1}}, true, true});
    const auto copy = prepare_round_trip_records(d);
    ASSERT_TRUE(copy.has_value());
    const auto& objects = copy->raw_sections->objects;
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_NE(show(objects[2]).find("5=103 102={ACAD_REACTORS 330=102 102=} 102={ACAD_XDICTIONARY 360=104 102=} "),
              std::string::npos);
    EXPECT_NE(show(objects[2]).find("71=1 "), std::string::npos);
    EXPECT_EQ(show(objects[3]),
              "DICTIONARY: 5=104 102={ACAD_REACTORS 330=103 102=} 330=103 100=AcDbDictionary 280=1 281=1 "
              "3=ACAD_XREC_ROUNDTRIP 360=105");
    EXPECT_EQ(show(objects[4]),
              "XRECORD: 5=105 102={ACAD_REACTORS 330=104 102=} 330=104 100=AcDbXrecord 280=1 "
              "102=ACAD_INVERTEDCLIP_ROUNDTRIP 10=0 20=0 30=0 10=1 20=0 30=0 10=0 20=1 30=0 "
              "102=ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE 10=0 20=0 30=0 10=1 20=0 30=0 10=0 20=1 30=0");
    EXPECT_EQ(copy->handle_seed, 0x106u);
}

TEST(RoundTripRecords, OldFiltersAreReplaced) {
    // A dictionary holding ACAD_FILTER and another entry keeps the other.
    for (bool other_entry : {true, false}) {
        doc::Document d = drawing_with_reference({{{0, 0}, {2, 1}}, true, false});
        auto& raw = doc::make_mut(d.raw_sections);
        std::vector<RawTag> tags{{5, "200"}, {3, "ACAD_FILTER"}, {360, "201"}};
        if (other_entry) tags.insert(tags.end(), {{3, "OTHER"}, {360, "2FF"}});
        raw.objects.push_back(RawRecord{"DICTIONARY", tags, doc::Handle{0x200}});
        raw.objects.push_back(RawRecord{"DICTIONARY", {{5, "201"}, {3, "SPATIAL"}, {360, "202"}}, doc::Handle{0x201}});
        raw.objects.push_back(RawRecord{"SPATIAL_FILTER", {{5, "202"}}, doc::Handle{0x202}});
        raw.entity_extras[0x50].has_xdictionary = true;
        raw.entity_extras[0x50].xdictionary = 0x200;
        const auto copy = prepare_round_trip_records(d);
        ASSERT_TRUE(copy.has_value());
        const auto& objects = copy->raw_sections->objects;
        std::string all;
        for (const auto& o : objects) all += show(o) + "\n";
        EXPECT_EQ(all.find("5=201 "), std::string::npos) << all;
        EXPECT_EQ(all.find("5=202"), std::string::npos) << all;
        if (other_entry) {
            EXPECT_NE(all.find("DICTIONARY: 5=200 3=OTHER 360=2FF 3=ACAD_FILTER 360=203\n"), std::string::npos) << all;
            EXPECT_EQ(copy->raw_sections->entity_extras.at(0x50).xdictionary, 0x200u);
        } else {
            EXPECT_EQ(all.find("5=200"), std::string::npos) << all;
            EXPECT_EQ(copy->raw_sections->entity_extras.at(0x50).xdictionary, 0x203u);
        }
    }
}

TEST(RoundTripRecords, SingularTransformSkipsButStillCopies) {
    const doc::Document d = drawing_with_reference({{{0, 0}, {2, 1}}, true, false}, {0, 1, 1});
    const auto copy = prepare_round_trip_records(d);
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(copy->raw_sections->objects.empty());
    EXPECT_EQ(copy->handle_seed, 0x101u);
}

TEST(RoundTripRecords, RealTexts) {
    EXPECT_EQ(raw_real(0.0), "0");
    EXPECT_EQ(raw_real(-0.0), "-0");
    EXPECT_EQ(raw_real(1.0), "1");
    EXPECT_EQ(raw_real(0.5), "0.5");
    EXPECT_EQ(raw_real(1e20), "100000000000000000000");
    EXPECT_EQ(raw_real(1e-7), "0.0000001");
}

}  // namespace
}  // namespace plandrix::io::dxf_write
