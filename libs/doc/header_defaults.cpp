// The header variables a new drawing starts with. Colours, flags and
// enumerations are integers, angles, scales and sizes reals, names texts, and
// positions and two-component settings points with z = 0. Everything else
// (the stored view, the handle seed, the dimension variables …) is left out:
// each reader of such a variable names its own default.

#include "doc/header.hpp"

#include <initializer_list>

namespace plandrix::doc {

namespace {

using Int = HeaderValue::Int;
using Real = HeaderValue::Real;
using Text = HeaderValue::Text;
using Point = HeaderValue::Point;

struct Var {
    const char* name;
    HeaderValue value;
};

void set_all(Header& h, std::initializer_list<Var> vars) {
    for (const Var& v : vars) h.set(v.name, v.value);
}

}  // namespace

Header Header::base_defaults() {
    Header h;
    set_all(h, {
        {"ACADVER", Text{"AC1032"}},
        {"CLAYER", Text{"0"}},
        {"CECOLOR", Int{256}},  // ByLayer
        {"CELTYPE", Text{"ByLayer"}},
        {"CELWEIGHT", Int{-1}},  // ByLayer
        {"CELTSCALE", Real{1.0}},
        {"LTSCALE", Real{1.0}},
        {"PSLTSCALE", Int{1}},
        {"TEXTSTYLE", Text{"Standard"}},
        {"DIMSTYLE", Text{"Standard"}},
        {"CMLEADERSTYLE", Text{"Standard"}},
        {"CTABLESTYLE", Text{"Standard"}},
        {"LUNITS", Int{2}},
        {"LUPREC", Int{4}},
        {"AUNITS", Int{0}},
        {"AUPREC", Int{0}},
        {"ANGBASE", Real{0.0}},
        {"ANGDIR", Int{0}},
        {"PDMODE", Int{0}},
        {"PDSIZE", Real{0.0}},
        {"FILLMODE", Int{1}},
        {"MIRRTEXT", Int{0}},
        {"ATTMODE", Int{1}},
        {"THICKNESS", Real{0.0}},
        {"ELEVATION", Real{0.0}},
        {"LWDISPLAY", Int{0}},
        {"INSBASE", Point{{0.0, 0.0, 0.0}}},
        {"SNAPBASE", Point{{0.0, 0.0, 0.0}}},
        {"SNAPANG", Real{0.0}},
        {"SNAPUNIT", Point{{0.5, 0.5, 0.0}}},
        {"GRIDUNIT", Point{{0.5, 0.5, 0.0}}},
        {"CANNOSCALE", Text{"1:1"}},
        {"ANNOALLVISIBLE", Int{1}},
    });
    return h;
}

Header Header::imperial_defaults() {
    Header h = base_defaults();
    set_all(h, {
        {"MEASUREMENT", Int{0}},
        {"INSUNITS", Int{1}},  // inches
        {"TEXTSIZE", Real{0.2}},
        {"DIMSCALE", Real{1.0}},
        {"FILLETRAD", Real{0.0}},
        {"CHAMFERA", Real{0.0}},
        {"CHAMFERB", Real{0.0}},
        {"LIMMIN", Point{{0.0, 0.0, 0.0}}},
        {"LIMMAX", Point{{12.0, 9.0, 0.0}}},
    });
    return h;
}

Header Header::metric_defaults() {
    Header h = base_defaults();
    set_all(h, {
        {"MEASUREMENT", Int{1}},
        {"INSUNITS", Int{4}},  // millimetres
        {"TEXTSIZE", Real{2.5}},
        {"DIMSCALE", Real{1.0}},
        {"FILLETRAD", Real{0.0}},
        {"LIMMIN", Point{{0.0, 0.0, 0.0}}},
        {"LIMMAX", Point{{420.0, 297.0, 0.0}}},  // A3 landscape
    });
    return h;
}

}  // namespace plandrix::doc
