#include "io/dxf_read/xdata.hpp"

namespace plandrix::io::dxf_read {

namespace {
bool trimmed_is_icase(const dxf::Group& g, std::string_view s) {
    if (const std::string* t = g.value.text_if()) return iequals(dxf::trim(*t), s);
    return iequals(dxf::trim(g.value.to_text()), s);
}
bool trimmed_is(const dxf::Group& g, std::string_view s) {
    if (const std::string* t = g.value.text_if()) return dxf::trim(*t) == s;
    return dxf::trim(g.value.to_text()) == s;
}
}  // namespace

Groups xdata_for_app(Groups groups, std::string_view app) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code != 1001 || !trimmed_is_icase(groups[i], app)) continue;
        std::size_t end = i + 1;
        while (end < groups.size() && groups[end].code != 1001) ++end;
        return groups.subspan(i + 1, end - i - 1);
    }
    return {};
}

Groups xdata_after_marker(Groups groups, std::string_view keyword) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].code != 1000 || !trimmed_is_icase(groups[i], keyword)) continue;
        if (i + 1 >= groups.size()) return {};
        const dxf::Group& open = groups[i + 1];
        if (open.code != 1002 || !trimmed_is(open, "{")) return {};
        const std::size_t start = i + 2;
        int depth = 0;
        for (std::size_t j = start; j < groups.size(); ++j) {
            if (groups[j].code != 1002) continue;
            if (trimmed_is(groups[j], "{")) {
                ++depth;
            } else if (trimmed_is(groups[j], "}")) {
                if (depth == 0) return groups.subspan(start, j - start);
                --depth;
            }
        }
        return groups.subspan(start);
    }
    return {};
}

std::optional<std::string> owner_handle(Groups groups) {
    bool in_block = false;
    for (const dxf::Group& g : groups) {
        if (g.code > 999) return std::nullopt;
        if (g.code == 102) {
            const std::string t = text_of(g);
            const std::string_view tt = dxf::trim(t);
            in_block = !tt.empty() && tt.front() == '{';
        } else if (g.code == 330 && !in_block) {
            return text_of(g);
        }
    }
    return std::nullopt;
}

bool is_paper_view(Groups groups) {
    const Groups app = xdata_for_app(groups, "PLANDRIX");
    for (const dxf::Group& g : app)
        if (g.code == 1000) return trimmed_is_icase(g, "PAPERVIEW");
    return false;
}

}  // namespace plandrix::io::dxf_read
