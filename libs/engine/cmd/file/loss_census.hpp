#pragma once

// What a saved, exported or written file cannot hold of the drawing: the
// report added to a command's result as `notSaved`, with its history line.

#include "engine/cmd/file/census.hpp"
