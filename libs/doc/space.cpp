#include "doc/space.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::doc {

namespace {

// Appends `name` between double quotes, escaped so that the quoted text can
// be read back unambiguously.
void append_quoted(std::string& out, const std::string& name) {
    out += '"';
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        std::size_t n = text::decode_utf8(name, i, c);
        if (n == 0) {
            // A byte that is not part of valid UTF-8 is shown by its value.
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(name[i]));
            ++i;
            continue;
        }
        switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                } else {
                    out.append(name, i, n);
                }
        }
        i += n;
    }
    out += '"';
}

}  // namespace

std::string space_text(const Space& space) {
    const std::string* name = space.layout_name();
    if (!name) return "Model";
    std::string out = "Paper(";
    append_quoted(out, *name);
    out += ')';
    return out;
}

}  // namespace plandrix::doc
