#pragma once

// The geometry record of each entity kind and the variant that holds one of
// them, in the fixed order of kinds.
//
// Points are Vec3 unless noted (their z is carried through unchanged); angles
// are radians counter-clockwise from the positive x axis; lengths are drawing
// units. Handles inside records name other objects of the same document.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/color.hpp"
#include "doc/cow.hpp"
#include "doc/entity_values.hpp"
#include "doc/handle.hpp"
#include "doc/mline_style.hpp"
#include "doc/vec.hpp"
#include "geom/records.hpp"

namespace plandrix::doc {

// The kernel works on these records directly; they are defined once, there.
using geom::FitOptions;
using geom::KnotParam;
using geom::PolyVertex;
using geom::Spline;

inline constexpr double kFullTurn = 2.0 * std::numbers::pi;

// ---------------------------------------------------------------------------
// Curves and points

struct Line {
    Vec3 a;  // start
    Vec3 b;  // end
    friend bool operator==(const Line&, const Line&) = default;
};

struct Point {
    Vec3 p;
    // Orientation of the point (group 50); moves, rotations and mirrors leave
    // it as it is.
    double angle = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
    Vec3 center;
    double radius = 0.0;  // used by its absolute value
    friend bool operator==(const Circle&, const Circle&) = default;
};

// Runs counter-clockwise from start to end; the sweep is end − start brought
// into [0, 2π), and a sweep of at most 1e-9 is a full turn.
struct Arc {
    Vec3 center;
    double radius = 0.0;  // used by its absolute value
    double start = 0.0;
    double end = 0.0;
    friend bool operator==(const Arc&, const Arc&) = default;
};

// The point at parameter t is center + major·cos t + minor·sin t, the minor
// axis being major turned 90° counter-clockwise and scaled by ratio. The
// parameters sweep like an arc's.
struct Ellipse {
    Vec3 center;
    Vec3 major;         // end of the major axis, relative to the centre
    double ratio = 1.0;  // minor / major radius, in [1e-9, 1]
    double start = 0.0;
    double end = kFullTurn;
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// A polyline of straight and arc segments in one plane at `elevation`. The
// bulge of the last vertex belongs to the closing segment when closed.
struct LwPolyline {
    std::vector<PolyVertex> vertices;
    bool closed = false;
    double const_width = 0.0;  // group 43
    double elevation = 0.0;
    bool plinegen = false;  // linetype runs on over the vertices
    friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

struct Polyline3d {
    std::vector<Vec3> points;
    bool closed = false;
    friend bool operator==(const Polyline3d&, const Polyline3d&) = default;
};

// Which value of a helix is held when the others are edited.
enum class HelixConstrain : std::uint8_t { TurnHeight, Turns, Height };

// For s in [0, 1]: angle = start_angle ± s·turns·2π (minus when clockwise),
// radius = base_radius + s·(top_radius − base_radius), z = center.z + s·height.
struct Helix {
    Vec3 center;  // centre of the base circle; its z is the base height
    double base_radius = 0.0;
    double top_radius = 0.0;
    double height = 0.0;
    double turns = 1.0;
    double start_angle = 0.0;
    bool ccw = true;
    HelixConstrain constrain = HelixConstrain::TurnHeight;
    friend bool operator==(const Helix&, const Helix&) = default;
};

// A ray (from base along dir) or a construction line (both ways). dir need
// not be unit length; an x-y length of at most 1e-9 counts as no direction.
struct RayLine {
    Vec3 base;
    Vec3 dir;
    friend bool operator==(const RayLine&, const RayLine&) = default;
};
struct Ray : RayLine { friend bool operator==(const Ray&, const Ray&) = default; };
struct XLine : RayLine { friend bool operator==(const XLine&, const XLine&) = default; };

// ---------------------------------------------------------------------------
// Text, annotation and block references

enum class TextHAlign : std::uint8_t { Left, Center, Right, Aligned, Middle, Fit };
enum class TextVAlign : std::uint8_t { Baseline, Bottom, Middle, Top };

struct Text {
    Vec3 insert;                   // first alignment point (group 10)
    std::optional<Vec3> align_pt;  // second alignment point (group 11)
    double height = 0.0;
    std::string value;  // with the drawing formats' control codes
    double rotation = 0.0;
    double width_factor = 1.0;
    double oblique = 0.0;  // slant from the vertical
    std::string style = "Standard";
    TextHAlign halign = TextHAlign::Left;
    TextVAlign valign = TextVAlign::Baseline;
    friend bool operator==(const Text&, const Text&) = default;
};

enum class ColumnKind : std::uint8_t { Dynamic, Static };

struct MTextColumns {
    ColumnKind kind = ColumnKind::Dynamic;
    std::uint16_t count = 0;
    double gutter = 0.0;
    double height = 0.0;
    bool auto_height = false;
    std::vector<double> heights;  // per column, where they differ
    bool flow_reversed = false;
    friend bool operator==(const MTextColumns&, const MTextColumns&) = default;
};

struct MText {
    Vec3 insert;
    double height = 0.0;
    double width = 0.0;  // reference column width (group 41)
    // Attachment of insert on the text block (group 71): 1 top left … 9
    // bottom right, row by row.
    std::uint8_t attach = 1;
    double rotation = 0.0;
    std::string style;
    std::string contents;  // with inline formatting codes
    double line_spacing = 1.0;
    bool line_spacing_exact = false;  // group 73: false at least (1), true exactly (2)
    std::optional<MTextColumns> columns;
    friend bool operator==(const MText&, const MText&) = default;
};

// An attribute's own display properties; absent ones follow the entity.
struct AttribProps {
    std::optional<std::string> layer;
    std::optional<Color> color;
    std::optional<std::string> linetype;
    std::optional<Lineweight> lineweight;
    friend bool operator==(const AttribProps&, const AttribProps&) = default;
};

struct AttribModes {
    bool verify = false;
    bool preset = false;
    bool lock_position = false;
    friend bool operator==(const AttribModes&, const AttribModes&) = default;
};

struct MultilineAttrib {
    MText mtext;
    std::string read_as;  // passed through as the file holds it
    friend bool operator==(const MultilineAttrib&, const MultilineAttrib&) = default;
};

// An attribute definition, or an attribute carried by a block reference.
struct Attrib {
    std::string tag;
    Text text;  // its value field is the attribute's (default) value
    bool invisible = false;
    bool constant = false;
    std::string prompt;
    AttribProps props;
    std::optional<MultilineAttrib> multiline;
    AttribModes modes;
    friend bool operator==(const Attrib&, const Attrib&) = default;
};
struct AttDef : Attrib { friend bool operator==(const AttDef&, const AttDef&) = default; };

// A block reference's clipping, in the block's own coordinates; two points
// stand for the rectangle they span.
struct ClipBoundary {
    std::vector<Vec2> points;
    bool enabled = false;
    bool inverted = false;  // keep what lies outside
    friend bool operator==(const ClipBoundary&, const ClipBoundary&) = default;

    // The clipping outline in block coordinates, closed implicitly: two
    // points give the four corners of their rectangle (from the lower left,
    // counter-clockwise); three to 4096 points are copied as they are. Empty
    // for fewer than two points, more than 4096, or a point that is not
    // finite. The inverted flag plays no part.
    std::vector<Vec2> polygon() const;
    // Enabled with a polygon of at least three points: only then is anything
    // clipped.
    bool is_active() const;
};

// A block reference; more than one column or row makes a multiple insert.
struct Insert {
    std::string block;
    Vec3 insert;  // where the block's base point goes
    Vec3 scale{1.0, 1.0, 1.0};
    double rotation = 0.0;
    std::vector<Attrib> attribs;
    std::uint32_t cols = 1;
    std::uint32_t rows = 1;
    double col_spacing = 0.0;
    double row_spacing = 0.0;
    std::optional<ClipBoundary> clip;
    friend bool operator==(const Insert&, const Insert&) = default;
};

struct DimKind {
    struct Linear {
        double rotation = 0.0;  // angle of the dimension line
        friend bool operator==(const Linear&, const Linear&) = default;
    };
    struct Aligned { friend constexpr bool operator==(Aligned, Aligned) = default; };
    struct Angular { friend constexpr bool operator==(Angular, Angular) = default; };
    struct Angular3P { friend constexpr bool operator==(Angular3P, Angular3P) = default; };
    struct Diameter { friend constexpr bool operator==(Diameter, Diameter) = default; };
    struct Radius { friend constexpr bool operator==(Radius, Radius) = default; };
    struct Ordinate {
        bool x_type = false;  // true for an X-datum ordinate
        friend bool operator==(const Ordinate&, const Ordinate&) = default;
    };
    struct ArcLength { friend constexpr bool operator==(ArcLength, ArcLength) = default; };
    std::variant<Linear, Aligned, Angular, Angular3P, Diameter, Radius, Ordinate, ArcLength> value = Linear{};
    friend bool operator==(const DimKind&, const DimKind&) = default;
};

// Where on the followed object an associated definition point lies.
struct DimSnap {
    struct Start { friend constexpr bool operator==(Start, Start) = default; };
    struct End { friend constexpr bool operator==(End, End) = default; };
    struct Mid { friend constexpr bool operator==(Mid, Mid) = default; };
    struct Center { friend constexpr bool operator==(Center, Center) = default; };
    struct OnCircle {
        double angle = 0.0;
        friend bool operator==(const OnCircle&, const OnCircle&) = default;
    };
    struct Intersection {
        Handle other;  // the second object
        friend bool operator==(const Intersection&, const Intersection&) = default;
    };
    struct Vertex {
        std::size_t index = 0;
        friend bool operator==(const Vertex&, const Vertex&) = default;
    };
    std::variant<Start, End, Mid, Center, OnCircle, Intersection, Vertex> value = Start{};
    friend bool operator==(const DimSnap&, const DimSnap&) = default;
};

struct DimAssoc {
    std::string point;  // which definition point ("defpt", "p13", …)
    Handle handle;      // the object it follows
    DimSnap snap;
    friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct JoggedRadius {
    Vec3 center;  // the override centre
    Vec3 jog;
    friend bool operator==(const JoggedRadius&, const JoggedRadius&) = default;
};

struct DimBreak {
    Vec3 at;
    double size = 0.0;
    bool automatic = false;  // made at an intersection by itself; written "auto"
    friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

struct Inspection {
    std::uint8_t shape = 0;  // frame shape, passed through
    std::string label;
    std::string rate;
    friend bool operator==(const Inspection&, const Inspection&) = default;
};

struct DimMarks {
    std::optional<double> oblique;  // of the extension lines
    std::optional<Vec3> jog_line;
    std::optional<JoggedRadius> jogged;
    std::vector<DimBreak> breaks;
    std::optional<Inspection> inspect;
    friend bool operator==(const DimMarks&, const DimMarks&) = default;
    // True when no mark is present.
    bool empty() const { return !oblique && !jog_line && !jogged && breaks.empty() && !inspect; }
};

// The points are named after the file format's definition-point groups.
struct Dimension {
    DimKind kind;
    Vec3 defpt;     // group 10
    Vec3 text_mid;  // group 11
    Vec3 p13;
    Vec3 p14;
    Vec3 p15;
    Vec3 p16;
    std::string text;  // user text (group 1)
    std::string style;
    double measurement = 0.0;  // as last computed
    double text_rotation = 0.0;  // group 53; 0 is no rotation
    bool user_text_pos = false;  // text_mid stays where the user put it
    std::optional<std::string> block;  // the block of drawn graphics (group 2)
    Vec3 insertion_point;              // of that block (group 12)
    // Dimension-style property (as the style's JSON view names it) → value.
    std::map<std::string, nlohmann::json> overrides;
    std::vector<DimAssoc> assoc;
    DimMarks marks;
    friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Leader {
    std::vector<Vec3> vertices;  // from the arrow end
    bool arrow = false;          // group 71
    bool spline = false;
    std::string style;  // dimension style
    friend bool operator==(const Leader&, const Leader&) = default;
};

struct MLeader {
    std::vector<std::vector<Vec3>> leaders;
    Vec3 landing;
    double dogleg = 0.0;
    std::optional<MText> text;
    std::string style;
    double arrow_size = 0.0;
    bool spline = false;
    std::optional<Insert> block;
    friend bool operator==(const MLeader&, const MLeader&) = default;
};

struct Tolerance {
    Vec3 insert;
    Vec3 dir;  // the frame's x axis; its angle is atan2(y, x)
    std::string style;  // dimension style
    std::string text;   // with the drawing formats' control codes
    friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

struct TableCell {
    std::string text;
    // Rows and columns spanned, on the first cell of a merged range.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> merged;
    std::string style;
    std::optional<std::string> formula;
    std::optional<double> text_height;  // overrides the table's
    friend bool operator==(const TableCell&, const TableCell&) = default;
};

enum class BreakDirection : std::uint8_t { Right, Left, Down };

struct TableBreak {
    bool enabled = false;
    BreakDirection direction = BreakDirection::Right;
    bool repeat_top = false;
    bool repeat_bottom = false;
    double height = 0.0;
    std::vector<double> heights;  // per fragment, where they differ
    double spacing = 0.0;
    std::vector<Vec2> offsets;
    friend bool operator==(const TableBreak&, const TableBreak&) = default;
};

struct DataLink {
    std::string path;
    std::uint64_t start_row = 0;
    friend bool operator==(const DataLink&, const DataLink&) = default;
};

// Columns run right and rows down from the top-left insertion point.
struct Table {
    Vec3 insert;
    std::vector<double> col_widths;
    std::vector<double> row_heights;
    std::vector<std::vector<TableCell>> cells;  // row by row
    std::string style = "Standard";
    double text_height = 0.18;
    bool title = false;
    bool header = false;
    std::vector<std::string> row_styles;
    std::optional<TableBreak> breaks;
    std::optional<DataLink> data_link;
    friend bool operator==(const Table&, const Table&) = default;
};

// ---------------------------------------------------------------------------
// Areas, meshes, rasters, viewports and the rest

// A stretch of one element's line left out, as distances along the segment.
struct MLineCut {
    std::size_t element = 0;  // index into the style's elements
    double start = 0.0;
    double end = 0.0;
    friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
    Vec3 p;
    std::vector<MLineCut> cuts;  // along the segment that starts here
    friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

enum class MLineJustification : std::uint8_t { Top, Zero, Bottom };

struct MLine {
    std::string style;
    MLineStyle def;  // the style as it was when the multiline was made
    double scale = 1.0;  // negative mirrors the elements
    MLineJustification justification = MLineJustification::Top;
    bool closed = false;
    bool no_start_caps = false;
    bool no_end_caps = false;
    std::vector<MLineVertex> vertices;
    friend bool operator==(const MLine&, const MLine&) = default;
};

// A boundary as a closed polyline with bulges.
struct HatchLoop {
    std::vector<PolyVertex> vertices;
    bool outer = false;  // an outer boundary, not an island
    std::vector<Handle> sources;  // boundary objects of an associative loop
    friend bool operator==(const HatchLoop&, const HatchLoop&) = default;
};

// One line family of a pattern as the file stores it (groups 53 to 49).
struct PatternLine {
    double angle = 0.0;
    std::array<double, 2> origin{};  // a point of one line of the family
    std::array<double, 2> delta{};   // from one line to the next
    std::vector<double> dashes;      // >0 drawn, <0 gap, 0 dot; empty: continuous
    friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct Gradient {
    std::string name;
    Color color1;
    Color color2;
    double angle = 0.0;
    bool centered = false;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Hatch {
    std::string pattern;
    bool solid = false;
    std::vector<HatchLoop> loops;
    double scale = 1.0;
    double angle = 0.0;
    bool associative = false;
    std::uint8_t style = 0;  // group 75: 0 normal, 1 outermost, 2 ignore
    double elevation = 0.0;
    std::optional<Gradient> gradient;
    Vec2 origin;
    std::optional<Color> background;
    std::vector<PatternLine> pattern_lines;
    friend bool operator==(const Hatch&, const Hatch&) = default;
};

// Solid and Trace: the outline runs through corners 0, 1, 3, 2.
struct Solid {
    std::array<Vec3, 4> corners{};
    friend bool operator==(const Solid&, const Solid&) = default;
};
struct Trace : Solid { friend bool operator==(const Trace&, const Trace&) = default; };

struct Face3d {
    std::array<Vec3, 4> corners{};
    // Bit i hides the edge from corner i to corner i + 1 (the last closes to 0).
    std::uint8_t hidden_edges = 0;
    friend bool operator==(const Face3d&, const Face3d&) = default;
};

struct PolyfaceMesh {
    std::vector<Vec3> vertices;
    // 1-based vertex indices; a negative one hides the edge starting at that
    // corner; a fourth index of 0 makes a triangle.
    std::vector<std::array<std::int32_t, 4>> faces;
    friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default;
};

struct Region {
    std::vector<HatchLoop> loops;
    friend bool operator==(const Region&, const Region&) = default;
};

struct Viewport {
    Vec3 center;  // on the sheet
    double width = 0.0;
    double height = 0.0;
    Vec2 view_center;  // the model-space point shown at the centre
    double view_height = 0.0;
    std::uint32_t id = 0;
    bool locked = false;
    std::vector<std::string> frozen_layers;
    std::vector<std::pair<std::string, Color>> layer_colors;
    std::optional<Handle> clip;  // object whose outline clips the viewport
    bool on = true;
    double twist = 0.0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Image {
    Vec3 insert;  // lower left corner
    Vec3 u;       // along the bottom edge, one pixel
    Vec3 v;       // along the left edge, one pixel
    Vec2 size;    // in pixels
    std::string path;
    std::string name;  // of the image definition
    std::vector<Vec2> clip;  // group 14 points
    bool clipping = false;
    std::uint16_t display = 0;  // group 70 flags
    std::uint8_t brightness = 50;
    std::uint8_t contrast = 50;
    std::uint8_t fade = 0;
    Vec2 pixel_size;
    std::uint8_t resolution_units = 0;  // group 281
    friend bool operator==(const Image&, const Image&) = default;
};

struct Wipeout {
    std::vector<Vec2> boundary;  // may or may not repeat its first point
    friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

// An entity of a type the model does not describe, kept as read.
struct Unknown {
    std::string dxf_type;
    std::vector<RawTag> tags;  // in file order
    friend bool operator==(const Unknown&, const Unknown&) = default;

    // True for an OLE frame: the type name is exactly "OLE2FRAME" in any case.
    bool is_ole2frame() const;
};

// ---------------------------------------------------------------------------
// The kinds

// A kind record kept out of line, shared until written: copying it copies a
// pointer, and a holder that writes it gets its own copy first (`make_mut`),
// so copies share nothing visible. Large kinds are held this way so that the
// common small ones (a line is 48 bytes) do not pay for the largest.
template <class T>
class Boxed {
public:
    Boxed() : record_(make_shared_record<T>()) {}
    template <class U>
        requires std::same_as<std::remove_cvref_t<U>, T>
    Boxed(U&& value) : record_(make_shared_record<T>(std::forward<U>(value))) {}  // NOLINT

    const T& get() const { return *record_; }
    // Write access, the record copied first when another holder shares it.
    T& mut() { return make_mut(record_); }
    const T& operator*() const { return *record_; }
    const T* operator->() const { return record_.get(); }

    friend bool operator==(const Boxed& a, const Boxed& b) {
        return a.record_ == b.record_ || *a.record_ == *b.record_;
    }

private:
    Shared<T> record_;  // never null
};

// The geometry of an entity: exactly one kind, in the fixed order of kinds.
// Ray/XLine share the `RayLine` record, Solid/Trace the `Solid` record and
// AttDef holds an `Attrib`; each has its own alternative type so that a
// visit can tell them apart. Kinds larger than 56 bytes are boxed; read and
// change kinds through `get_if`, `get`, `holds_alternative` and `visit` below,
// which hand out the plain record of every kind.
using EntityKindVariant =
    std::variant<Line, Point, Circle, Arc, Boxed<Ellipse>, LwPolyline, Polyline3d, Boxed<Spline>,
                 Boxed<Helix>, Ray, XLine, Boxed<Text>, Boxed<MText>, Boxed<AttDef>, Boxed<Insert>,
                 Boxed<Dimension>, Boxed<MLine>, Boxed<Leader>, Boxed<MLeader>, Boxed<Hatch>,
                 Boxed<Solid>, Boxed<Trace>, Boxed<Face3d>, PolyfaceMesh, Region, Boxed<Viewport>,
                 Boxed<Image>, Wipeout, Boxed<Table>, Boxed<Tolerance>, Unknown>;

// The names of one kind.
struct KindNames {
    std::string_view json_type;     // the "type" of its JSON view
    std::string_view dxf_type;      // empty for Unknown, which names itself
    std::string_view display_name;  // shown in property lists and dialogs
};

// The kinds in variant order.
inline constexpr std::array<KindNames, 31> kEntityKinds{{
    {"line", "LINE", "Line"},
    {"point", "POINT", "Point"},
    {"circle", "CIRCLE", "Circle"},
    {"arc", "ARC", "Arc"},
    {"ellipse", "ELLIPSE", "Ellipse"},
    {"lwPolyline", "LWPOLYLINE", "Polyline"},
    {"polyline3d", "POLYLINE", "3D Polyline"},
    {"spline", "SPLINE", "Spline"},
    {"helix", "HELIX", "Helix"},
    {"ray", "RAY", "Ray"},
    {"xLine", "XLINE", "Xline"},
    {"text", "TEXT", "Text"},
    {"mText", "MTEXT", "MText"},
    {"attDef", "ATTDEF", "Attribute Definition"},
    {"insert", "INSERT", "Block Reference"},
    {"dimension", "DIMENSION", "Dimension"},
    {"mLine", "MLINE", "MLine"},
    {"leader", "LEADER", "Leader"},
    {"mLeader", "MULTILEADER", "Multileader"},
    {"hatch", "HATCH", "Hatch"},
    {"solid", "SOLID", "2D Solid"},
    {"trace", "TRACE", "Trace"},
    {"face3d", "3DFACE", "3D Face"},
    {"polyfaceMesh", "POLYLINE", "Polyface Mesh"},
    {"region", "REGION", "Region"},
    {"viewport", "VIEWPORT", "Viewport"},
    {"image", "IMAGE", "Raster Image"},
    {"wipeout", "WIPEOUT", "Wipeout"},
    {"table", "ACAD_TABLE", "Table"},
    {"tolerance", "TOLERANCE", "Tolerance"},
    {"unknown", "", "Proxy"},
}};
static_assert(std::variant_size_v<EntityKindVariant> == kEntityKinds.size());

struct EntityKind : EntityKindVariant {
    using EntityKindVariant::EntityKindVariant;
    EntityKind() : EntityKindVariant(Line{}) {}
    friend bool operator==(const EntityKind& a, const EntityKind& b) {
        return static_cast<const EntityKindVariant&>(a) == static_cast<const EntityKindVariant&>(b);
    }

    std::string_view json_type() const { return kEntityKinds[index()].json_type; }
    std::string_view display_name() const { return kEntityKinds[index()].display_name; }
    // The entity type name of drawings, commands and selection filters; an
    // unmodelled entity answers the type it was read with.
    std::string dxf_type_name() const;

    // The JSON view of the geometry: "type" and the record's members.
    nlohmann::json serialize() const;
};

namespace kind_detail {

template <class T>
struct Unboxed {
    using type = T;
};
template <class T>
struct Unboxed<Boxed<T>> {
    using type = T;
};

template <class T>
const T& unbox(const T& v) { return v; }
template <class T>
T& unbox(T& v) { return v; }
template <class T>
const T& unbox(const Boxed<T>& v) { return v.get(); }
template <class T>
T& unbox(Boxed<T>& v) { return v.mut(); }

// The alternative that holds kind T: T itself or Boxed<T>.
template <class T, class... Alts>
constexpr auto holder_of(std::variant<Alts...>*) {
    constexpr bool plain = (std::is_same_v<T, Alts> || ...);
    constexpr bool boxed = (std::is_same_v<Boxed<T>, Alts> || ...);
    static_assert(plain || boxed, "not an entity kind");
    if constexpr (plain) {
        return std::type_identity<T>{};
    } else {
        return std::type_identity<Boxed<T>>{};
    }
}
template <class T>
using Holder = typename decltype(holder_of<T>(static_cast<EntityKindVariant*>(nullptr)))::type;

}  // namespace kind_detail

// The record of kind T, or null when the entity is of another kind.
template <class T>
const T* get_if(const EntityKind* kind) {
    const auto* held = std::get_if<kind_detail::Holder<T>>(static_cast<const EntityKindVariant*>(kind));
    return held == nullptr ? nullptr : &kind_detail::unbox(*held);
}
// Write access to the record of kind T (a boxed record copied first when
// shared), or null when the entity is of another kind.
template <class T>
T* get_if(EntityKind* kind) {
    auto* held = std::get_if<kind_detail::Holder<T>>(static_cast<EntityKindVariant*>(kind));
    return held == nullptr ? nullptr : &kind_detail::unbox(*held);
}
// The record of kind T; throws std::bad_variant_access for another kind.
template <class T>
const T& get(const EntityKind& kind) {
    return kind_detail::unbox(std::get<kind_detail::Holder<T>>(static_cast<const EntityKindVariant&>(kind)));
}
template <class T>
T& get(EntityKind& kind) {
    return kind_detail::unbox(std::get<kind_detail::Holder<T>>(static_cast<EntityKindVariant&>(kind)));
}
// From a kind about to go away (a temporary entity's, say), the record
// itself, so that a reference bound to it outlives the box it came from.
template <class T>
T get(EntityKind&& kind) {
    return std::move(get<T>(kind));
}
template <class T>
bool holds_alternative(const EntityKind& kind) {
    return std::holds_alternative<kind_detail::Holder<T>>(static_cast<const EntityKindVariant&>(kind));
}
// Calls `f` with the record of the entity's kind (`const Text&`, never the
// box). Use this, never std::visit, on an EntityKind.
template <class F>
decltype(auto) visit(F&& f, const EntityKind& kind) {
    return std::visit([&f](const auto& held) -> decltype(auto) { return std::forward<F>(f)(kind_detail::unbox(held)); },
                      static_cast<const EntityKindVariant&>(kind));
}
// As above with write access; a boxed record is copied first when shared.
template <class F>
decltype(auto) visit(F&& f, EntityKind& kind) {
    return std::visit([&f](auto& held) -> decltype(auto) { return std::forward<F>(f)(kind_detail::unbox(held)); },
                      static_cast<EntityKindVariant&>(kind));
}

}  // namespace plandrix::doc
