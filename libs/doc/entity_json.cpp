// The JSON view of entities: the common properties and the geometry of each
// kind.
//
// Each record's members are described once, as a `fields` function of
// `Out`, and rendered three ways by the sink `Out` writes into: a value tree
// (members sorted by key), compact text (members in the described order, our
// own number layout) and the finiteness check (every real the view would
// write). A member added to a record is therefore written, printed and
// checked alike.
//
// Keys are the camelCase field names, except in the polyline vertex, spline,
// fit options, 3D face, unknown-entity and ordinate records, which keep their
// field names. Points are {x, y} or {x, y, z} objects, angles the stored
// radians, handles inside geometry decimal numbers, and a real that is not
// finite is written as null. An absent optional value is null unless the
// record's view leaves its member out.

#include "doc/entity_json.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "doc/json_read.hpp"

namespace plandrix::doc {

using nlohmann::json;

namespace {

// ---------------------------------------------------------------------------
// Sinks

struct TextSink {
    JsonWriter& w;
    void begin_object() { w.begin_object(); }
    void end_object() { w.end_object(); }
    void begin_array() { w.begin_array(); }
    void end_array() { w.end_array(); }
    // The views' member names need no escaping; keys taken from stored
    // data (dimension overrides) go through `data_key`.
    void key(std::string_view k) { w.key_literal(k); }
    void data_key(std::string_view k) { w.key(k); }
    void null() { w.null(); }
    void boolean(bool v) { w.boolean(v); }
    void real(double v) { w.real(v); }
    void integer(std::int64_t v) { w.integer(v); }
    void unsigned_integer(std::uint64_t v) { w.unsigned_integer(v); }
    void text(std::string_view v) { w.text(v); }
    void embedded(const json& v) { w.value(v); }
};

// A copy of a stored value tree with every non-finite real turned into null:
// a value tree never holds one.
json finite_copy(const json& v) {
    if (v.is_number_float()) return std::isfinite(v.get<double>()) ? v : json(nullptr);
    if (v.is_array()) {
        json a = json::array();
        for (const auto& item : v) a.push_back(finite_copy(item));
        return a;
    }
    if (v.is_object()) {
        json o = json::object();
        for (const auto& [k, item] : v.items()) o[k] = finite_copy(item);
        return o;
    }
    return v;
}

class ValueSink {
public:
    json root;

    void begin_object() { open(json::object()); }
    void end_object() { stack_.pop_back(); }
    void begin_array() { open(json::array()); }
    void end_array() { stack_.pop_back(); }
    void key(std::string_view k) { key_.assign(k); }
    void data_key(std::string_view k) { key_.assign(k); }
    void null() { slot() = nullptr; }
    void boolean(bool v) { slot() = v; }
    void real(double v) { slot() = json_read::real_value(v); }
    void integer(std::int64_t v) { slot() = v; }
    void unsigned_integer(std::uint64_t v) { slot() = v; }
    void text(std::string_view v) { slot() = std::string(v); }
    void embedded(const json& v) { slot() = finite_copy(v); }

private:
    // The place of the next value: the root, the next element of the open
    // array, or the member of the open object named by the last key. A
    // pointer to an open container stays valid because nothing is added to
    // its parent until it is closed.
    json& slot() {
        if (stack_.empty()) return root;
        json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return top.back();
        }
        return top[key_];
    }
    void open(json v) {
        json& s = slot();
        s = std::move(v);
        stack_.push_back(&s);
    }

    std::vector<json*> stack_;
    std::string key_;
};

struct FiniteSink {
    bool ok = true;
    void begin_object() {}
    void end_object() {}
    void begin_array() {}
    void end_array() {}
    void key(std::string_view) {}
    void data_key(std::string_view) {}
    void null() {}
    void boolean(bool) {}
    void real(double v) { ok = ok && std::isfinite(v); }
    void integer(std::int64_t) {}
    void unsigned_integer(std::uint64_t) {}
    void text(std::string_view) {}
    void embedded(const json& v) { ok = ok && json_value_is_finite(v); }
};

// An enumeration value written by name.
struct EnumName {
    std::string_view text;
};

template <class E, std::size_t N>
EnumName name_of(E value, const char* const (&names)[N]) {
    const auto i = static_cast<std::size_t>(value);
    return EnumName{i < N ? names[i] : names[0]};
}

// A handle held inside geometry: an unsigned decimal number.
struct Number {
    std::uint64_t value;
};

// ---------------------------------------------------------------------------
// The description of every record, for any sink. Members of a class template
// see each other whatever their order, so records can nest freely.

template <class S>
struct Out {
    S& s;

    // Values

    void v(double x) { s.real(x); }
    void v(bool x) { s.boolean(x); }
    void v(std::uint8_t x) { s.unsigned_integer(x); }
    void v(std::uint16_t x) { s.unsigned_integer(x); }
    void v(std::uint32_t x) { s.unsigned_integer(x); }
    void v(std::uint64_t x) { s.unsigned_integer(x); }
    void v(std::int32_t x) { s.integer(x); }
    void v(const std::string& x) { s.text(x); }
    void v(const Name& x) { s.text(x.view()); }
    void v(EnumName x) { s.text(x.text); }
    void v(Number x) { s.unsigned_integer(x.value); }
    void v(Handle h) { s.unsigned_integer(h.value); }
    void v(const json& x) { s.embedded(x); }

    template <class T>
    void v(const std::vector<T>& items) {
        s.begin_array();
        for (const T& item : items) v(item);
        s.end_array();
    }
    template <class T, std::size_t N>
    void v(const std::array<T, N>& items) {
        s.begin_array();
        for (const T& item : items) v(item);
        s.end_array();
    }
    template <class T>
    void v(const std::optional<T>& x) {
        if (x) v(*x);
        else s.null();
    }
    // Records: an object of their fields.
    template <class T>
        requires requires(Out& o, const T& r) { o.fields(r); }
    void v(const T& record) {
        s.begin_object();
        fields(record);
        s.end_object();
    }

    template <class T>
    void field(std::string_view key, const T& x) {
        s.key(key);
        v(x);
    }
    // Written only when the list has items.
    template <class T>
    void field_nonempty(std::string_view key, const std::vector<T>& items) {
        if (!items.empty()) field(key, items);
    }
    template <class T>
    void field_nonempty(std::string_view key, const RareList<T>& items) {
        if (!items.empty()) field(key, items.vec());
    }
    // Written only when the value is present.
    template <class T>
    void field_present(std::string_view key, const std::optional<T>& x) {
        if (x) field(key, *x);
    }

    // A record tagged with its kind: "type" first.
    template <class T>
    void tagged(std::string_view tag, const T& record) {
        s.begin_object();
        s.key("type");
        s.text(tag);
        fields(record);
        s.end_object();
    }

    // Shared value types

    void fields(const Vec2& p) { field("x", p.x); field("y", p.y); }
    void fields(const Vec3& p) { field("x", p.x); field("y", p.y); field("z", p.z); }

    void v(const Color& c) {
        s.begin_object();
        std::visit(
            [&](const auto& alt) {
                using A = std::decay_t<decltype(alt)>;
                if constexpr (std::is_same_v<A, Color::ByLayer>) {
                    field("kind", EnumName{"byLayer"});
                } else if constexpr (std::is_same_v<A, Color::ByBlock>) {
                    field("kind", EnumName{"byBlock"});
                } else if constexpr (std::is_same_v<A, Color::Index>) {
                    field("kind", EnumName{"index"});
                    field("value", alt.index);
                } else {
                    field("kind", EnumName{"true"});
                    s.key("value");
                    s.begin_array();
                    v(alt.rgb.r);
                    v(alt.rgb.g);
                    v(alt.rgb.b);
                    s.end_array();
                }
            },
            c.value());
        s.end_object();
    }

    void v(const Lineweight& l) {
        if (std::holds_alternative<Lineweight::ByLayer>(l.value)) return s.text("byLayer");
        if (std::holds_alternative<Lineweight::ByBlock>(l.value)) return s.text("byBlock");
        if (std::holds_alternative<Lineweight::Default>(l.value)) return s.text("default");
        s.begin_object();
        field("mm100", std::get<Lineweight::Mm100>(l.value).value);
        s.end_object();
    }

    void v(const Transparency& t) {
        if (std::holds_alternative<Transparency::ByLayer>(t.value)) return s.text("byLayer");
        if (std::holds_alternative<Transparency::ByBlock>(t.value)) return s.text("byBlock");
        s.begin_object();
        field("percent", std::get<Transparency::Percent>(t.value).value);
        s.end_object();
    }

    void fields(const RawTag& t) { field("code", t.code); field("value", t.value); }

    void fields(const AnnoScale& a) {
        field("name", a.name);
        field("paperUnits", a.paper_units);
        field("drawingUnits", a.drawing_units);
    }

    void fields(const Common& c) {
        field("layer", c.layer);
        field("color", c.color);
        field("linetype", c.linetype);
        field("lineweight", c.lineweight);
        field("ltscale", c.ltscale);
        field("transparency", c.transparency);
        field("visible", c.visible);
        field("thickness", c.thickness);
        field("extrusion", c.extrusion);
        field("plotStyle", c.plot_style);
        field_nonempty("annoScales", c.anno_scales);
        field_nonempty("xdata", c.xdata);
    }

    // Curves and points

    void fields(const Line& r) { field("a", r.a); field("b", r.b); }
    void fields(const Point& r) { field("p", r.p); field("angle", r.angle); }
    void fields(const Circle& r) { field("center", r.center); field("radius", r.radius); }
    void fields(const Arc& r) {
        field("center", r.center);
        field("radius", r.radius);
        field("start", r.start);
        field("end", r.end);
    }
    void fields(const Ellipse& r) {
        field("center", r.center);
        field("major", r.major);
        field("ratio", r.ratio);
        field("start", r.start);
        field("end", r.end);
    }
    void fields(const RayLine& r) { field("base", r.base); field("dir", r.dir); }

    void fields(const PolyVertex& p) {
        field("p", p.p);
        field("bulge", p.bulge);
        field("start_width", p.start_width);
        field("end_width", p.end_width);
    }
    void fields(const LwPolyline& r) {
        field("vertices", r.vertices);
        field("closed", r.closed);
        field("const_width", r.const_width);
        field("elevation", r.elevation);
        field("plinegen", r.plinegen);
    }
    void fields(const Polyline3d& r) { field("points", r.points); field("closed", r.closed); }

    void fields(const FitOptions& f) {
        field("knots", name_of(f.knots, {"Chord", "SqrtChord", "Uniform"}));
        field("start_tangent", f.start_tangent);
        field("end_tangent", f.end_tangent);
        field("tolerance", f.tolerance);
    }
    void fields(const Spline& r) {
        field("degree", static_cast<std::uint64_t>(r.degree));
        field("knots", r.knots);
        field("control", r.control);
        field("weights", r.weights);
        field("fit", r.fit);
        field("closed", r.closed);
        field("fit_opts", r.fit_opts);
    }
    void fields(const Helix& r) {
        field("center", r.center);
        field("baseRadius", r.base_radius);
        field("topRadius", r.top_radius);
        field("height", r.height);
        field("turns", r.turns);
        field("startAngle", r.start_angle);
        field("ccw", r.ccw);
        field("constrain", name_of(r.constrain, {"turnHeight", "turns", "height"}));
    }

    // Text, annotation and block references

    void fields(const Text& t) {
        field("insert", t.insert);
        field("alignPt", t.align_pt);
        field("height", t.height);
        field("value", t.value);
        field("rotation", t.rotation);
        field("widthFactor", t.width_factor);
        field("oblique", t.oblique);
        field("style", t.style);
        field("halign", name_of(t.halign, {"left", "center", "right", "aligned", "middle", "fit"}));
        field("valign", name_of(t.valign, {"baseline", "bottom", "middle", "top"}));
    }
    void fields(const MTextColumns& c) {
        field("type", name_of(c.kind, {"dynamic", "static"}));
        field("count", c.count);
        field("gutter", c.gutter);
        field("height", c.height);
        field("autoHeight", c.auto_height);
        field_nonempty("heights", c.heights);
        field("flowReversed", c.flow_reversed);
    }
    void fields(const MText& t) {
        field("insert", t.insert);
        field("height", t.height);
        field("width", t.width);
        field("attach", t.attach);
        field("rotation", t.rotation);
        field("style", t.style);
        field("contents", t.contents);
        field("lineSpacing", t.line_spacing);
        field("lineSpacingExact", t.line_spacing_exact);
        field_present("columns", t.columns);
    }

    void fields(const AttribProps& p) {
        field_present("layer", p.layer);
        field_present("color", p.color);
        field_present("linetype", p.linetype);
        field_present("lineweight", p.lineweight);
    }
    void fields(const MultilineAttrib& m) { field("mtext", m.mtext); field("readAs", m.read_as); }
    void fields(const AttribModes& m) {
        field("verify", m.verify);
        field("preset", m.preset);
        field("lockPosition", m.lock_position);
    }
    void fields(const Attrib& a) {
        field("tag", a.tag);
        field("text", a.text);
        field("invisible", a.invisible);
        field("constant", a.constant);
        field("prompt", a.prompt);
        if (a.props != AttribProps{}) field("props", a.props);
        field_present("multiline", a.multiline);
        if (a.modes != AttribModes{}) field("modes", a.modes);
    }

    void fields(const ClipBoundary& c) {
        field("points", c.points);
        field("enabled", c.enabled);
        field("inverted", c.inverted);
    }
    void fields(const Insert& r) {
        field("block", r.block);
        field("insert", r.insert);
        field("scale", r.scale);
        field("rotation", r.rotation);
        field("attribs", r.attribs);
        field("cols", r.cols);
        field("rows", r.rows);
        field("colSpacing", r.col_spacing);
        field("rowSpacing", r.row_spacing);
        field_present("clip", r.clip);
    }

    // Externally tagged: variants without data are their name, those with
    // data an object with one member, named after the variant.
    void v(const DimKind& k) {
        std::visit(
            [&](const auto& alt) {
                using A = std::decay_t<decltype(alt)>;
                if constexpr (std::is_same_v<A, DimKind::Linear>) {
                    s.begin_object();
                    s.key("linear");
                    s.begin_object();
                    field("rotation", alt.rotation);
                    s.end_object();
                    s.end_object();
                } else if constexpr (std::is_same_v<A, DimKind::Ordinate>) {
                    s.begin_object();
                    s.key("ordinate");
                    s.begin_object();
                    field("x_type", alt.x_type);
                    s.end_object();
                    s.end_object();
                } else if constexpr (std::is_same_v<A, DimKind::Aligned>) {
                    s.text("aligned");
                } else if constexpr (std::is_same_v<A, DimKind::Angular>) {
                    s.text("angular");
                } else if constexpr (std::is_same_v<A, DimKind::Angular3P>) {
                    s.text("angular3P");
                } else if constexpr (std::is_same_v<A, DimKind::Diameter>) {
                    s.text("diameter");
                } else if constexpr (std::is_same_v<A, DimKind::Radius>) {
                    s.text("radius");
                } else {
                    s.text("arcLength");
                }
            },
            k.value);
    }
    void v(const DimSnap& snap) {
        std::visit(
            [&](const auto& alt) {
                using A = std::decay_t<decltype(alt)>;
                if constexpr (std::is_same_v<A, DimSnap::Start>) s.text("start");
                else if constexpr (std::is_same_v<A, DimSnap::End>) s.text("end");
                else if constexpr (std::is_same_v<A, DimSnap::Mid>) s.text("mid");
                else if constexpr (std::is_same_v<A, DimSnap::Center>) s.text("center");
                else if constexpr (std::is_same_v<A, DimSnap::OnCircle>) single("onCircle", "angle", alt.angle);
                else if constexpr (std::is_same_v<A, DimSnap::Intersection>) single("intersection", "other", alt.other);
                else single("vertex", "index", static_cast<std::uint64_t>(alt.index));
            },
            snap.value);
    }
    // {name: {key: value}}
    template <class T>
    void single(std::string_view name, std::string_view key, const T& value) {
        s.begin_object();
        s.key(name);
        s.begin_object();
        field(key, value);
        s.end_object();
        s.end_object();
    }
    void fields(const DimAssoc& a) { field("point", a.point); field("handle", a.handle); field("snap", a.snap); }
    void fields(const JoggedRadius& j) { field("center", j.center); field("jog", j.jog); }
    void fields(const DimBreak& b) { field("at", b.at); field("size", b.size); field("auto", b.automatic); }
    void fields(const Inspection& i) { field("shape", i.shape); field("label", i.label); field("rate", i.rate); }
    void fields(const DimMarks& m) {
        field_present("oblique", m.oblique);
        field_present("jogLine", m.jog_line);
        field_present("jogged", m.jogged);
        field_nonempty("breaks", m.breaks);
        field_present("inspect", m.inspect);
    }
    void v(const std::map<std::string, json>& overrides) {
        s.begin_object();
        for (const auto& [k, value] : overrides) {
            s.data_key(k);
            v(value);
        }
        s.end_object();
    }
    void fields(const Dimension& r) {
        field("kind", r.kind);
        field("defpt", r.defpt);
        field("textMid", r.text_mid);
        field("p13", r.p13);
        field("p14", r.p14);
        field("p15", r.p15);
        field("p16", r.p16);
        field("text", r.text);
        field("style", r.style);
        field("measurement", r.measurement);
        field("textRotation", r.text_rotation);
        field("userTextPos", r.user_text_pos);
        field("block", r.block);
        field("insertionPoint", r.insertion_point);
        if (!r.overrides.empty()) field("overrides", r.overrides);
        field_nonempty("assoc", r.assoc);
        if (!r.marks.empty()) field("marks", r.marks);
    }

    void fields(const Leader& r) {
        field("vertices", r.vertices);
        field("arrow", r.arrow);
        field("spline", r.spline);
        field("style", r.style);
    }
    void fields(const MLeader& r) {
        field("leaders", r.leaders);
        field("landing", r.landing);
        field("dogleg", r.dogleg);
        field("text", r.text);
        field("style", r.style);
        field("arrowSize", r.arrow_size);
        field("spline", r.spline);
        field("block", r.block);
    }
    void fields(const Tolerance& r) {
        field("insert", r.insert);
        field("dir", r.dir);
        field("style", r.style);
        field("text", r.text);
    }

    void v(const std::pair<std::uint32_t, std::uint32_t>& span) {
        s.begin_array();
        v(span.first);
        v(span.second);
        s.end_array();
    }
    void fields(const TableCell& c) {
        field("text", c.text);
        field("merged", c.merged);
        if (!c.style.empty()) field("style", c.style);
        field_present("formula", c.formula);
        field_present("textHeight", c.text_height);
    }
    void fields(const TableBreak& b) {
        field("enabled", b.enabled);
        field("direction", name_of(b.direction, {"right", "left", "down"}));
        field("repeatTop", b.repeat_top);
        field("repeatBottom", b.repeat_bottom);
        field("height", b.height);
        field("heights", b.heights);
        field("spacing", b.spacing);
        field("offsets", b.offsets);
    }
    void fields(const DataLink& d) { field("path", d.path); field("startRow", d.start_row); }
    void fields(const Table& r) {
        field("insert", r.insert);
        field("colWidths", r.col_widths);
        field("rowHeights", r.row_heights);
        field("cells", r.cells);
        field("style", r.style);
        field("textHeight", r.text_height);
        field("title", r.title);
        field("header", r.header);
        field_nonempty("rowStyles", r.row_styles);
        field_present("breaks", r.breaks);
        field_present("dataLink", r.data_link);
    }

    // Areas, meshes, rasters, viewports and the rest

    void fields(const MLineElement& e) {
        field("offset", e.offset);
        field("color", e.color);
        field("linetype", e.linetype);
    }
    void fields(const MLineCaps& c) {
        field("line", c.line);
        field("outerArc", c.outer_arc);
        field("innerArcs", c.inner_arcs);
        field("angle", c.angle);
    }
    void fields(const MLineStyle& st) {
        field("name", st.name);
        field("description", st.description);
        field("elements", st.elements);
        field("startCaps", st.start_caps);
        field("endCaps", st.end_caps);
        field("joints", st.joints);
        field("fill", st.fill);
    }
    void fields(const MLineCut& c) {
        field("element", static_cast<std::uint64_t>(c.element));
        field("start", c.start);
        field("end", c.end);
    }
    void fields(const MLineVertex& vx) {
        field("p", vx.p);
        field_nonempty("cuts", vx.cuts);
    }
    void fields(const MLine& r) {
        field("style", r.style);
        field("def", r.def);
        field("scale", r.scale);
        field("justification", name_of(r.justification, {"top", "zero", "bottom"}));
        field("closed", r.closed);
        field("noStartCaps", r.no_start_caps);
        field("noEndCaps", r.no_end_caps);
        field("vertices", r.vertices);
    }

    void fields(const HatchLoop& l) {
        field("vertices", l.vertices);
        field("outer", l.outer);
        field_nonempty("sources", l.sources);
    }
    void fields(const PatternLine& p) {
        field("angle", p.angle);
        field("origin", p.origin);
        field("delta", p.delta);
        field("dashes", p.dashes);
    }
    void fields(const Gradient& g) {
        field("name", g.name);
        field("color1", g.color1);
        field("color2", g.color2);
        field("angle", g.angle);
        field("centered", g.centered);
    }
    void fields(const Hatch& r) {
        field("pattern", r.pattern);
        field("solid", r.solid);
        field("loops", r.loops);
        field("scale", r.scale);
        field("angle", r.angle);
        field("associative", r.associative);
        field("style", r.style);
        field("elevation", r.elevation);
        field("gradient", r.gradient);
        field("origin", r.origin);
        field("background", r.background);
        field_nonempty("patternLines", r.pattern_lines);
    }

    void fields(const Solid& r) { field("corners", r.corners); }
    void fields(const Face3d& r) { field("corners", r.corners); field("hidden_edges", r.hidden_edges); }
    void fields(const PolyfaceMesh& r) { field("vertices", r.vertices); field("faces", r.faces); }
    void fields(const Region& r) { field("loops", r.loops); }

    void v(const std::pair<std::string, Color>& layer_color) {
        s.begin_array();
        v(layer_color.first);
        v(layer_color.second);
        s.end_array();
    }
    void fields(const Viewport& r) {
        field("center", r.center);
        field("width", r.width);
        field("height", r.height);
        field("viewCenter", r.view_center);
        field("viewHeight", r.view_height);
        field("id", r.id);
        field("locked", r.locked);
        field("frozenLayers", r.frozen_layers);
        field_nonempty("layerColors", r.layer_colors);
        field_present("clip", r.clip);
        field("on", r.on);
        if (r.twist != 0.0) field("twist", r.twist);  // NaN is written (as null)
    }
    void fields(const Image& r) {
        field("insert", r.insert);
        field("u", r.u);
        field("v", r.v);
        field("size", r.size);
        field("path", r.path);
        if (!r.name.empty()) field("name", r.name);
        field_nonempty("clip", r.clip);
        field("clipping", r.clipping);
        field("display", r.display);
        field("brightness", r.brightness);
        field("contrast", r.contrast);
        field("fade", r.fade);
        field("pixelSize", r.pixel_size);
        field("resolutionUnits", r.resolution_units);
    }
    void fields(const Wipeout& r) { field("boundary", r.boundary); }
    void fields(const Unknown& r) { field("dxf_type", r.dxf_type); field("tags", r.tags); }

    // The kind dispatch: each variant with its tag; kinds sharing a record
    // share its description.
    void kind(const EntityKind& k) {
        doc::visit([&](const auto& record) { tagged(k.json_type(), record); }, k);
    }
};

template <class S>
Out(S&) -> Out<S>;

// The value form of a value or record.
template <class T>
json value_of(const T& x) {
    ValueSink sink;
    Out{sink}.v(x);
    return std::move(sink.root);
}

}  // namespace

json RawTag::serialize() const { return value_of(*this); }
json Lineweight::serialize() const { return value_of(*this); }
json Transparency::serialize() const { return value_of(*this); }
json AnnoScale::serialize() const { return value_of(*this); }
json Common::serialize() const { return value_of(*this); }

json EntityKind::serialize() const {
    ValueSink sink;
    Out{sink}.kind(*this);
    return std::move(sink.root);
}

void EntityKind::write_json(std::string& out) const {
    JsonWriter w(out);
    TextSink sink{w};
    Out{sink}.kind(*this);
}

bool EntityKind::all_finite() const {
    FiniteSink sink;
    Out{sink}.kind(*this);
    return sink.ok;
}

void entity_props_json(const Common& common, JsonWriter& w) {
    TextSink sink{w};
    Out{sink}.v(common);
}

bool common_all_finite(const Common& common) {
    if (!std::isfinite(common.ltscale) || !std::isfinite(common.thickness) || !common.extrusion.is_finite())
        return false;
    for (const AnnoScale& s : common.anno_scales)
        if (!std::isfinite(s.paper_units) || !std::isfinite(s.drawing_units)) return false;
    return true;
}

bool entity_all_finite(const Entity& entity) {
    return common_all_finite(entity.common) && entity.kind.all_finite();
}

json xdata_item_json(const RawTag& tag) { return tag.serialize(); }

void color_json(const Color& color, JsonWriter& w) {
    TextSink sink{w};
    Out{sink}.v(color);
}

void lineweight_json(const Lineweight& lineweight, JsonWriter& w) {
    TextSink sink{w};
    Out{sink}.v(lineweight);
}

std::string entity_kind_text(const EntityKind& kind) {
    std::string out;
    kind.write_json(out);
    return out;
}

}  // namespace plandrix::doc
