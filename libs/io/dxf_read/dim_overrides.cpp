#include "io/dxf_read/dim_overrides.hpp"

#include <cmath>

#include "doc/color.hpp"
#include "doc/dim_style.hpp"
#include "dxf/codepage.hpp"

namespace plandrix::io::dxf_read {

namespace {

struct KeyRow {
  std::uint32_t code;
  std::string_view field;
  DimValueKind kind;
};

using K = DimValueKind;
constexpr KeyRow kKeys[] = {
    {3, "post", K::Text},
    {4, "altPost", K::Text},
    {40, "scale", K::Real},
    {41, "arrowSize", K::Real},
    {42, "extOffset", K::Real},
    {43, "baselineSpacing", K::Real},
    {44, "extExtend", K::Real},
    {45, "round", K::Real},
    {46, "dimLineExtend", K::Real},
    {47, "tolPlus", K::Real},
    {48, "tolMinus", K::Real},
    {49, "fixedExtLength", K::Real},
    {50, "jogAngle", K::Angle},
    {69, "textFill", K::Integer},
    {70, "textFillColor", K::Colour},
    {71, "tolerance", K::Flag},
    {72, "limits", K::Flag},
    {73, "textInsideHorizontal", K::Flag},
    {74, "textOutsideHorizontal", K::Flag},
    {75, "suppressExt1", K::Flag},
    {76, "suppressExt2", K::Flag},
    {77, "textAbove", K::Integer},
    {78, "zeroSuppression", K::Integer},
    {79, "angularZeroSuppression", K::Integer},
    {90, "arcSymbol", K::Integer},
    {140, "textHeight", K::Real},
    {141, "centerMark", K::Real},
    {142, "tickSize", K::Real},
    {143, "altFactor", K::Real},
    {144, "linearFactor", K::Real},
    {145, "textVerticalPos", K::Real},
    {146, "tolScale", K::Real},
    {147, "textGap", K::Real},
    {148, "altRound", K::Real},
    {170, "alt", K::Flag},
    {171, "altDecimals", K::Integer},
    {172, "forceLineInside", K::Flag},
    {174, "textInside", K::Flag},
    {175, "suppressOutsideArrows", K::Flag},
    {176, "dimLineColor", K::Colour},
    {177, "extLineColor", K::Colour},
    {178, "textColor", K::Colour},
    {179, "angularDecimals", K::Integer},
    {271, "decimals", K::Integer},
    {272, "tolDecimals", K::Integer},
    {273, "altUnit", K::Integer},
    {275, "angularUnit", K::Integer},
    {276, "fractionFormat", K::Integer},
    {277, "linearUnit", K::Integer},
    {278, "decimalSeparator", K::Character},
    {279, "textMove", K::Integer},
    {280, "textJust", K::Integer},
    {281, "suppressDim1", K::Flag},
    {282, "suppressDim2", K::Flag},
    {283, "tolJust", K::Integer},
    {284, "tolZeroSuppression", K::Integer},
    {285, "altZeroSuppression", K::Integer},
    {289, "fit", K::Integer},
    {290, "fixedExt", K::Flag},
    {340, "textStyle", K::TextStyleRef},
    {341, "leaderArrowBlock", K::BlockRef},
    {342, "arrowBlock", K::BlockRef},
    {343, "arrowBlock1", K::BlockRef},
    {344, "arrowBlock2", K::BlockRef},
    {345, "dimLinetype", K::LinetypeRef},
    {346, "extLinetype1", K::LinetypeRef},
    {347, "extLinetype2", K::LinetypeRef},
    {371, "dimLineweight", K::Integer},
    {372, "extLineweight", K::Integer},
};

std::optional<nlohmann::json> lookup_name(const dxf::Group& g, const NameMap& names, bool zero_is_default) {
  const std::string key = handle_key(g.value.to_text());
  if (zero_is_default && key == "0") return nlohmann::json("");
  const auto it = names.find(key);
  if (it == names.end()) return std::nullopt;
  return nlohmann::json(it->second);
}

}  // namespace

std::optional<std::pair<std::string_view, DimValueKind>> dim_override_key(std::uint32_t code) {
  for (const auto& row : kKeys)
    if (row.code == code) return std::make_pair(row.field, row.kind);
  return std::nullopt;
}

std::optional<nlohmann::json> read_dimstyle_groups(DimValueKind kind, const dxf::Group& g,
                                                   const NameMap& text_style_names, const NameMap& block_names,
                                                   const NameMap& linetype_names) {
  switch (kind) {
    case K::Real: return nlohmann::json(g.value.as_real());
    case K::Integer: return nlohmann::json(g.value.as_int());
    case K::Flag: return nlohmann::json(g.value.as_int() != 0);
    case K::Text: return nlohmann::json(g.value.to_text());
    case K::Colour: {
      const std::int64_t v = g.value.as_int();
      if (v < -32768 || v > 32767) return std::nullopt;
      doc::Color c = v == 0 ? doc::Color::by_block()
                   : (v >= 1 && v <= 255) ? doc::Color::index(static_cast<std::uint8_t>(v))
                                          : doc::Color::by_layer();
      return c.serialize();
    }
    case K::Character: {
      const std::int64_t v = g.value.as_int();
      if (v < 32 || v > 0x10FFFF || (v >= 127 && v <= 159) || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
      std::string s;
      dxf::codepage::append_utf8(s, static_cast<char32_t>(v));
      return nlohmann::json(s);
    }
    case K::TextStyleRef: return lookup_name(g, text_style_names, false);
    case K::BlockRef: return lookup_name(g, block_names, true);
    case K::LinetypeRef: return lookup_name(g, linetype_names, true);
    case K::Angle: {
      const double d = std::round(g.value.as_real() * 57.29577951308232 * 1e9) / 1e9;
      if (!std::isfinite(d)) return std::nullopt;
      return nlohmann::json(d);
    }
  }
  return std::nullopt;
}

std::optional<nlohmann::json> dim_override_value(std::string_view field, const nlohmann::json& value) {
  const auto key = doc::DimStyle::field_key(field);
  if (!key || *key == "name" || *key == "annotative") return std::nullopt;
  doc::DimStyle style = doc::DimStyle::standard();
  doc::DimStyle::Overrides one;
  one.emplace(std::string(*key), value);
  if (!style.apply_overrides(one).empty()) return std::nullopt;
  const nlohmann::json j = style.to_json();
  const auto it = j.find(std::string(*key));
  if (it == j.end()) return std::nullopt;
  return *it;
}

std::map<std::string, nlohmann::json> read_dim_overrides(std::span<const dxf::Group> groups,
                                                         const NameMap& text_style_names,
                                                         const NameMap& block_names, const NameMap& linetype_names) {
  std::map<std::string, nlohmann::json> out;
  std::size_t budget = 8192;
  std::size_t i = 0;
  while (i < groups.size() && budget > 0) {
    if (groups[i].code != 1070) {
      ++i;
      --budget;
      continue;
    }
    if (i + 1 >= groups.size() || budget < 2) break;
    budget -= 2;
    const std::int64_t code = groups[i].value.as_int();
    const dxf::Group& partner = groups[i + 1];
    i += 2;
    if (code < INT32_MIN || code > INT32_MAX || code < 0) continue;
    const auto key = dim_override_key(static_cast<std::uint32_t>(code));
    if (!key) continue;
    const auto value = read_dimstyle_groups(key->second, partner, text_style_names, block_names, linetype_names);
    if (!value) continue;
    const auto stored = dim_override_value(key->first, *value);
    if (!stored) continue;
    out[std::string(key->first)] = *stored;
  }
  return out;
}

}  // namespace plandrix::io::dxf_read
