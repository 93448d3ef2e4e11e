#include "doc/entity.hpp"

#include <cmath>

#include <fmt/format.h>

#include "doc/text.hpp"

namespace plandrix::doc {

const Name& Common::default_layer() {
    static const Name name{"0"};
    return name;
}

const Name& Common::by_layer() {
    static const Name name{"ByLayer"};
    return name;
}

std::string Lineweight::display_name() const {
    if (std::holds_alternative<ByLayer>(value)) return "ByLayer";
    if (std::holds_alternative<ByBlock>(value)) return "ByBlock";
    if (std::holds_alternative<Default>(value)) return "Default";
    unsigned n = std::get<Mm100>(value).value;
    return fmt::format("{}.{:02} mm", n / 100, n % 100);
}

std::string Transparency::display_name() const {
    if (std::holds_alternative<ByLayer>(value)) return "ByLayer";
    if (std::holds_alternative<ByBlock>(value)) return "ByBlock";
    return fmt::format("{}", unsigned{std::get<Percent>(value).value});
}

double AnnoScale::factor() const {
    if (!(paper_units > 0.0) || !(drawing_units > 0.0) || !std::isfinite(paper_units) ||
        !std::isfinite(drawing_units))
        return 1.0;
    double f = drawing_units / paper_units;
    return (f > 0.0 && std::isfinite(f)) ? f : 1.0;
}

bool Unknown::is_ole2frame() const {
    return dxf_type.size() == 9 && text::iequals(dxf_type, "OLE2FRAME");
}

std::string EntityKind::dxf_type_name() const {
    if (const auto* u = std::get_if<Unknown>(this)) return u->dxf_type;
    return std::string(kEntityKinds[index()].dxf_type);
}

}  // namespace plandrix::doc
