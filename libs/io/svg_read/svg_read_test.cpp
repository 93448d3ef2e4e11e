#include "io/svg_read/svg_read.hpp"

#include <cmath>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace plandrix::io::svg_read {
namespace {

using doc::Vec2;

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A document whose root maps user units one to one, y up.
std::string unit_svg(std::string_view body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='10mm' height='10mm' viewBox='0 0 10 10'>" +
           std::string(body) + "</svg>";
}

doc::Document read_ok(const std::string& svg) {
    auto doc = read_svg(bytes(svg));
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::Document::new_metric();
}

std::string error_of(const std::string& svg) {
    auto doc = read_svg(bytes(svg));
    return doc ? std::string("read") : doc.error().message();
}

std::vector<doc::Entity> entities(const doc::Document& d) {
    std::vector<doc::Entity> out;
    for (const doc::Entity& e : d.model.iter()) out.push_back(e);
    return out;
}

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

Vec2 xy(const doc::Vec3& v) { return {v.x, v.y}; }

TEST(SvgImport, RootMappingFromViewBoxOrPixels) {
    const auto line_end = [](const std::string& root) {
        const doc::Document d = read_ok(root + "<line x1='10' y1='20' x2='96' y2='0'/></svg>");
        const auto all = entities(d);
        EXPECT_EQ(all.size(), 1u);
        const auto& l = doc::get<doc::Line>(all.at(0).kind);
        return std::pair{xy(l.a), xy(l.b)};
    };
    expect_near(line_end("<svg width='210mm' height='297mm' viewBox='0 0 210 297'>").first, {10, 277});
    expect_near(line_end("<svg width='100mm' height='297mm' viewBox='0 0 210 297'>").first,
                {10 * 100.0 / 210, 277 * 100.0 / 210});
    expect_near(line_end("<svg width='100' height='50'>").second, {25.4, 0});
    expect_near(line_end("<svg width='100' height='50'>").first, {10 * 25.4 / 96, -20 * 25.4 / 96});
    // A viewBox of three numbers, or of zero width, counts as missing.
    expect_near(line_end("<svg width='100mm' viewBox='0 0 10'>").second, {25.4, 0});
    expect_near(line_end("<svg width='100mm' viewBox='0 0 0 10'>").second, {25.4, 0});
}

// Each layer group ends with the group: what follows it is back on the
// outer layer.
TEST(SvgImport, LayersFromLayerGroups) {
    const doc::Document d = read_ok(unit_svg(
        "<g inkscape:groupmode='layer' inkscape:label='Walls 1'><line x2='1'/></g>"
        "<g inkscape:groupmode='layer' inkscape:label='walls?1'><line x2='2'/>"
        "  <g inkscape:groupmode='layer' id='?*?'><g inkscape:groupmode='layer' inkscape:label='Inner'/></g>"
        "  <line x2='3'/></g>"
        "<g inkscape:groupmode='layer' inkscape:label='Defpoints'><line x2='4'/></g>"
        "<g><line x2='5'/></g>"));
    std::vector<std::string> layers;
    for (const doc::Entity& e : entities(d)) layers.push_back(e.common.layer);
    EXPECT_EQ(layers, (std::vector<std::string>{"Walls_1", "Walls_1", "Walls_1", "Defpoints", "0"}));
    ASSERT_NE(d.layer("SVG"), nullptr);
    EXPECT_EQ(d.layer("Inner"), nullptr);  // an empty layer group starts no layer
    EXPECT_EQ(d.layer("Walls_1")->color, doc::Color::index(1));
    EXPECT_EQ(d.layer("SVG")->color, doc::Color::index(2));
}

TEST(SvgImport, HiddenSkippedAndLeftOutContent) {
    const doc::Document d = read_ok(unit_svg(
        "<rect width='1' height='1' style='fill:red; display : none'/>"
        "<rect width='1' height='2' style='Display:none'/>"
        "<rect width='1' height='3' display='none'/>"
        "<defs><rect width='1' height='4'/><style>.a{}</style></defs>"
        "<clipPath><circle r='3'/></clipPath>"
        "<g style='display:none'><text>hidden</text></g>"
        "<text>a</text><text>b</text><use href='#x'/><image/>"
        "<rect width='2' height='2' rx='0.5'/>"));
    EXPECT_EQ(entities(d).size(), 2u);
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_EQ(d.warnings[0],
              "SVG: Plandrix doesn't read these yet, so they were left out: 2 texts, 1 raster image, 1 `<use>` copy, 1 "
              "`<style>` sheet (its class rules aren't applied), 1 rectangle with rounded corners (drawn square)");
    EXPECT_TRUE(read_ok(unit_svg("<line x2='1'/>")).warnings.empty());
}

TEST(SvgImport, RefusalsAndLimits) {
    std::string nested = unit_svg("");
    nested.resize(nested.size() - 6);
    for (int i = 0; i < 63; ++i) nested += "<g>";
    std::string deeper = nested + "<g></g>";
    for (int i = 0; i < 63; ++i) nested += "</g>", deeper += "</g>";
    nested += "</svg>";
    deeper += "</svg>";
    EXPECT_EQ(error_of(nested), "read");
    EXPECT_EQ(error_of(deeper), "SVG: more than 64 nested groups");
    EXPECT_EQ(error_of("<svg>\xff</svg>"), "SVG files must be UTF-8");
    EXPECT_TRUE(error_of("<svg><g></svg>").starts_with("SVG: the end tag </svg> does not close <g>"));
    EXPECT_TRUE(error_of("<svg").starts_with("SVG: "));
    EXPECT_EQ(error_of("\x1f\x8b\x07\x00"), "this SVGZ file's gzip stream is damaged");
    EXPECT_EQ(error_of(unit_svg("<path d='M0 0 X'/>")), "SVG: unknown path command `X`");
    // A DTD is never read: its entities stay unresolved and the value counts as absent.
    const doc::Document dtd = read_ok("<!DOCTYPE svg [<!ENTITY w '5'>]><svg viewBox='0 0 10 10' width='10mm'>"
                                      "<line x1='&w;' x2='3'/></svg>");
    ASSERT_EQ(entities(dtd).size(), 1u);
    EXPECT_EQ(xy(doc::get<doc::Line>(entities(dtd)[0].kind).a).x, 0.0);
}

TEST(SvgImport, GzipStreamsAreInflated) {
    const std::string svg = unit_svg("<line x2='1'/>");
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<std::uint8_t> out(svg.size() + 256);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(svg.data()));
    z.avail_in = static_cast<uInt>(svg.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    out[out.size() - 8] ^= 0xFF;  // a wrong CRC is not checked
    auto doc = read_svg(out);
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(entities(*doc).size(), 1u);
    out.resize(out.size() - 12);
    EXPECT_EQ(read_svg(out).error().message(), "this SVGZ file's gzip stream is damaged");
}

TEST(SvgImport, BasicShapes) {
    const doc::Document d = read_ok(unit_svg(
        "<rect width='10'/><circle r='0'/><circle cx='1'/><ellipse rx='2'/>"
        "<line x2='10'/>"
        "<polyline points='1,2 3,4 5'/><polyline points='1,2'/>"
        "<polygon points='0 0 1 0 1 1'/>"
        "<ellipse rx='20' ry='10' transform='rotate(90)'/>"
        "<circle r='2' transform='skewX(30)'/>"
        "<circle cx='1' cy='1' r='2' transform='rotate(30)'/>"));
    const auto all = entities(d);
    ASSERT_EQ(all.size(), 6u);
    // The root maps (x, y) to (x, 10 - y).
    const auto& line = doc::get<doc::Line>(all[0].kind);
    expect_near(xy(line.a), {0, 10});
    expect_near(xy(line.b), {10, 10});
    EXPECT_EQ(doc::get<doc::LwPolyline>(all[1].kind).vertices.size(), 2u);
    EXPECT_FALSE(doc::get<doc::LwPolyline>(all[1].kind).closed);
    EXPECT_TRUE(doc::get<doc::LwPolyline>(all[2].kind).closed);
    const auto& turned = doc::get<doc::Ellipse>(all[3].kind);
    EXPECT_NEAR(std::abs(turned.major.y), 20, 1e-9);
    EXPECT_NEAR(turned.major.x, 0, 1e-9);
    EXPECT_NEAR(turned.ratio, 0.5, 1e-12);
    EXPECT_TRUE(doc::holds_alternative<doc::Ellipse>(all[4].kind));
    EXPECT_NEAR(doc::get<doc::Circle>(all[5].kind).radius, 2, 1e-12);
}

TEST(SvgImport, PathData) {
    const auto kinds = [](const std::string& d) {
        const doc::Document doc = read_ok(unit_svg("<path d='" + d + "'/>"));
        std::string out;
        for (const doc::Entity& e : entities(doc)) {
            if (const auto* pl = doc::get_if<doc::LwPolyline>(&e.kind))
                out += fmt::format("P{}{} ", pl->vertices.size(), pl->closed ? "c" : "");
            else if (const auto* sp = doc::get_if<doc::Spline>(&e.kind))
                out += fmt::format("S{} ", sp->control.size());
        }
        return out;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"M 10 10 20 20 30 10", "P3 "},
        {"m 1 1 l 5 0 z m 0 1 l 5 0", "P2c P2 "},
        {"M0 0 L10 0 L10 5 Z", "P3c "},
        {"L 10 10", "P2 "},
        {"M0 0 L10 0 # L20 0", "P2 "},
        {"M0 0 C 0 1 1 1 1 0 C 1 -1 2 -1 2 0", "S7 "},
        {"M0 0 C 0 1 1 1 1 0 L 1.5 0 C 1.5 1 2 1 2 0", "S4 P2 S4 "},
        {"M0 0 Q 5 10 10 0 T 20 0", "S7 "},
        {"M0 0 a5 5 0 1050 0", "P2 "},
        {"M0 0 A 0 0 0 0 1 5 0", "P2 "},
        {"M0 0 A 3 3 0 0 1 0 0", ""},
    };
    for (const auto& [d, expected] : cases) EXPECT_EQ(kinds(d), expected) << d;
    const std::pair<const char*, const char*> errors[] = {
        {"M0 0 L10", "SVG: path command is missing coordinates"},
        {"10 10", "SVG: path data does not start with a command"},
        {"M0 0 A 1 1 0 2 0 5 5", "SVG: path command is missing coordinates"},
    };
    for (const auto& [d, message] : errors) EXPECT_EQ(error_of(unit_svg(std::string("<path d='") + d + "'/>")), message);
}

TEST(SvgImport, PathArcs) {
    // A radius too small is enlarged: a half circle of radius 5, one bulge of
    // magnitude 1; SVG's sweep 1 turns clockwise after the y flip.
    const doc::Document half = read_ok(unit_svg("<path d='M0 5 A 1 1 0 0 1 10 5'/>"));
    const auto& pl = doc::get<doc::LwPolyline>(entities(half).at(0).kind);
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_NEAR(pl.vertices[0].bulge, -1.0, 1e-9);
    // An elliptical arc is stepped and ends on its end point.
    const doc::Document stepped = read_ok(unit_svg("<path d='M0 5 A 20 10 0 0 1 10 5'/>"));
    const auto& steps = doc::get<doc::LwPolyline>(entities(stepped).at(0).kind);
    EXPECT_GE(steps.vertices.size(), 9u);
    expect_near(steps.vertices.back().p, {10, 5});
    // A quadratic's smooth successor mirrors its control point; S after Z
    // mirrors the cubic's second control point about the start point.
    const doc::Document smooth = read_ok(unit_svg("<path d='M0 0 C 0 1 1 1 1 0 Z S 2 1 2 0'/>"));
    const auto all = entities(smooth);
    ASSERT_EQ(all.size(), 3u);
    const auto& second = doc::get<doc::Spline>(all[2].kind);
    expect_near(second.control[1], {-1, 10 - -1});
}

}  // namespace
}  // namespace plandrix::io::svg_read
