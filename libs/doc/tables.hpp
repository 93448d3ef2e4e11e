#pragma once

// The named records a drawing keeps besides its entities: layers, text and
// multileader styles, block definitions and paper-space layouts with their
// page setups.
//
// Every record is a plain value owned by the document's lists. A
// default-constructed record holds the values a new drawing and the readers
// start from, so callers copy and change it freely; the named constructors
// (`Layer::named`, `Block::named`, `DrawingLayout::named`) fill in the name.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "doc/array_params.hpp"
#include "doc/color.hpp"
#include "doc/entity.hpp"
#include "doc/store.hpp"
#include "doc/vec.hpp"

namespace plandrix::doc {

// A default-constructed layer is the layer "0" of a new drawing.
struct Layer {
    std::string name = "0";
    Color color = Color::index(7);
    std::string linetype = "Continuous";
    Lineweight lineweight{Lineweight::Default{}};
    bool on = true;
    bool frozen = false;
    bool locked = false;
    // Whether the layer is plotted.
    bool plot = true;
    // Percent.
    std::uint8_t transparency = 0;
    std::string description;
    std::string plot_style = "Normal";
    // Frozen in viewports made from now on.
    bool vp_freeze_new = false;

    friend bool operator==(const Layer&, const Layer&) = default;

    // The default layer under another name: layers made by commands, named
    // by a drawing without being defined, or restored by the audit.
    static Layer named(std::string name);
};

// A default-constructed text style is "Standard" with the built-in stroke
// font.
struct TextStyle {
    std::string name = "Standard";
    std::string font = "Plandrix Stroke";
    std::string big_font;
    // A fixed text height; 0 leaves the height to each text.
    double height = 0.0;
    double width_factor = 1.0;
    double oblique = 0.0;
    bool backwards = false;
    bool upside_down = false;
    bool vertical = false;
    bool annotative = false;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;

    static TextStyle standard() { return TextStyle{}; }
};

// A default-constructed multileader style is "Standard".
struct MLeaderStyle {
    std::string name = "Standard";
    double arrow_size = 0.18;
    double text_height = 0.18;
    double landing_gap = 0.09;
    // Length of the landing line.
    double dogleg = 0.36;
    std::string text_style = "Standard";
    bool annotative = false;

    friend bool operator==(const MLeaderStyle&, const MLeaderStyle&) = default;

    static MLeaderStyle standard() { return MLeaderStyle{}; }
};

enum class XrefStatus : std::uint8_t { NotLoaded, Loaded, Unloaded, NotFound, Unresolved };

// A block definition with its own store of entities. Copying a block copies
// the store's pointers, not its entities.
struct Block {
    std::string name;
    bool annotative = false;
    Vec3 base;
    std::string description;
    bool xref_overlay = false;
    XrefStatus xref_status = XrefStatus::NotLoaded;
    // Anonymous blocks ("*U2", "*D5") belong to the entity that made them.
    bool anonymous = false;
    std::optional<std::string> xref_path;
    bool explodable = true;
    // The insertion-units code.
    std::uint8_t units = 0;
    // Set on the block of an associative array.
    std::optional<ArrayParams> array;
    Store entities;

    // An empty block; it is anonymous exactly when the name begins with "*".
    static Block named(std::string name);
};

// The saved paper-space view of a layout.
struct LayoutView {
    Vec2 center;
    double height = 0.0;
    friend bool operator==(const LayoutView&, const LayoutView&) = default;
};

// The sheet limits of a layout: lower-left and upper-right corners.
struct LayoutLimits {
    Vec2 min;
    Vec2 max;
    friend bool operator==(const LayoutLimits&, const LayoutLimits&) = default;
};

// The page setup of a layout. A default-constructed one is the page of every
// new layout: no device, ANSI A landscape, the whole layout at 1:1.
struct PlotSettings {
    std::string device = "None";
    std::string paper = "ANSI A (8.50 x 11.00 Inches)";
    double width_mm = 215.9;
    double height_mm = 279.4;
    // Left, bottom, right, top.
    std::array<double, 4> margins_mm{6.35, 6.35, 6.35, 6.35};
    bool landscape = true;
    std::string plot_area = "layout";
    // The window's corners x1, y1, x2, y2.
    std::array<double, 4> plot_window{0.0, 0.0, 0.0, 0.0};
    bool scale_to_fit = false;
    double scale = 1.0;
    std::string plot_style_table;
    bool center = false;
    // Plot lineweights.
    bool lineweights = true;
    bool show_plot_styles = false;
    bool plot_transparency = false;
    bool paper_mm = false;
    std::optional<Vec2> image_origin;
    // The sheet as a DXF file gave it (width and height in millimetres and
    // the rotation code 0-3), so that an unedited page setup is written back
    // exactly; not part of the JSON form.
    struct SheetAsRead {
        double width = 0.0;
        double height = 0.0;
        std::int32_t rotation = 0;
        friend bool operator==(const SheetAsRead&, const SheetAsRead&) = default;
    };
    std::optional<SheetAsRead> sheet_as_read;

    friend bool operator==(const PlotSettings&, const PlotSettings&) = default;
};

// A paper-space layout with its own store of paper-space entities.
struct DrawingLayout {
    std::string name;
    // Layouts are listed by this number.
    std::uint32_t tab_order = 0;
    PlotSettings page;
    std::optional<LayoutView> view;
    std::optional<LayoutLimits> limits;
    Store entities;

    // A layout with the default page setup, no view, no limits and an empty
    // store.
    static DrawingLayout named(std::string name, std::uint32_t tab_order);
};

}  // namespace plandrix::doc
