#include "doc/mline.hpp"

#include <utility>

namespace plandrix::doc {

std::vector<Curve> mline_curves(const MLine& mline) { return mline_curves(mline_geometry(mline)); }

std::vector<Curve> mline_curves(MLineGeometry geometry) {
    std::vector<Curve> out;
    out.reserve(geometry.spans.size() + geometry.segments.size());
    for (const MLineSpan& span : geometry.spans)
        out.push_back(Curve{Curve::Segment{geom::Segment{geom::Segment::Line{span.from, span.to}}}});
    for (geom::Segment& segment : geometry.segments)
        out.push_back(Curve{Curve::Segment{std::move(segment)}});
    return out;
}

}  // namespace plandrix::doc
