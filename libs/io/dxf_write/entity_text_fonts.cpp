#include "io/dxf_write/entity_text_fonts.hpp"

#include <cstdint>

namespace plandrix::io::dxf_write {

doc::Vec2 text_start_point(const doc::TextStyle&, std::string_view, const TextStartParams& params) {
    return params.insert;
}

double text_width(std::string_view text, double height, double width_factor) {
    std::uint64_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return double(chars) * 0.9 * height * width_factor;
}

}  // namespace plandrix::io::dxf_write
