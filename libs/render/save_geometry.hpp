#pragma once

// The drawn forms of dimensions and tables that a DXF save puts into the
// blocks those entities name. A dimension's comes from the dimension
// builder, a table's from the table layout.

#include <optional>
#include <string>
#include <vector>

#include "doc/color.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/vec.hpp"
#include "render/dim/builder.hpp"
#include "render/table.hpp"
