#include "io/dxf_write/group_writer.hpp"

#include <cmath>
#include <limits>

#include "io/dxf_write/write_plan.hpp"

namespace plandrix::io::dxf_write {

namespace {

constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

std::string GroupWriter::handle_text(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (value == 0) return "0";
    char buf[16];
    int n = 0;
    while (value != 0) {
        buf[n++] = kDigits[value & 0xF];
        value >>= 4;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

std::string GroupWriter::upper(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view GroupWriter::utf8_prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t cut = limit;
    // Step back over continuation bytes to the first byte of the character
    // that the limit falls inside.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string GroupWriter::take_handle() {
    const std::uint64_t value = handle_counter;
    if (value < kAllOnes) {
        ++handle_counter;
    } else if (all_ones_given_) {
        handles_exhausted = true;
    } else {
        all_ones_given_ = true;
    }
    return handle_text(value);
}

void GroupWriter::text(std::int32_t code, std::string value) {
    groups.emplace_back(code, dxf::Value::text(std::move(value)));
}

void GroupWriter::integer(std::int32_t code, std::int64_t value) {
    groups.emplace_back(code, dxf::Value::integer(value));
}

void GroupWriter::real(std::int32_t code, double value) {
    groups.emplace_back(code, dxf::Value::real(finite_or_zero(value)));
}

void GroupWriter::point2(std::int32_t code, double x, double y) {
    real(code, x);
    real(code + 10, y);
}

void GroupWriter::point3(std::int32_t code, const doc::Vec3& p) {
    real(code, p.x);
    real(code + 10, p.y);
    real(code + 20, p.z);
}

void GroupWriter::control_group(std::string_view name, std::int32_t code,
                                const std::vector<std::string>& handles) {
    text(102, "{" + std::string(name));
    for (const std::string& h : handles) text(code, h);
    text(102, "}");
}

void GroupWriter::end_table() { text(0, "ENDTAB"); }

std::string GroupWriter::table_head(std::string_view table, std::int64_t count) {
    std::string handle = take_handle();
    text(0, "TABLE");
    text(2, std::string(table));
    text(5, handle);
    text(330, "0");
    text(100, "AcDbSymbolTable");
    integer(70, count);
    return handle;
}

std::string GroupWriter::record_head(std::string_view type, std::string_view owner,
                                     std::string_view subclass) {
    std::string handle = take_handle();
    text(0, std::string(type));
    text(type == "DIMSTYLE" ? 105 : 5, handle);
    text(330, std::string(owner));
    text(100, "AcDbSymbolTableRecord");
    text(100, std::string(subclass));
    return handle;
}

void GroupWriter::xdata_string(std::string_view value) {
    text(1000, std::string(utf8_prefix(value, 255)));
}

void GroupWriter::annotative_xdata() {
    text(1001, "AcadAnnotative");
    text(1000, "AnnotativeData");
    text(1002, "{");
    integer(1070, 1);
    integer(1070, 1);
    text(1002, "}");
}

std::optional<std::string> WritePlan::text_style_handle(std::string_view name) const {
    const auto it = text_style_handles.find(GroupWriter::upper(name));
    if (it == text_style_handles.end()) return std::nullopt;
    return it->second;
}

}  // namespace plandrix::io::dxf_write
