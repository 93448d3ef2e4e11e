#include <initializer_list>

#include "doc/linetype.hpp"

namespace plandrix::doc {

namespace {

constexpr double kMillimetresPerInch = 25.4;

Linetype plain(const char* name, const char* description, std::initializer_list<double> lengths) {
    Linetype lt{name, description, {}};
    lt.pattern.reserve(lengths.size());
    for (double length : lengths) {
        LinetypeElement e;
        e.length = length;
        lt.pattern.push_back(std::move(e));
    }
    return lt;
}

}  // namespace

std::vector<Linetype> builtin_linetypes() {
    Linetype fence = plain("FENCELINE1", "Fenceline circle ----0-----0----", {0.25, -0.1, -0.1, 0.5});
    // The circle of the fence is the letter "o", centred on the line by
    // its offset.
    LinetypeElement& circle = fence.pattern[1];
    circle.text = "o";
    circle.style = "Standard";
    circle.scale = 0.1;
    circle.offset = Vec2{-0.035, -0.035};

    // The double blanks in CENTERX2, DASHEDX2 and PHANTOM are part of the
    // descriptions.
    return {
        plain("BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0, -0.25}),
        plain("CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}),
        plain("CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125}),
        plain("CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5}),
        plain("DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0, -0.25}),
        plain("DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0, -0.125}),
        plain("DASHED", "Dashed __ __ __ __", {0.5, -0.25}),
        plain("DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125}),
        plain("DASHEDX2", "Dashed (2x) ____  ____  ____", {1, -0.5}),
        plain("DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0, -0.25, 0, -0.25}),
        plain("DOT", "Dot . . . . . . . .", {0, -0.25}),
        plain("DOT2", "Dot (.5x) ........", {0, -0.125}),
        plain("HIDDEN", "Hidden __ __ __ __", {0.25, -0.125}),
        plain("HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625}),
        plain("HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}),
        plain("PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}),
        plain("PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}),
        std::move(fence),
        // Near-dots and gaps; unrelated to the ZIGZAG hatch pattern.
        plain("ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2}),
    };
}

std::vector<Linetype> builtin_linetypes_to_metric(std::vector<Linetype> linetypes) {
    for (Linetype& lt : linetypes) {
        for (LinetypeElement& e : lt.pattern) {
            e.length *= kMillimetresPerInch;
            e.offset = e.offset * kMillimetresPerInch;
            // A plain dash, gap or dot keeps its scale: only a text or a
            // shape has a size to convert.
            if (e.text || e.shape) e.scale *= kMillimetresPerInch;
        }
    }
    return linetypes;
}

}  // namespace plandrix::doc
