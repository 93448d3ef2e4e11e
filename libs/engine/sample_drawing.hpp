#pragma once

// The sample drawing: a mounting bracket in a front view and a section view,
// dimensioned, hatched, annotated and framed by a title block. The editor
// opens it as "Bracket" on request; the console program writes it as its
// "bracket" sample. It is a fixed demonstration of the drawing model and
// depends on no setting.

#include "doc/document.hpp"

namespace plandrix::engine {

// A new imperial drawing holding the bracket: its layers, linetypes, header
// settings, dimension style and 46 model-space entities, always the same.
doc::Document build_sample_drawing();

}  // namespace plandrix::engine
