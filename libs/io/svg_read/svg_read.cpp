#include "io/svg_read/svg_read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <zlib.h>

#include "doc/text.hpp"
#include "dxf/codepage.hpp"

namespace plandrix::io::svg_read {

namespace {

constexpr std::size_t kMaxInflated = 67'108'864;
constexpr double kPxMm = 25.4 / 96.0;
constexpr double kPi = 3.14159265358979323846;

IoError fail(std::string text) { return IoError::message_of(std::move(text)); }
IoError damaged_gzip() { return fail("this SVGZ file's gzip stream is damaged"); }

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

std::expected<std::vector<std::uint8_t>, IoError> gunzip(std::span<const std::uint8_t> data) {
    if (data.size() < 4 || data[2] != 8) return std::unexpected(damaged_gzip());
    const std::uint8_t flags = data[3];
    std::size_t at = 10;
    if (flags & 4) {
        if (data.size() < 12) return std::unexpected(damaged_gzip());
        at = 12 + (std::size_t{data[10]} | std::size_t{data[11]} << 8);
    }
    for (const std::uint8_t field : {std::uint8_t{8}, std::uint8_t{16}}) {
        if (!(flags & field)) continue;
        while (at < data.size() && data[at] != 0) ++at;
        if (at >= data.size()) return std::unexpected(damaged_gzip());
        ++at;
    }
    if (flags & 2) at += 2;
    if (data.size() < at || data.size() - at < 8) return std::unexpected(damaged_gzip());
    const std::span<const std::uint8_t> stream = data.subspan(at, data.size() - at - 8);

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::unexpected(damaged_gzip());
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t produced = sizeof chunk - z.avail_out;
        if (out.size() + produced > kMaxInflated) {
            status = Z_DATA_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_OK && produced == 0 && z.avail_in == 0) {
            status = Z_DATA_ERROR;  // the stream ends before its last block
            break;
        }
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return std::unexpected(damaged_gzip());
    return out;
}

bool is_container(std::string_view name) { return name == "svg" || name == "g" || name == "a" || name == "switch"; }

bool is_skipped(std::string_view name) {
    static constexpr std::string_view kSkipped[] = {"defs",   "mask",    "text",   "desc",     "style",
                                                    "image",  "title",   "symbol", "marker",   "filter",
                                                    "pattern", "clipPath", "metadata", "linearGradient",
                                                    "radialGradient"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), name) != std::end(kSkipped);
}

std::string layer_name(std::string_view label) {
    label = doc::text::trim(label);
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < label.size() && characters < 128; ++characters) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        // One replacement per character, however many bytes it takes.
        std::size_t width = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const bool keep = c < 0x80 && (std::isalnum(c) || c == '$' || c == '-' || c == '_');
        out += keep ? static_cast<char>(c) : '_';
        i += std::min(width, label.size() - i);
    }
    const std::size_t first = out.find_first_not_of('_');
    if (first == std::string::npos) return "SVG";
    out = out.substr(first, out.find_last_not_of('_') - first + 1);
    return out;
}

void layer_group(ReadContext& context, const Attributes& attributes) {
    if (attribute(attributes, "inkscape:groupmode") != std::optional<std::string_view>("layer")) return;
    auto label = attribute(attributes, "inkscape:label");
    if (!label) label = attribute(attributes, "id");
    if (!label) return;
    const std::string name = layer_name(*label);
    if (const doc::Layer* existing = context.document.layer(name)) {
        context.current_layer = existing->name;
        return;
    }
    if (context.layers_made >= kMaxLayersMade) return;
    doc::Layer layer = doc::Layer::named(name);
    layer.color = doc::Color::index(context.next_layer_colour);
    context.document.layers.push_back(std::move(layer));
    context.next_layer_colour = context.next_layer_colour >= 7 ? 1 : context.next_layer_colour + 1;
    ++context.layers_made;
    context.current_layer = name;
}

void root_mapping(ReadContext& context, const Attributes& attributes) {
    const auto box = attribute(attributes, "viewBox");
    const std::vector<double> v = box ? number_list(*box) : std::vector<double>{};
    const bool valid = v.size() == 4 && std::isfinite(v[2]) && v[2] > 0 && std::isfinite(v[3]) && v[3] > 0;
    if (!valid) {
        context.transforms.front() = Affine{kPxMm, 0, 0, -kPxMm, 0, 0};
        return;
    }
    const auto w = length_mm(attributes, "width");
    const auto h = length_mm(attributes, "height");
    double s = kPxMm;
    if (w && *w > 0) s = *w / v[2];
    else if (h && *h > 0) s = *h / v[3];
    context.transforms.front() = Affine{s, 0, 0, -s, -v[0] * s, (v[1] + v[3]) * s};
}

std::expected<void, IoError> read_element(ReadContext& context, const XmlEvent& element) {
    if (context.skip_depth > 0) return {};
    const std::string& name = element.name;
    if (is_skipped(name)) {
        if (!is_hidden(element.attributes)) {
            if (name == "text") note_unsupported(context, Unsupported::Text);
            if (name == "image") note_unsupported(context, Unsupported::RasterImage);
        }
        return {};
    }
    if (is_hidden(element.attributes)) return {};
    const auto own = attribute(element.attributes, "transform");
    const std::optional<Affine> local = own ? parse_transform(*own) : std::nullopt;
    if (local) context.transforms.push_back(then(context.transform(), *local));
    std::expected<void, IoError> done;
    if (name == "use") note_unsupported(context, Unsupported::UseCopy);
    else if (name == "line") done = read_line(context, element.attributes);
    else if (name == "rect") done = read_rect(context, element.attributes);
    else if (name == "circle") done = read_circle(context, element.attributes);
    else if (name == "ellipse") done = read_ellipse(context, element.attributes);
    else if (name == "polyline") done = read_points(context, element.attributes, false);
    else if (name == "polygon") done = read_points(context, element.attributes, true);
    else if (name == "path") done = read_path(context, element.attributes);
    if (local) context.transforms.pop_back();
    return done;
}

std::string summary(const std::map<Unsupported, std::uint64_t>& left_out) {
    static constexpr std::string_view kNouns[][2] = {
        {"text", "texts"},
        {"raster image", "raster images"},
        {"`<use>` copy", "`<use>` copies"},
        {"`<style>` sheet (its class rules aren't applied)", "`<style>` sheets (their class rules aren't applied)"},
        {"rectangle with rounded corners (drawn square)", "rectangles with rounded corners (drawn square)"},
    };
    std::string list;
    for (const auto& [kind, count] : left_out) {
        if (!list.empty()) list += ", ";
        list += fmt::format("{} {}", count, kNouns[static_cast<std::size_t>(kind)][count == 1 ? 0 : 1]);
    }
    return fmt::format("SVG: Plandrix doesn't read these yet, so they were left out: {}", list);
}

}  // namespace

Affine then(const Affine& p, const Affine& l) {
    return {p.a * l.a + p.c * l.b, p.b * l.a + p.d * l.b, p.a * l.c + p.c * l.d,
            p.b * l.c + p.d * l.d, p.a * l.e + p.c * l.f + p.e, p.b * l.e + p.d * l.f + p.f};
}

std::optional<std::string_view> attribute(const Attributes& attributes, std::string_view name) {
    for (const XmlAttribute& a : attributes)
        if (a.name == name) return a.value ? std::optional<std::string_view>(*a.value) : std::nullopt;
    return std::nullopt;
}

bool NumberScanner::skip_separators() {
    while (at_ < text_.size() && is_separator(text_[at_])) ++at_;
    return at_ < text_.size();
}

std::optional<double> NumberScanner::next() {
    if (!skip_separators()) return std::nullopt;
    const std::size_t start = at_;
    std::size_t i = at_;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
    bool digits = false, point = false;
    while (i < text_.size()) {
        const char c = text_[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else break;
        ++i;
    }
    if (digits && i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
        ++i;
        if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
    }
    at_ = i;
    if (!digits) return std::nullopt;
    std::string_view token = text_.substr(start, i - start);
    if (token.front() == '+') token.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc{} || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<double> number_list(std::string_view text) {
    std::vector<double> out;
    NumberScanner scan(text);
    while (const auto v = scan.next()) out.push_back(*v);
    return out;
}

std::optional<Length> parse_length(std::string_view text) {
    text = doc::text::trim(text);
    std::size_t n = 0;
    while (n < text.size() && std::string_view("0123456789+-.eE").find(text[n]) != std::string_view::npos) ++n;
    std::string_view number = text.substr(0, n);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    std::string unit;
    for (const char c : text.substr(n))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') unit += c;
    return Length{value, std::move(unit)};
}

namespace {
double unit_factor(std::string_view unit) {
    if (unit.empty() || unit == "px" || unit == "mm") return 1.0;
    if (unit == "cm") return 10.0;
    if (unit == "in") return 25.4;
    if (unit == "pt") return 25.4 / 72.0;
    if (unit == "pc") return 25.4 / 6.0;
    return kPxMm;
}
}  // namespace

std::optional<double> length_user(const Attributes& attributes, std::string_view name) {
    const auto text = attribute(attributes, name);
    if (!text) return std::nullopt;
    const auto length = parse_length(*text);
    if (!length) return std::nullopt;
    return length->value * unit_factor(length->unit);
}

std::optional<double> length_mm(const Attributes& attributes, std::string_view name) {
    const auto text = attribute(attributes, name);
    if (!text) return std::nullopt;
    const auto length = parse_length(*text);
    if (!length) return std::nullopt;
    const double value = length->value * unit_factor(length->unit);
    return length->unit.empty() || length->unit == "px" ? value * kPxMm : value;
}

std::optional<Affine> parse_transform(std::string_view text) {
    text = doc::text::trim(text);
    if (text.empty()) return std::nullopt;
    Affine product = Affine::identity();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('(', at);
        if (open == std::string_view::npos) return std::nullopt;
        std::string name;
        for (const char c : text.substr(at, open - at))
            if (!std::isspace(static_cast<unsigned char>(c))) name += c;
        const std::size_t close = text.find(')', open);
        if (close == std::string_view::npos) return std::nullopt;
        const std::vector<double> v = number_list(text.substr(open + 1, close - open - 1));
        const double rad = v.empty() ? 0.0 : v[0] * kPi / 180.0;
        Affine f;
        if (name == "matrix" && v.size() == 6) f = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (name == "translate" && v.size() == 1) f = {1, 0, 0, 1, v[0], 0};
        else if (name == "translate" && v.size() == 2) f = {1, 0, 0, 1, v[0], v[1]};
        else if (name == "scale" && v.size() == 1) f = {v[0], 0, 0, v[0], 0, 0};
        else if (name == "scale" && v.size() == 2) f = {v[0], 0, 0, v[1], 0, 0};
        else if (name == "rotate" && v.size() == 1) f = {std::cos(rad), std::sin(rad), -std::sin(rad), std::cos(rad), 0, 0};
        else if (name == "rotate" && v.size() == 3) f = geom::rotation_about({v[1], v[2]}, rad);
        else if (name == "skewX" && v.size() == 1) f = {1, 0, std::tan(rad), 1, 0, 0};
        else if (name == "skewY" && v.size() == 1) f = {1, std::tan(rad), 0, 1, 0, 0};
        else return std::nullopt;
        product = then(product, f);
        at = close + 1;
        // Commas and any white space, Unicode spaces included, between functions.
        while (at < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            if (c == ',' || std::isspace(c)) {
                ++at;
            } else if (c == 0xC2 && at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) == 0xA0 ||
                                                             static_cast<unsigned char>(text[at + 1]) == 0x85)) {
                at += 2;
            } else if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
                       ((static_cast<unsigned char>(text[at + 2]) >= 0x80 && static_cast<unsigned char>(text[at + 2]) <= 0x8A) ||
                        static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9 ||
                        static_cast<unsigned char>(text[at + 2]) == 0xAF)) {
                at += 3;
            } else if (c == 0xE3 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
                       static_cast<unsigned char>(text[at + 2]) == 0x80) {
                at += 3;
            } else if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x81 &&
                       static_cast<unsigned char>(text[at + 2]) == 0x9F) {
                at += 3;
            } else {
                break;
            }
        }
    }
    return product;
}

bool is_hidden(const Attributes& attributes) {
    if (attribute(attributes, "display") == std::optional<std::string_view>("none")) return true;
    const auto style = attribute(attributes, "style");
    if (!style) return false;
    std::string packed;
    for (const char c : *style)
        if (c != ' ') packed += c;
    return packed.find("display:none") != std::string::npos;
}

std::expected<void, IoError> emit_entity(ReadContext& context, doc::EntityKind geometry) {
    if (++context.element_count > kMaxElements)
        return std::unexpected(fail(fmt::format("SVG: more than {} elements", kMaxElements)));
    std::uint64_t cost = 1;
    if (const auto* pl = doc::get_if<doc::LwPolyline>(&geometry)) cost = pl->vertices.size();
    else if (const auto* sp = doc::get_if<doc::Spline>(&geometry)) cost = sp->control.size();
    if (cost > context.geometry_budget) return std::unexpected(fail("SVG: too much generated geometry"));
    context.geometry_budget -= cost;
    doc::Common common;
    common.layer = context.current_layer;
    if (auto added = context.document.add_entity(doc::Space::model(), std::move(common), std::move(geometry)); !added)
        return std::unexpected(fail(fmt::format("SVG: {}", added.error().message())));
    return {};
}

void note_unsupported(ReadContext& context, Unsupported kind) { ++context.left_out[kind]; }

std::expected<doc::Document, IoError> read_svg(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> inflated;
    if (data.size() >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        auto unpacked = gunzip(data);
        if (!unpacked) return std::unexpected(unpacked.error());
        inflated = std::move(*unpacked);
        data = inflated;
    }
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!dxf::codepage::valid_utf8(text)) return std::unexpected(fail("SVG files must be UTF-8"));

    ReadContext context;
    XmlPullReader reader(text);
    for (;;) {
        auto event = reader.next();
        if (!event) return std::unexpected(fail(fmt::format("SVG: {}", event.error())));
        if (event->kind == XmlEvent::Kind::EndOfInput) break;
        if (event->kind == XmlEvent::Kind::Empty) {
            if (auto done = read_element(context, *event); !done) return std::unexpected(done.error());
            continue;
        }
        if (event->kind == XmlEvent::Kind::End) {
            if (context.skip_depth > 0) --context.skip_depth;
            else if (is_container(event->name) && context.transforms.size() > 1) {
                context.transforms.pop_back();
                context.current_layer = std::move(context.outer_layers.back());
                context.outer_layers.pop_back();
            }
            continue;
        }
        // A start tag.
        const std::string& name = event->name;
        if (name == "style") note_unsupported(context, Unsupported::StyleSheet);
        if (context.skip_depth > 0) {
            ++context.skip_depth;
            continue;
        }
        if (is_hidden(event->attributes)) {
            context.skip_depth = 1;
            continue;
        }
        if (is_skipped(name)) {
            context.skip_depth = 1;
            if (name == "text") note_unsupported(context, Unsupported::Text);
            if (name == "image") note_unsupported(context, Unsupported::RasterImage);
            continue;
        }
        if (is_container(name)) {
            context.outer_layers.push_back(context.current_layer);
            if (name == "g") layer_group(context, event->attributes);
            if (name == "svg" && context.transforms.size() == 1) root_mapping(context, event->attributes);
            if (context.transforms.size() > kMaxContainers)
                return std::unexpected(fail(fmt::format("SVG: more than {} nested groups", kMaxContainers)));
            const auto own = attribute(event->attributes, "transform");
            const std::optional<Affine> local = own ? parse_transform(*own) : std::nullopt;
            context.transforms.push_back(local ? then(context.transform(), *local) : context.transform());
            continue;
        }
        if (auto done = read_element(context, *event); !done) return std::unexpected(done.error());
    }
    if (!context.left_out.empty()) context.document.warnings.push_back(summary(context.left_out));
    return std::move(context.document);
}

}  // namespace plandrix::io::svg_read
