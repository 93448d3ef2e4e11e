#include "io/pdf/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include <fmt/format.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include "doc/text.hpp"

namespace plandrix::io::pdf {

namespace {

constexpr std::size_t kMaxFontBytes = 536'870'912;
constexpr int kCatalogId = 1;
constexpr int kPagesId = 2;
constexpr int kResourcesId = 3;

// A number as PDF writes it: at most three decimals, no exponent, no
// trailing zeros.
void put_number(std::string& out, double v) {
    if (!std::isfinite(v)) v = 0.0;
    char buf[400];  // room for the largest double in fixed notation
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    if (res.ec != std::errc{}) {
        out += '0';
        return;
    }
    char* end = res.ptr;
    char* dot = static_cast<char*>(std::memchr(buf, '.', static_cast<std::size_t>(end - buf)));
    if (dot) {
        while (end > dot && (end[-1] == '0')) --end;
        if (end == dot + 1) end = dot;
    }
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        out += '0';
        return;
    }
    out.append(buf, end);
}

void put_int(std::string& out, long long v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void put_color(std::string& out, const Rgb& c, const char* op) {
    put_number(out, c.r / 255.0);
    out += ' ';
    put_number(out, c.g / 255.0);
    out += ' ';
    put_number(out, c.b / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

// The characters of UTF-8 text, invalid sequences as U+FFFD.
std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t len = doc::text::decode_utf8(s, i, cp);
        out += len == 0 ? U'\uFFFD' : cp;
        i += len == 0 ? 1 : len;
    }
    return out;
}

void put_utf16be_hex(std::string& out, char32_t cp) {
    auto unit = [&](unsigned u) { out += fmt::format("{:04X}", u); };
    if (cp >= 0x10000) {
        const char32_t v = cp - 0x10000;
        unit(0xD800 + static_cast<unsigned>(v >> 10));
        unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    } else {
        unit(static_cast<unsigned>(cp));
    }
}

// The fastest level: plot content is long runs of numbers, and the deeper
// levels cost several times the time for about a tenth of the size.
std::string compress_bytes(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("content stream compression failed");
    out.resize(size);
    return out;
}

// A PostScript name fit for /BaseFont: letters, digits and hyphens.
std::string clean_font_name(std::string_view name) {
    std::string out;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') out += c;
    if (out.size() > 100) out.resize(100);
    return out;
}

int read_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1])); }

}  // namespace

std::string WriterError::message() const {
    switch (kind) {
    case Kind::Internal:
        return "PDF export failed internally: " + detail;
    case Kind::FontTooLarge:
        return fmt::format("font exceeds the {}-byte embedding limit", kMaxFontBytes);
    case Kind::BadFontVariation:
        return "font variation coordinates must be finite and number at most 256";
    case Kind::FontAllocation:
        return "font data could not be allocated";
    case Kind::UnreadableFont:
        return "font could not be read for embedding";
    case Kind::PrintProfile:
        return "the print profile is not a readable CMYK ICC profile";
    case Kind::Validation:
    case Kind::Configuration:
        return detail;
    }
    return detail;
}

void Path::move_to(float x, float y) {
    ops_.push_back(Op::Move);
    coords_.insert(coords_.end(), {x, y});
}
void Path::line_to(float x, float y) {
    ops_.push_back(Op::Line);
    coords_.insert(coords_.end(), {x, y});
}
void Path::cubic_to(float x1, float y1, float x2, float y2, float x3, float y3) {
    ops_.push_back(Op::Cubic);
    coords_.insert(coords_.end(), {x1, y1, x2, y2, x3, y3});
}
void Path::close() { ops_.push_back(Op::Close); }
void Path::clear() {
    ops_.clear();
    coords_.clear();
}

std::string byte_string(std::string_view bytes) {
    std::string out = "(";
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '(' || ch == ')' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            out += fmt::format("\\{:03o}", c);
        } else {
            out += ch;
        }
    }
    out += ')';
    return out;
}

std::string text_string(std::string_view utf8) {
    const std::u32string cps = decode_utf8(utf8);
    const bool ascii = std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c < 0x80; });
    if (ascii) return byte_string(utf8);
    std::string out = "<FEFF";
    for (char32_t cp : cps) put_utf16be_hex(out, cp);
    out += '>';
    return out;
}

struct Writer::State {
    Settings settings;
    Metadata metadata;
    std::string out;
    std::vector<std::size_t> offsets{0, 0, 0, 0};  // by object number; 0 unused
    std::optional<WriterError> failure;

    struct Layer {
        int id = 0;
        bool visible = true;
    };
    std::vector<Layer> layers;
    bool layers_panel = false;

    struct Font {
        fonts::FaceHandle face;
        int type0_id = 0;
        std::map<std::uint16_t, std::u32string> glyph_text;
    };
    std::vector<Font> fonts;

    std::map<std::pair<std::uint32_t, std::uint32_t>, int> ext_gstates;  // (fill, stroke) opacity bits -> name
    std::vector<std::pair<float, float>> gstate_values;

    std::vector<int> page_ids;
    std::vector<std::string> labels;

    // The page being drawn.
    bool in_page = false;
    float page_w = 0.0f;
    float page_h = 0.0f;
    std::string content;
    std::vector<int> annots;
    int open_sections = 0;
    int saved_states = 0;
    std::optional<FillStyle> fill;
    std::optional<StrokeStyle> stroke;
    // What the content stream has set, so repeats are not written.
    std::optional<Rgb> cur_fill;
    std::optional<Rgb> cur_stroke;
    std::optional<float> cur_width;
    std::optional<int> cur_gs;
    bool stroke_shape_set = false;

    int new_object() {
        offsets.push_back(0);
        return static_cast<int>(offsets.size() - 1);
    }
    void begin_object(int id) {
        offsets[static_cast<std::size_t>(id)] = out.size();
        put_int(out, id);
        out += " 0 obj\n";
    }
    void end_object() { out += "\nendobj\n"; }
    void write_stream(int id, std::string_view dict_extra, std::string_view data, bool compress) {
        std::string packed;
        if (compress) {
            packed = compress_bytes(data);
            data = packed;
        }
        begin_object(id);
        out += "<< /Length ";
        put_int(out, static_cast<long long>(data.size()));
        if (compress) out += " /Filter /FlateDecode";
        out += dict_extra;
        out += " >>\nstream\n";
        out += data;
        out += "\nendstream";
        end_object();
    }

    void forget_state() {
        cur_fill.reset();
        cur_stroke.reset();
        cur_width.reset();
        cur_gs.reset();
        stroke_shape_set = false;
    }

    int gstate(float fill_opacity, float stroke_opacity) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::memcpy(&a, &fill_opacity, 4);
        std::memcpy(&b, &stroke_opacity, 4);
        auto [it, added] = ext_gstates.try_emplace({a, b}, static_cast<int>(gstate_values.size()));
        if (added) gstate_values.emplace_back(fill_opacity, stroke_opacity);
        return it->second;
    }

    void use_gstate(float fill_opacity, float stroke_opacity) {
        const int g = gstate(fill_opacity, stroke_opacity);
        if (cur_gs == g) return;
        content += "/G";
        put_int(content, g);
        content += " gs\n";
        cur_gs = g;
    }

    void use_fill_color(const Rgb& c) {
        if (cur_fill == c) return;
        put_color(content, c, "rg");
        cur_fill = c;
    }

    void write_path(const Path& path) {
        const auto& c = path.coords();
        std::size_t k = 0;
        for (Path::Op op : path.ops()) {
            const int n = op == Path::Op::Cubic ? 6 : op == Path::Op::Close ? 0 : 2;
            for (int i = 0; i < n; ++i) {
                put_number(content, c[k++]);
                content += ' ';
            }
            switch (op) {
            case Path::Op::Move:
                content += "m\n";
                break;
            case Path::Op::Line:
                content += "l\n";
                break;
            case Path::Op::Cubic:
                content += "c\n";
                break;
            case Path::Op::Close:
                content += "h\n";
                break;
            }
        }
    }

    void validation(std::string text) {
        if (!failure) failure = WriterError{WriterError::Kind::Validation, std::move(text)};
    }

    std::expected<void, WriterError> write_font(Font& font, int index);
};

Writer::Writer(Settings settings, Metadata metadata) : s_(std::make_unique<State>()) {
    s_->settings = settings;
    s_->metadata = std::move(metadata);
    s_->out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
}

Writer::~Writer() = default;

GroupRef Writer::add_layer(std::string_view name, bool visible) {
    const int id = s_->new_object();
    s_->begin_object(id);
    s_->out += "<< /Type /OCG /Name ";
    s_->out += text_string(name);
    s_->out += " >>";
    s_->end_object();
    s_->layers.push_back({id, visible});
    return GroupRef{static_cast<std::uint32_t>(s_->layers.size() - 1)};
}

void Writer::open_layers_panel() { s_->layers_panel = true; }

std::optional<FontRef> Writer::load_font(const fonts::FaceHandle& face) {
    if (!face.data) return std::nullopt;
    const auto bytes = face.data->bytes();
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    bool ok = face.index < hb_face_count(blob);
    if (ok) {
        hb_face_t* f = hb_face_create(blob, face.index);
        hb_blob_t* glyf = hb_face_reference_table(f, HB_TAG('g', 'l', 'y', 'f'));
        hb_blob_t* head = hb_face_reference_table(f, HB_TAG('h', 'e', 'a', 'd'));
        ok = hb_blob_get_length(glyf) > 0 && hb_blob_get_length(head) >= 54;
        hb_blob_destroy(glyf);
        hb_blob_destroy(head);
        hb_face_destroy(f);
    }
    hb_blob_destroy(blob);
    if (!ok) return std::nullopt;
    State::Font font;
    font.face = face;
    font.type0_id = s_->new_object();
    s_->fonts.push_back(std::move(font));
    return FontRef{static_cast<std::uint32_t>(s_->fonts.size() - 1)};
}

void Writer::start_page(float width, float height, std::string_view label) {
    s_->in_page = true;
    s_->page_w = width;
    s_->page_h = height;
    s_->content.clear();
    s_->annots.clear();
    s_->open_sections = 0;
    s_->saved_states = 0;
    s_->fill.reset();
    s_->stroke.reset();
    s_->forget_state();
    s_->labels.emplace_back(label);
}

void Writer::push_transform(const Matrix& m) {
    auto& c = s_->content;
    c += "q ";
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        put_number(c, v);
        c += ' ';
    }
    c += "cm\n";
    ++s_->saved_states;
}

void Writer::pop_transform() {
    if (s_->saved_states == 0) return;
    s_->content += "Q\n";
    --s_->saved_states;
    s_->forget_state();
}

void Writer::push_clip(const Path& path) {
    s_->content += "q\n";
    s_->write_path(path);
    s_->content += "W n\n";
    ++s_->saved_states;
}

void Writer::pop_clip() { pop_transform(); }

void Writer::set_fill(std::optional<FillStyle> fill) { s_->fill = fill; }
void Writer::set_stroke(std::optional<StrokeStyle> stroke) { s_->stroke = stroke; }

void Writer::draw_path(const Path& path) {
    auto& s = *s_;
    if (path.empty() || (!s.fill && !s.stroke)) return;
    s.use_gstate(s.fill ? s.fill->opacity : 1.0f, s.stroke ? s.stroke->opacity : 1.0f);
    if (s.fill) s.use_fill_color(s.fill->color);
    if (s.stroke) {
        if (!s.stroke_shape_set) {
            s.content += "1 J 1 j [] 0 d ";
            put_number(s.content, s.stroke->miter_limit);
            s.content += " M\n";
            s.stroke_shape_set = true;
        }
        if (s.cur_stroke != s.stroke->color) {
            put_color(s.content, s.stroke->color, "RG");
            s.cur_stroke = s.stroke->color;
        }
        if (s.cur_width != s.stroke->width) {
            put_number(s.content, s.stroke->width);
            s.content += " w\n";
            s.cur_width = s.stroke->width;
        }
    }
    s.write_path(path);
    s.content += s.fill && s.stroke ? "B\n" : s.fill ? "f\n" : "S\n";
}

void Writer::draw_glyph(FontRef font, std::uint16_t glyph_id, std::string_view text, float size, const Matrix& m) {
    auto& s = *s_;
    if (font.index >= s.fonts.size()) {
        s.validation("a font from another document was used");
        return;
    }
    auto& entry = s.fonts[font.index];
    entry.glyph_text.try_emplace(glyph_id, decode_utf8(text));
    const FillStyle fill = s.fill.value_or(FillStyle{});
    s.use_gstate(fill.opacity, s.stroke ? s.stroke->opacity : 1.0f);
    s.use_fill_color(fill.color);
    auto& c = s.content;
    c += "BT /F";
    put_int(c, font.index);
    c += ' ';
    put_number(c, size);
    c += " Tf ";
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        // Glyph matrices need more precision than path points.
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, 6);
        c.append(buf, res.ptr);
        c += ' ';
    }
    c += fmt::format("Tm <{:04X}> Tj ET\n", glyph_id);
}

std::expected<void, WriterError> Writer::begin_optional_content(GroupRef group) {
    if (group.index >= s_->layers.size())
        return std::unexpected(
            WriterError{WriterError::Kind::Validation, "an optional content group from another document was used"});
    s_->content += "/OC /L";
    put_int(s_->content, group.index);
    s_->content += " BDC\n";
    ++s_->open_sections;
    return {};
}

std::expected<void, WriterError> Writer::end_optional_content() {
    if (s_->open_sections == 0)
        return std::unexpected(WriterError{WriterError::Kind::Validation, "optional content marks are not balanced"});
    s_->content += "EMC\n";
    --s_->open_sections;
    return {};
}

void Writer::add_link(float x0, float y0, float x1, float y1, std::string_view uri) {
    auto& s = *s_;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        s.validation("a link annotation has no finite bounding box");
        return;
    }
    const int id = s.new_object();
    s.begin_object(id);
    s.out += "<< /Type /Annot /Subtype /Link /Rect [";
    for (float v : {x0, y0, x1, y1}) {
        put_number(s.out, v);
        s.out += ' ';
    }
    s.out += "] /Border [0 0 0] /A << /S /URI /URI ";
    s.out += byte_string(uri);
    s.out += " >> >>";
    s.end_object();
    s.annots.push_back(id);
}

std::expected<void, WriterError> Writer::finish_page() {
    auto& s = *s_;
    if (!s.in_page) return std::unexpected(WriterError{WriterError::Kind::Validation, "no page was started"});
    if (s.open_sections != 0)
        return std::unexpected(WriterError{WriterError::Kind::Validation, "optional content marks are not balanced"});
    while (s.saved_states > 0) pop_transform();
    const int content_id = s.new_object();
    s.write_stream(content_id, "", s.content, s.settings.compress);
    std::string().swap(s.content);
    const int page_id = s.new_object();
    s.begin_object(page_id);
    s.out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    put_number(s.out, s.page_w);
    s.out += ' ';
    put_number(s.out, s.page_h);
    s.out += "] /Resources 3 0 R /Contents ";
    put_int(s.out, content_id);
    s.out += " 0 R";
    if (!s.annots.empty()) {
        s.out += " /Annots [";
        for (int a : s.annots) s.out += fmt::format("{} 0 R ", a);
        s.out += ']';
    }
    s.out += " >>";
    s.end_object();
    s.page_ids.push_back(page_id);
    s.in_page = false;
    return {};
}

std::expected<void, WriterError> Writer::State::write_font(Font& font, int index) {
    const auto bytes = font.face.data->bytes();
    if (bytes.size() > kMaxFontBytes) return std::unexpected(WriterError{WriterError::Kind::FontTooLarge, {}});
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, font.face.index);
    hb_font_t* hbfont = hb_font_create(face);
    const unsigned upem = std::max(1u, hb_face_get_upem(face));

    // Keep glyph ids as they are, so the identity CID-to-glyph map holds.
    std::string program;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* glyphs = hb_subset_input_glyph_set(input);
        hb_set_add(glyphs, 0);
        for (const auto& [gid, text] : font.glyph_text) hb_set_add(glyphs, gid);
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        if (hb_face_t* sub = hb_subset_or_fail(face, input)) {
            hb_blob_t* sub_blob = hb_face_reference_blob(sub);
            unsigned len = 0;
            const char* data = hb_blob_get_data(sub_blob, &len);
            if (data && len > 0) program.assign(data, len);
            hb_blob_destroy(sub_blob);
            hb_face_destroy(sub);
        }
        hb_subset_input_destroy(input);
    }
    // Whole files serve only when they hold this one face.
    const bool whole = program.empty() && hb_face_count(blob) == 1;
    if (whole) program.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    std::string name;
    {
        char buf[128];
        unsigned len = sizeof buf;
        if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf) > 0)
            name = clean_font_name(std::string_view(buf, std::min<unsigned>(len, sizeof buf - 1)));
    }
    if (name.empty()) name = fmt::format("Font{}", index);
    // A subset font's name carries a six-letter tag.
    std::string tag;
    for (int i = 0, v = index; i < 6; ++i, v /= 26) tag += static_cast<char>('A' + v % 26);
    const std::string base = whole ? name : tag + "+" + name;

    std::array<int, 4> bbox{0, 0, 1000, 1000};
    {
        hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
        unsigned len = 0;
        const auto* d = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(head, &len));
        if (d && len >= 54)
            for (int i = 0; i < 4; ++i) bbox[static_cast<std::size_t>(i)] = read_i16(d + 36 + 2 * i) * 1000 / static_cast<int>(upem);
        hb_blob_destroy(head);
    }
    auto metric = [&](hb_ot_metrics_tag_t tag_, int fallback) {
        hb_position_t v = 0;
        return hb_ot_metrics_get_position(hbfont, tag_, &v) ? static_cast<int>(static_cast<long long>(v) * 1000 / upem)
                                                             : fallback;
    };
    const int ascent = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, bbox[3]);
    const int descent = metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, bbox[1]);
    const int cap = metric(HB_OT_METRICS_TAG_CAP_HEIGHT, ascent);

    std::string widths = "[";
    for (const auto& [gid, text] : font.glyph_text) {
        const long long adv = static_cast<long long>(hb_font_get_glyph_h_advance(hbfont, gid)) * 1000 / upem;
        widths += fmt::format("{} [{}] ", gid, adv);
    }
    widths += ']';

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint16_t, const std::u32string*>> mapped;
    for (const auto& [gid, text] : font.glyph_text)
        if (!text.empty()) mapped.emplace_back(gid, &text);
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        cmap += fmt::format("{} beginbfchar\n", n);
        for (std::size_t k = i; k < i + n; ++k) {
            cmap += fmt::format("<{:04X}> <", mapped[k].first);
            for (char32_t cp : *mapped[k].second) put_utf16be_hex(cmap, cp);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

    hb_font_destroy(hbfont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    if (program.empty()) return std::unexpected(WriterError{WriterError::Kind::UnreadableFont, {}});

    const int file_id = new_object();
    write_stream(file_id, fmt::format(" /Length1 {}", program.size()), program, settings.compress);
    const int descriptor_id = new_object();
    begin_object(descriptor_id);
    out += fmt::format(
        "<< /Type /FontDescriptor /FontName /{} /Flags 4 /FontBBox [{} {} {} {}] /ItalicAngle 0 /Ascent {} "
        "/Descent {} /CapHeight {} /StemV 80 /FontFile2 {} 0 R >>",
        base, bbox[0], bbox[1], bbox[2], bbox[3], ascent, descent, cap, file_id);
    end_object();
    const int cid_id = new_object();
    begin_object(cid_id);
    out += fmt::format(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /{} /CIDSystemInfo << /Registry (Adobe) /Ordering "
        "(Identity) /Supplement 0 >> /FontDescriptor {} 0 R /DW 1000 /W {} /CIDToGIDMap /Identity >>",
        base, descriptor_id, widths);
    end_object();
    const int cmap_id = new_object();
    write_stream(cmap_id, "", cmap, settings.compress);
    begin_object(font.type0_id);
    out += fmt::format(
        "<< /Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H /DescendantFonts [{} 0 R] /ToUnicode {} "
        "0 R >>",
        base, cid_id, cmap_id);
    end_object();
    return {};
}

std::expected<std::vector<std::uint8_t>, WriterError> Writer::finish() {
    auto& s = *s_;
    if (s.in_page) return std::unexpected(WriterError{WriterError::Kind::Validation, "a page was not finished"});
    if (s.failure) return std::unexpected(*s.failure);
    if (s.page_ids.empty()) return std::unexpected(WriterError{WriterError::Kind::Validation, "the document has no pages"});

    for (std::size_t i = 0; i < s.fonts.size(); ++i)
        if (auto r = s.write_font(s.fonts[i], static_cast<int>(i)); !r) return std::unexpected(r.error());

    // One resource dictionary serves every page.
    s.begin_object(kResourcesId);
    s.out += "<<";
    if (!s.gstate_values.empty()) {
        s.out += " /ExtGState <<";
        for (std::size_t i = 0; i < s.gstate_values.size(); ++i) {
            s.out += fmt::format(" /G{} << /Type /ExtGState /ca ", i);
            put_number(s.out, s.gstate_values[i].first);
            s.out += " /CA ";
            put_number(s.out, s.gstate_values[i].second);
            s.out += " >>";
        }
        s.out += " >>";
    }
    if (!s.fonts.empty()) {
        s.out += " /Font <<";
        for (std::size_t i = 0; i < s.fonts.size(); ++i) s.out += fmt::format(" /F{} {} 0 R", i, s.fonts[i].type0_id);
        s.out += " >>";
    }
    if (!s.layers.empty()) {
        s.out += " /Properties <<";
        for (std::size_t i = 0; i < s.layers.size(); ++i) s.out += fmt::format(" /L{} {} 0 R", i, s.layers[i].id);
        s.out += " >>";
    }
    s.out += " >>";
    s.end_object();

    s.begin_object(kPagesId);
    s.out += "<< /Type /Pages /Kids [";
    for (int id : s.page_ids) s.out += fmt::format("{} 0 R ", id);
    s.out += fmt::format("] /Count {} >>", s.page_ids.size());
    s.end_object();

    s.begin_object(kCatalogId);
    s.out += "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [";
    for (std::size_t i = 0; i < s.labels.size(); ++i) {
        s.out += fmt::format("{} << /P ", i);
        s.out += text_string(s.labels[i]);
        s.out += " >> ";
    }
    s.out += "] >>";
    if (!s.layers.empty()) {
        s.out += " /OCProperties << /OCGs [";
        for (const auto& l : s.layers) s.out += fmt::format("{} 0 R ", l.id);
        s.out += "] /D << /Order [";
        for (const auto& l : s.layers) s.out += fmt::format("{} 0 R ", l.id);
        s.out += "] /OFF [";
        for (const auto& l : s.layers)
            if (!l.visible) s.out += fmt::format("{} 0 R ", l.id);
        s.out += "] >> >>";
        if (s.layers_panel) s.out += " /PageMode /UseOC";
    }
    s.out += " >>";
    s.end_object();

    const int info_id = s.new_object();
    s.begin_object(info_id);
    s.out += "<<";
    if (s.metadata.title) s.out += " /Title " + text_string(*s.metadata.title);
    s.out += " /Creator " + text_string(s.metadata.creator);
    s.out += " /Producer " + text_string(s.metadata.producer);
    s.out += " >>";
    s.end_object();

    const std::size_t xref = s.out.size();
    s.out += fmt::format("xref\n0 {}\n0000000000 65535 f\r\n", s.offsets.size());
    for (std::size_t i = 1; i < s.offsets.size(); ++i) s.out += fmt::format("{:010} 00000 n\r\n", s.offsets[i]);
    s.out += fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n", s.offsets.size(),
                         info_id, xref);
    std::vector<std::uint8_t> bytes(s.out.begin(), s.out.end());
    std::string().swap(s.out);
    return bytes;
}

}  // namespace plandrix::io::pdf
