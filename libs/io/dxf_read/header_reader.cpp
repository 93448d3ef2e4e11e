#include "io/dxf_read/header_reader.hpp"

#include <cmath>

#include "dxf/codepage.hpp"

namespace plandrix::io::dxf_read {

namespace {

double real_value(const dxf::Group& g) { return g.value.as_real(); }  // non-finite and bad text read as 0

std::string variable_name(const dxf::Group& g) {
  std::string name = g.value.to_text();
  std::size_t i = 0;
  while (i < name.size() && name[i] == '$') ++i;
  name.erase(0, i);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

void read_variable(const std::string& name, std::span<const dxf::Group> values, doc::Header& header) {
  using HV = doc::HeaderValue;
  if (name == "SNAPUNIT" || name == "GRIDUNIT") {
    const dxf::Group* x = nullptr;
    const dxf::Group* y = nullptr;
    for (const auto& g : values) {
      if (g.code == 10 && !x) x = &g;
      if (g.code == 20 && !y) y = &g;
    }
    if (!x || !y) return;
    const double vx = real_value(*x), vy = real_value(*y);
    const bool ok = name == "SNAPUNIT" ? (vx > 0 && vy > 0) : (vx >= 0 && vy >= 0);
    if (ok) header.set(name, HV(HV::Point{doc::Vec3{vx, vy, 0.0}}));
    return;
  }
  if (values.size() == 1) {
    const dxf::Value& v = values[0].value;
    if (v.is_real()) {
      double d = v.as_real();
      if (name == "ANGBASE") d *= 0.017453292519943295;
      if (name == "DIMJOGANG") d = std::round(d * 57.29577951308232 * 1e9) / 1e9;
      header.set(name, HV(HV::Real{d}));
    } else if (v.is_int() || v.is_bool()) {
      const std::int64_t i = v.as_int();
      if (name == "DIMDSEP" && i >= 32 && i <= 0x10FFFF && !(i >= 127 && i <= 159) && !(i >= 0xD800 && i <= 0xDFFF)) {
        std::string text;
        dxf::codepage::append_utf8(text, static_cast<char32_t>(i));
        header.set(name, HV(HV::Text{std::move(text)}));
      } else {
        header.set(name, HV(HV::Int{i}));
      }
    } else {
      header.set(name, HV(HV::Text{v.to_text()}));
    }
    return;
  }
  if ((values.size() == 2 || values.size() == 3) && values[0].code == 10) {
    const double z = values.size() == 3 ? real_value(values[2]) : 0.0;
    header.set(name, HV(HV::Point{doc::Vec3{real_value(values[0]), real_value(values[1]), z}}));
  }
}

}  // namespace

void read_header(std::span<const dxf::Group> groups, doc::Document& document) {
  std::size_t i = 0;
  while (i < groups.size() && groups[i].code != 9) ++i;
  while (i < groups.size()) {
    const std::string name = variable_name(groups[i]);
    std::size_t j = i + 1;
    while (j < groups.size() && groups[j].code != 9) ++j;
    read_variable(name, groups.subspan(i + 1, j - i - 1), document.header);
    i = j;
  }
}

}  // namespace plandrix::io::dxf_read
