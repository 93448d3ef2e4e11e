// The system's own extended data on entity records: dimension associations
// and marks, viewport layer colours and the arc-length point.

#include <cmath>

#include "io/dxf_read/entity_read.hpp"
#include "io/dxf_read/xdata.hpp"

namespace plandrix::io::dxf_read {

namespace {

Groups own_block(Groups groups, std::string_view keyword) {
    return xdata_after_marker(xdata_for_app(groups, "PLANDRIX"), keyword);
}

std::optional<doc::DimAssoc> read_one_assoc(Groups members) {
    const dxf::Group* name = first_group(members, 1000);
    if (name == nullptr) return std::nullopt;
    const std::string point = trimmed_text(*name);
    if (point != "defpt" && point != "p13" && point != "p14" && point != "p15" && point != "p16") return std::nullopt;
    std::vector<doc::Handle> handles;
    for (const dxf::Group& g : members)
        if (g.code == 1005)
            if (const std::optional<std::uint64_t> h = doc::Handle::parse_hex(text_of(g))) handles.push_back(doc::Handle{*h});
    if (handles.empty()) return std::nullopt;
    const dxf::Group* tag = first_group(members, 1070);
    if (tag == nullptr) return std::nullopt;
    const std::int64_t t = int_of(*tag);
    doc::DimAssoc a;
    a.point = point;
    a.handle = handles.front();
    switch (t) {
        case 0: a.snap.value = doc::DimSnap::Start{}; break;
        case 1: a.snap.value = doc::DimSnap::End{}; break;
        case 2: a.snap.value = doc::DimSnap::Mid{}; break;
        case 3: a.snap.value = doc::DimSnap::Center{}; break;
        case 4: {
            const dxf::Group* angle = first_group(members, 1040);
            if (angle == nullptr) return std::nullopt;
            a.snap.value = doc::DimSnap::OnCircle{real_of(*angle)};
            break;
        }
        case 5:
            if (handles.size() < 2) return std::nullopt;
            a.snap.value = doc::DimSnap::Intersection{handles[1]};
            break;
        case 6: {
            const dxf::Group* index = first_group(members, 1071);
            if (index == nullptr || int_of(*index) < 0) return std::nullopt;
            a.snap.value = doc::DimSnap::Vertex{static_cast<std::size_t>(int_of(*index))};
            break;
        }
        default: return std::nullopt;
    }
    return a;
}

}  // namespace

std::vector<doc::DimAssoc> read_assoc_xdata(Groups groups) {
    const Groups block = own_block(groups, "ASSOC");
    std::vector<doc::DimAssoc> out;
    std::size_t i = 0;
    while (i < block.size() && out.size() < 4096) {
        const dxf::Group& g = block[i];
        if (g.code != 1002 || trimmed_text(g) != "{") {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < block.size() && block[end].code != 1002) ++end;
        if (std::optional<doc::DimAssoc> a = read_one_assoc(block.subspan(i + 1, end - i - 1))) out.push_back(std::move(*a));
        i = end + 1;
    }
    return out;
}

doc::DimMarks read_marks_xdata(Groups groups) {
    Groups block = own_block(groups, "MARKS");
    if (block.size() > 4096) block = block.subspan(0, 4096);
    doc::DimMarks m;
    const auto member = [&](std::size_t at, std::int32_t code) -> const dxf::Group* {
        if (at >= block.size() || block[at].code != code) return nullptr;
        return &block[at];
    };
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i].code != 1000) continue;
        const dxf::Group& k = block[i];
        if (text_is(k, "BREAK")) {
            const dxf::Group* x = member(i + 1, 1010);
            const dxf::Group* y = member(i + 2, 1020);
            const dxf::Group* z = member(i + 3, 1030);
            const dxf::Group* s = member(i + 4, 1040);
            if (!x || !y || !z || !s || !(real_of(*s) > 0.0)) continue;
            const dxf::Group* a = member(i + 5, 1070);
            m.breaks.push_back(doc::DimBreak{doc::Vec3{real_of(*x), real_of(*y), real_of(*z)}, real_of(*s),
                                             a != nullptr && int_of(*a) != 0});
        } else if (text_is(k, "JOGGED")) {
            const dxf::Group* p[6] = {member(i + 1, 1010), member(i + 2, 1020), member(i + 3, 1030),
                                      member(i + 4, 1010), member(i + 5, 1020), member(i + 6, 1030)};
            bool all = true;
            for (const dxf::Group* q : p) all = all && q != nullptr;
            if (!all) continue;
            m.jogged = doc::JoggedRadius{doc::Vec3{real_of(*p[0]), real_of(*p[1]), real_of(*p[2])},
                                         doc::Vec3{real_of(*p[3]), real_of(*p[4]), real_of(*p[5])}};
        } else if (text_is(k, "JOGLINE")) {
            const dxf::Group* x = member(i + 1, 1010);
            const dxf::Group* y = member(i + 2, 1020);
            const dxf::Group* z = member(i + 3, 1030);
            if (!x || !y || !z) continue;
            m.jog_line = doc::Vec3{real_of(*x), real_of(*y), real_of(*z)};
        } else if (text_is(k, "INSPECT")) {
            const dxf::Group* shape = member(i + 1, 1070);
            const dxf::Group* label = member(i + 2, 1000);
            const dxf::Group* rate = member(i + 3, 1000);
            if (!shape || !label || !rate) continue;
            const std::int64_t s = int_of(*shape);
            if (s < 0 || s > 2) continue;
            m.inspect = doc::Inspection{static_cast<std::uint8_t>(s), text_of(*label), text_of(*rate)};
        }
    }
    return m;
}

std::vector<std::pair<std::string, doc::Color>> read_vpcolors_xdata(Groups groups) {
    Groups block = own_block(groups, "VPCOLORS");
    if (block.size() > 8192) block = block.subspan(0, 8192);
    std::vector<std::string> texts;
    for (const dxf::Group& g : block)
        if (g.code == 1000) texts.push_back(text_of(g));
    std::vector<std::pair<std::string, doc::Color>> out;
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
        if (const std::optional<doc::Color> c = doc::Color::parse(texts[i + 1])) out.emplace_back(texts[i], *c);
    return out;
}

std::optional<doc::Vec3> read_arclen_xdata(Groups groups) {
    const Groups block = own_block(groups, "ARCLEN");
    const dxf::Group* x = first_group(block, 1010);
    const dxf::Group* y = first_group(block, 1020);
    if (x == nullptr || y == nullptr) return std::nullopt;
    const dxf::Group* z = first_group(block, 1030);
    return doc::Vec3{real_of(*x), real_of(*y), z ? real_of(*z) : 0.0};
}

}  // namespace plandrix::io::dxf_read
