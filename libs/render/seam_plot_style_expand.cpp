// Until plot-style ends, joins and fill patterns are built, styled
// primitives keep their plain form and their records stay as they are.

#include "render/display_list.hpp"

namespace plandrix::render {

void DisplayList::expand_plot_styles(double /*mm_per_unit*/) {}

}  // namespace plandrix::render
