#include "doc/block_ref.hpp"

#include <cmath>
#include <utility>

#include "doc/mtext_escape.hpp"
#include "doc/transform.hpp"

namespace plandrix::doc {

geom::Affine2 block_transform(const Insert& insert, Vec2 base) {
    const double cos_r = std::cos(insert.rotation);
    const double sin_r = std::sin(insert.rotation);
    const double sx = insert.scale.x;
    const double sy = insert.scale.y;
    geom::Affine2 m{sx * cos_r, sx * sin_r, -sy * sin_r, sy * cos_r, 0.0, 0.0};
    const Vec2 moved_base = m.apply_linear(base);
    m.e = insert.insert.x - moved_base.x;
    m.f = insert.insert.y - moved_base.y;
    return m;
}

std::optional<MText> multiline_text(const Attrib& attrib) {
    if (!attrib.multiline) return std::nullopt;
    MText out = attrib.multiline->mtext;
    // The stored contents keep their formatting only while they still say
    // what the value says.
    if (attrib.text.value != attrib.multiline->read_as) out.contents = mtext_escape(attrib.text.value);
    return out;
}

Common effective_common(const AttribProps& props, const Common& reference) {
    Common out = reference;
    if (props.layer) out.layer = *props.layer;
    if (props.linetype) out.linetype = *props.linetype;
    if (props.lineweight) out.lineweight = *props.lineweight;
    if (props.color) out.color = *props.color;
    return out;
}

MText transformed(const MText& mtext, const geom::Affine2& m) {
    EntityKind kind{mtext};
    transform(kind, m);
    if (MText* moved = get_if<MText>(&kind)) return std::move(*moved);
    return mtext;
}

MultilineAttrib transformed(const MultilineAttrib& attrib, const geom::Affine2& m) {
    return MultilineAttrib{transformed(attrib.mtext, m), attrib.read_as};
}

}  // namespace plandrix::doc
