// The JSON view of entities: the common properties and the geometry of each
// kind.
//
// Keys are the camelCase field names, except in the polyline vertex, spline,
// fit options, 3D face, unknown-entity and ordinate records, which keep their
// field names. Points are {x, y} or {x, y, z} objects, angles the stored
// radians, handles inside geometry decimal numbers, and a real that is not
// finite is written as null. An absent optional value is null unless the
// record's view leaves its member out.

#include <cmath>
#include <string>
#include <variant>

#include "doc/entity.hpp"
#include "doc/json_read.hpp"

namespace plandrix::doc {

using nlohmann::json;

namespace {

// The JSON name of an enumeration value: `names` lists them in the order of
// the enumerators.
template <class E, std::size_t N>
json name_of(E value, const char* const (&names)[N]) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : names[0];
}

// Every writer below is declared first so that the list and optional
// writers can reach them all.
json view(double v);
json view(const std::string& s);
json view(Handle h);
json view(const Vec2& p);
json view(const Vec3& p);
json view(const Color& c);
json view(const RawTag& t);
json view(const PolyVertex& v);
json view(const FitOptions& f);
json view(const Text& t);
json view(const MTextColumns& c);
json view(const MText& t);
json view(const Attrib& a);
json view(const ClipBoundary& c);
json view(const Insert& r);
json view(const DimAssoc& a);
json view(const DimBreak& b);
json view(const TableCell& c);
json view(const HatchLoop& l);
json view(const PatternLine& p);
json view(const Gradient& g);
json view(const MLineVertex& v);
json view(const std::pair<std::string, Color>& lc);

template <class T>
json view(const std::vector<T>& items) {
    json a = json::array();
    for (const T& item : items) a.push_back(view(item));
    return a;
}

template <class T, std::size_t N>
json view(const std::array<T, N>& items) {
    json a = json::array();
    for (const T& item : items) a.push_back(view(item));
    return a;
}

// An absent value is null.
template <class T>
json view(const std::optional<T>& v) {
    return v ? view(*v) : json(nullptr);
}

// Adds `key` only when the list has items.
template <class T>
void put_nonempty(json& j, const char* key, const std::vector<T>& items) {
    if (!items.empty()) j[key] = view(items);
}

// Adds `key` only when the value is present.
template <class T>
void put_present(json& j, const char* key, const std::optional<T>& v) {
    if (v) j[key] = view(*v);
}

json view(double v) { return json_read::real_value(v); }
json view(const std::string& s) { return s; }
json view(Handle h) { return h.value; }
json view(const Vec2& p) { return {{"x", view(p.x)}, {"y", view(p.y)}}; }
json view(const Vec3& p) { return {{"x", view(p.x)}, {"y", view(p.y)}, {"z", view(p.z)}}; }
json view(const Color& c) { return c.serialize(); }
json view(const RawTag& t) { return t.serialize(); }

// ---------------------------------------------------------------------------
// Curves and points

json view(const PolyVertex& v) {
    return {{"p", view(v.p)},
            {"bulge", view(v.bulge)},
            {"start_width", view(v.start_width)},
            {"end_width", view(v.end_width)}};
}

json view(const FitOptions& f) {
    return {{"knots", name_of(f.knots, {"Chord", "SqrtChord", "Uniform"})},
            {"start_tangent", view(f.start_tangent)},
            {"end_tangent", view(f.end_tangent)},
            {"tolerance", view(f.tolerance)}};
}

json payload(const Line& r) { return {{"a", view(r.a)}, {"b", view(r.b)}}; }

json payload(const Point& r) { return {{"p", view(r.p)}, {"angle", view(r.angle)}}; }

json payload(const Circle& r) { return {{"center", view(r.center)}, {"radius", view(r.radius)}}; }

json payload(const Arc& r) {
    return {{"center", view(r.center)}, {"radius", view(r.radius)}, {"start", view(r.start)}, {"end", view(r.end)}};
}

json payload(const Ellipse& r) {
    return {{"center", view(r.center)},
            {"major", view(r.major)},
            {"ratio", view(r.ratio)},
            {"start", view(r.start)},
            {"end", view(r.end)}};
}

json payload(const LwPolyline& r) {
    return {{"vertices", view(r.vertices)},
            {"closed", r.closed},
            {"const_width", view(r.const_width)},
            {"elevation", view(r.elevation)},
            {"plinegen", r.plinegen}};
}

json payload(const Polyline3d& r) { return {{"points", view(r.points)}, {"closed", r.closed}}; }

json payload(const Spline& r) {
    return {{"degree", r.degree},
            {"knots", view(r.knots)},
            {"control", view(r.control)},
            {"weights", view(r.weights)},
            {"fit", view(r.fit)},
            {"closed", r.closed},
            {"fit_opts", view(r.fit_opts)}};
}

json payload(const Helix& r) {
    return {{"center", view(r.center)},
            {"baseRadius", view(r.base_radius)},
            {"topRadius", view(r.top_radius)},
            {"height", view(r.height)},
            {"turns", view(r.turns)},
            {"startAngle", view(r.start_angle)},
            {"ccw", r.ccw},
            {"constrain", name_of(r.constrain, {"turnHeight", "turns", "height"})}};
}

json payload(const RayLine& r) { return {{"base", view(r.base)}, {"dir", view(r.dir)}}; }

// ---------------------------------------------------------------------------
// Text, annotation and block references

json view(const Text& t) {
    return {{"insert", view(t.insert)},
            {"alignPt", view(t.align_pt)},
            {"height", view(t.height)},
            {"value", t.value},
            {"rotation", view(t.rotation)},
            {"widthFactor", view(t.width_factor)},
            {"oblique", view(t.oblique)},
            {"style", t.style},
            {"halign", name_of(t.halign, {"left", "center", "right", "aligned", "middle", "fit"})},
            {"valign", name_of(t.valign, {"baseline", "bottom", "middle", "top"})}};
}

json view(const MTextColumns& c) {
    json j{{"type", name_of(c.kind, {"dynamic", "static"})},
           {"count", c.count},
           {"gutter", view(c.gutter)},
           {"height", view(c.height)},
           {"autoHeight", c.auto_height},
           {"flowReversed", c.flow_reversed}};
    put_nonempty(j, "heights", c.heights);
    return j;
}

json view(const MText& t) {
    json j{{"insert", view(t.insert)},
           {"height", view(t.height)},
           {"width", view(t.width)},
           {"attach", t.attach},
           {"rotation", view(t.rotation)},
           {"style", t.style},
           {"contents", t.contents},
           {"lineSpacing", view(t.line_spacing)},
           {"lineSpacingExact", t.line_spacing_exact}};
    put_present(j, "columns", t.columns);
    return j;
}

json view(const Attrib& a) {
    json j{{"tag", a.tag},
           {"text", view(a.text)},
           {"invisible", a.invisible},
           {"constant", a.constant},
           {"prompt", a.prompt}};
    // The attribute's own properties: only those it has, and none at all
    // when it has none.
    json props = json::object();
    put_present(props, "layer", a.props.layer);
    put_present(props, "color", a.props.color);
    put_present(props, "linetype", a.props.linetype);
    if (a.props.lineweight) props["lineweight"] = a.props.lineweight->serialize();
    if (!props.empty()) j["props"] = std::move(props);
    if (a.multiline) j["multiline"] = {{"mtext", view(a.multiline->mtext)}, {"readAs", a.multiline->read_as}};
    if (a.modes.verify || a.modes.preset || a.modes.lock_position)
        j["modes"] = {{"verify", a.modes.verify}, {"preset", a.modes.preset}, {"lockPosition", a.modes.lock_position}};
    return j;
}

json view(const ClipBoundary& c) {
    return {{"points", view(c.points)}, {"enabled", c.enabled}, {"inverted", c.inverted}};
}

json view(const Insert& r) {
    json j{{"block", r.block},
           {"insert", view(r.insert)},
           {"scale", view(r.scale)},
           {"rotation", view(r.rotation)},
           {"attribs", view(r.attribs)},
           {"cols", r.cols},
           {"rows", r.rows},
           {"colSpacing", view(r.col_spacing)},
           {"rowSpacing", view(r.row_spacing)}};
    put_present(j, "clip", r.clip);
    return j;
}

// Variants without data are their name; those with data an object with one
// member, named after the variant, holding the data.
json dim_kind_view(const DimKind& k) {
    struct Visitor {
        json operator()(const DimKind::Linear& v) const { return {{"linear", {{"rotation", view(v.rotation)}}}}; }
        json operator()(DimKind::Aligned) const { return "aligned"; }
        json operator()(DimKind::Angular) const { return "angular"; }
        json operator()(DimKind::Angular3P) const { return "angular3P"; }
        json operator()(DimKind::Diameter) const { return "diameter"; }
        json operator()(DimKind::Radius) const { return "radius"; }
        json operator()(const DimKind::Ordinate& v) const { return {{"ordinate", {{"x_type", v.x_type}}}}; }
        json operator()(DimKind::ArcLength) const { return "arcLength"; }
    };
    return std::visit(Visitor{}, k.value);
}

json dim_snap_view(const DimSnap& s) {
    struct Visitor {
        json operator()(DimSnap::Start) const { return "start"; }
        json operator()(DimSnap::End) const { return "end"; }
        json operator()(DimSnap::Mid) const { return "mid"; }
        json operator()(DimSnap::Center) const { return "center"; }
        json operator()(const DimSnap::OnCircle& v) const { return {{"onCircle", {{"angle", view(v.angle)}}}}; }
        json operator()(const DimSnap::Intersection& v) const {
            return {{"intersection", {{"other", view(v.other)}}}};
        }
        json operator()(const DimSnap::Vertex& v) const { return {{"vertex", {{"index", v.index}}}}; }
    };
    return std::visit(Visitor{}, s.value);
}

json view(const DimAssoc& a) {
    return {{"point", a.point}, {"handle", view(a.handle)}, {"snap", dim_snap_view(a.snap)}};
}

json view(const DimBreak& b) { return {{"at", view(b.at)}, {"size", view(b.size)}, {"auto", b.automatic}}; }

json marks_view(const DimMarks& m) {
    json j = json::object();
    put_present(j, "oblique", m.oblique);
    put_present(j, "jogLine", m.jog_line);
    if (m.jogged) j["jogged"] = {{"center", view(m.jogged->center)}, {"jog", view(m.jogged->jog)}};
    put_nonempty(j, "breaks", m.breaks);
    if (m.inspect)
        j["inspect"] = {{"shape", m.inspect->shape}, {"label", m.inspect->label}, {"rate", m.inspect->rate}};
    return j;
}

json payload(const Dimension& r) {
    json j{{"kind", dim_kind_view(r.kind)},
           {"defpt", view(r.defpt)},
           {"textMid", view(r.text_mid)},
           {"p13", view(r.p13)},
           {"p14", view(r.p14)},
           {"p15", view(r.p15)},
           {"p16", view(r.p16)},
           {"text", r.text},
           {"style", r.style},
           {"measurement", view(r.measurement)},
           {"textRotation", view(r.text_rotation)},
           {"userTextPos", r.user_text_pos},
           {"block", view(r.block)},
           {"insertionPoint", view(r.insertion_point)}};
    if (!r.overrides.empty()) j["overrides"] = json(r.overrides);
    put_nonempty(j, "assoc", r.assoc);
    if (!r.marks.empty()) j["marks"] = marks_view(r.marks);
    return j;
}

json payload(const Leader& r) {
    return {{"vertices", view(r.vertices)}, {"arrow", r.arrow}, {"spline", r.spline}, {"style", r.style}};
}

json payload(const MLeader& r) {
    return {{"leaders", view(r.leaders)},
            {"landing", view(r.landing)},
            {"dogleg", view(r.dogleg)},
            {"text", view(r.text)},
            {"style", r.style},
            {"arrowSize", view(r.arrow_size)},
            {"spline", r.spline},
            {"block", view(r.block)}};
}

json payload(const Tolerance& r) {
    return {{"insert", view(r.insert)}, {"dir", view(r.dir)}, {"style", r.style}, {"text", r.text}};
}

json view(const TableCell& c) {
    json j{{"text", c.text},
           {"merged", c.merged ? json::array({c.merged->first, c.merged->second}) : json(nullptr)}};
    if (!c.style.empty()) j["style"] = c.style;
    put_present(j, "formula", c.formula);
    put_present(j, "textHeight", c.text_height);
    return j;
}

json payload(const Table& r) {
    json j{{"insert", view(r.insert)},
           {"colWidths", view(r.col_widths)},
           {"rowHeights", view(r.row_heights)},
           {"cells", view(r.cells)},
           {"style", r.style},
           {"textHeight", view(r.text_height)},
           {"title", r.title},
           {"header", r.header}};
    put_nonempty(j, "rowStyles", r.row_styles);
    if (const auto& b = r.breaks) {
        j["breaks"] = {{"enabled", b->enabled},
                       {"direction", name_of(b->direction, {"right", "left", "down"})},
                       {"repeatTop", b->repeat_top},
                       {"repeatBottom", b->repeat_bottom},
                       {"height", view(b->height)},
                       {"heights", view(b->heights)},
                       {"spacing", view(b->spacing)},
                       {"offsets", view(b->offsets)}};
    }
    if (r.data_link) j["dataLink"] = {{"path", r.data_link->path}, {"startRow", r.data_link->start_row}};
    return j;
}

// ---------------------------------------------------------------------------
// Areas, meshes, rasters, viewports and the rest

json view(const MLineVertex& v) {
    json cuts = json::array();
    for (const MLineCut& c : v.cuts)
        cuts.push_back({{"element", c.element}, {"start", view(c.start)}, {"end", view(c.end)}});
    return {{"p", view(v.p)}, {"cuts", std::move(cuts)}};
}

json payload(const MLine& r) {
    return {{"style", r.style},
            {"def", r.def.to_json()},
            {"scale", view(r.scale)},
            {"justification", name_of(r.justification, {"top", "zero", "bottom"})},
            {"closed", r.closed},
            {"noStartCaps", r.no_start_caps},
            {"noEndCaps", r.no_end_caps},
            {"vertices", view(r.vertices)}};
}

json view(const HatchLoop& l) {
    json j{{"vertices", view(l.vertices)}, {"outer", l.outer}};
    put_nonempty(j, "sources", l.sources);
    return j;
}

json view(const PatternLine& p) {
    return {{"angle", view(p.angle)}, {"origin", view(p.origin)}, {"delta", view(p.delta)}, {"dashes", view(p.dashes)}};
}

json view(const Gradient& g) {
    return {{"name", g.name},
            {"color1", view(g.color1)},
            {"color2", view(g.color2)},
            {"angle", view(g.angle)},
            {"centered", g.centered}};
}

json payload(const Hatch& r) {
    json j{{"pattern", r.pattern},
           {"solid", r.solid},
           {"loops", view(r.loops)},
           {"scale", view(r.scale)},
           {"angle", view(r.angle)},
           {"associative", r.associative},
           {"style", r.style},
           {"elevation", view(r.elevation)},
           {"gradient", view(r.gradient)},
           {"origin", view(r.origin)},
           {"background", view(r.background)}};
    put_nonempty(j, "patternLines", r.pattern_lines);
    return j;
}

json payload(const Solid& r) { return {{"corners", view(r.corners)}}; }

json payload(const Face3d& r) { return {{"corners", view(r.corners)}, {"hidden_edges", r.hidden_edges}}; }

json payload(const PolyfaceMesh& r) {
    json faces = json::array();
    for (const auto& f : r.faces) faces.push_back(f);
    return {{"vertices", view(r.vertices)}, {"faces", std::move(faces)}};
}

json payload(const Region& r) { return {{"loops", view(r.loops)}}; }

json view(const std::pair<std::string, Color>& lc) { return json::array({lc.first, view(lc.second)}); }

json payload(const Viewport& r) {
    json j{{"center", view(r.center)},
           {"width", view(r.width)},
           {"height", view(r.height)},
           {"viewCenter", view(r.view_center)},
           {"viewHeight", view(r.view_height)},
           {"id", r.id},
           {"locked", r.locked},
           {"frozenLayers", view(r.frozen_layers)},
           {"on", r.on}};
    put_nonempty(j, "layerColors", r.layer_colors);
    put_present(j, "clip", r.clip);
    if (r.twist != 0.0) j["twist"] = view(r.twist);  // NaN is written (as null)
    return j;
}

json payload(const Image& r) {
    json j{{"insert", view(r.insert)},
           {"u", view(r.u)},
           {"v", view(r.v)},
           {"size", view(r.size)},
           {"path", r.path},
           {"clipping", r.clipping},
           {"display", r.display},
           {"brightness", r.brightness},
           {"contrast", r.contrast},
           {"fade", r.fade},
           {"pixelSize", view(r.pixel_size)},
           {"resolutionUnits", r.resolution_units}};
    if (!r.name.empty()) j["name"] = r.name;
    put_nonempty(j, "clip", r.clip);
    return j;
}

json payload(const Wipeout& r) { return {{"boundary", view(r.boundary)}}; }

json payload(const Unknown& r) { return {{"dxf_type", r.dxf_type}, {"tags", view(r.tags)}}; }

// The records that are also written bare inside other records.
json payload(const Text& r) { return view(r); }
json payload(const MText& r) { return view(r); }
json payload(const Attrib& r) { return view(r); }
json payload(const Insert& r) { return view(r); }

}  // namespace

json RawTag::serialize() const { return {{"code", code}, {"value", value}}; }

json Lineweight::serialize() const {
    if (std::holds_alternative<ByLayer>(value)) return "byLayer";
    if (std::holds_alternative<ByBlock>(value)) return "byBlock";
    if (std::holds_alternative<Default>(value)) return "default";
    return {{"mm100", std::get<Mm100>(value).value}};
}

json Transparency::serialize() const {
    if (std::holds_alternative<ByLayer>(value)) return "byLayer";
    if (std::holds_alternative<ByBlock>(value)) return "byBlock";
    return {{"percent", std::get<Percent>(value).value}};
}

json AnnoScale::serialize() const {
    return {{"name", name}, {"paperUnits", view(paper_units)}, {"drawingUnits", view(drawing_units)}};
}

json Common::serialize() const {
    json j{{"layer", layer},
           {"color", color.serialize()},
           {"linetype", linetype},
           {"lineweight", lineweight.serialize()},
           {"ltscale", view(ltscale)},
           {"transparency", transparency.serialize()},
           {"visible", visible},
           {"thickness", view(thickness)},
           {"extrusion", view(extrusion)},
           {"plotStyle", plot_style}};
    if (!anno_scales.empty()) {
        json scales = json::array();
        for (const AnnoScale& s : anno_scales) scales.push_back(s.serialize());
        j["annoScales"] = std::move(scales);
    }
    put_nonempty(j, "xdata", xdata.vec());
    return j;
}

json EntityKind::serialize() const {
    json j = doc::visit([](const auto& record) { return payload(record); }, *this);
    j["type"] = std::string(json_type());
    return j;
}

}  // namespace plandrix::doc
