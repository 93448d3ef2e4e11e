#include "fonts/builtin_faces.hpp"

#include "fonts/unicode.hpp"

namespace plandrix::fonts {

std::span<const BuiltinFace> builtin_faces() {
    // The first face stands where the table's Mincho face for Japanese belongs:
    // BIZ UDPMincho is the proportional Mincho the Debian archive packages.
    static const std::vector<BuiltinFace> faces = {
        {"BIZ UDPMincho", "Regular", {"Jpan", "Latn"}, "/usr/share/fonts/truetype/bizud-mincho/BIZUDPMincho-Regular.ttf"},
        {"BIZ UDPGothic", "Regular", {"Jpan", "Latn"}, "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf"},
        {"BIZ UDPGothic", "Bold", {"Jpan", "Latn"}, "/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Bold.ttf"},
        {"BIZ UDMincho", "Regular", {"Jpan", "Latn"}, "/usr/share/fonts/truetype/bizud-mincho/BIZUDMincho-Regular.ttf"},
        {"Noto Sans Arabic", "Regular", {"Arab"}, "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
        {"Noto Sans Thai", "Regular", {"Thai"}, "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"},
        {"Noto Sans Georgian", "Regular", {"Geor"}, "/usr/share/fonts/truetype/noto/NotoSansGeorgian-Regular.ttf"},
        {"NanumGothic", "Regular", {"Hang", "Kore"}, "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"},
        {"Noto Sans Symbols", "Regular", {"Zsym"}, "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf"},
        {"Noto Sans Symbols 2", "Regular", {"Zsym"}, "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"},
        {"Noto Sans Hebrew", "Regular", {"Hebr"}, "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"},
        {"Noto Sans Devanagari", "Regular", {"Deva"}, "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
    };
    return faces;
}

std::string builtin_face_key(const BuiltinFace& face) {
    std::string joined;
    for (char c : face.family)
        if (c != ' ') joined.push_back(c);
    joined.push_back('-');
    for (char c : face.style)
        if (c != ' ') joined.push_back(c);
    return unicode_lower(joined);
}

bool cjk_fallback_faces(std::string_view name) {
    for (const auto& face : builtin_faces())
        if (builtin_face_key(face) == name) return true;
    return false;
}

}  // namespace plandrix::fonts
