#include "io/dxf_write/dwg_save.hpp"

#include "dxf/writer.hpp"
#include "io/dwg_bridge_write.hpp"
#include "io/dxf_write/document_writer.hpp"
#include "io/dxf_write/group_writer.hpp"

namespace plandrix::io::dxf_write {

namespace {

// Replaces a group whose trimmed text equals `name` ignoring ASCII case by
// the name in its exact spelling.
void exact_spelling(dxf::Group& g, std::string_view name) {
    const std::string text = g.value.to_text();
    const std::string_view t = dxf::trim(text);
    if (t.size() == name.size() && GroupWriter::upper(t) == GroupWriter::upper(name))
        g = dxf::Group(g.code, dxf::Value::text(std::string(name)));
}

}  // namespace

std::expected<std::string, std::string> write_for_dwg(const doc::Document& document,
                                                      dxf::DxfVersion release) {
    auto groups = write_document(document, dxf::DxfVersion::AC1015, release, false);
    if (!groups) return std::unexpected(groups.error());
    for (dxf::Group& g : *groups) {
        if (g.code == 0) {
            exact_spelling(g, "ACAD_PROXY_ENTITY");
            exact_spelling(g, "ACAD_PROXY_OBJECT");
        }
    }
    for (dxf::Group& g : *groups)
        if (g.code == 100) exact_spelling(g, "AcDbBlockLookupParameter");
    return dxf::write_text(*groups, false);
}

std::expected<std::vector<std::uint8_t>, std::string> write_dwg(const doc::Document& document,
                                                                dxf::DxfVersion release) {
    auto text = write_for_dwg(document, release);
    if (!text) return std::unexpected(text.error());
    std::optional<std::string> source;
    if (document.raw_sections) source = document.raw_sections->acadver;
    return worker::write_dwg(*text, dxf::version_name(release), std::move(source));
}

}  // namespace plandrix::io::dxf_write
