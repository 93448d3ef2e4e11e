#include "doc/fcf_geometry.hpp"

#include <cmath>

#include "doc/document.hpp"

namespace plandrix::doc {

namespace {

bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }

}  // namespace

DimTextMetrics dim_text_metrics(std::string_view style_name, const Document& doc) {
    static const DimStyle kStandard = DimStyle::standard();
    const DimStyle* found = doc.dim_style(style_name);
    const DimStyle& style = found ? *found : kStandard;
    const double drawing_scale = doc.header.get_f64("DIMSCALE", 1.0);
    const double s = positive_finite(style.scale) ? style.scale : positive_finite(drawing_scale) ? drawing_scale : 1.0;

    const TextStyle* text_style = doc.text_style(style.text_style);
    double height = text_style && text_style->height > 0.0 ? text_style->height : style.text_height * s;
    if (!positive_finite(height)) height = 0.18;
    return {height, s * style.text_gap};
}

geom::Extents fcf_bounds(std::string_view, Vec2, double, double, double, const TextWidthFn&) {
    // Laying out the frame's rows and cells is not available yet: a frame
    // answers the empty box, which callers treat as "no extent".
    return geom::Extents::empty();
}

}  // namespace plandrix::doc
