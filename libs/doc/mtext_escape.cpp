#include "doc/mtext_escape.hpp"

namespace plandrix::doc {

std::string mtext_escape(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    // Every byte of a multibyte UTF-8 character is 0x80 or above, so looking
    // at ASCII bytes alone leaves such characters whole.
    for (char c : plain) {
        switch (c) {
            case '\n': out += "\\P"; break;
            case '\r': break;
            case '\\': out += "\\\\"; break;
            case '{': out += "\\{"; break;
            case '}': out += "\\}"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace plandrix::doc
