#include "doc/dynamic_block.hpp"

#include <algorithm>

#include "doc/raw_sections.hpp"
#include "doc/text.hpp"

namespace plandrix::doc {

bool is_dynamic_block(const Document& d, std::string_view name) {
    if (d.raw_sections == nullptr) return false;
    const dxf_raw::RawSections& raw = *d.raw_sections;
    const auto entry = raw.symbol_extras.find({std::string("BLOCK_RECORD"), text::ascii_upper(name)});
    if (entry == raw.symbol_extras.end() || !entry->second.has_xdictionary) return false;
    const Handle h{entry->second.xdictionary};
    const auto record = std::find_if(raw.objects.begin(), raw.objects.end(),
                                     [&](const dxf_raw::RawRecord& r) { return r.handle == h; });
    if (record == raw.objects.end()) return false;
    return std::any_of(record->tags.begin(), record->tags.end(),
                       [](const RawTag& t) { return t.code == 3 && t.value == "ACAD_ENHANCEDBLOCK"; });
}

}  // namespace plandrix::doc
