// Argument readers shared by the constructor, shape, sorting and reduction
// entry points (on top of the shared boundary).
#pragma once

#include <Python.h>

#include <cstddef>
#include <vector>

#include "numeric/array.hpp"

namespace ov::num::py {

// An integer, or a sequence of at most 8 integers, each non-negative, whose
// product is at most 1,000,000 ("shape ..." refusals).
bool parse_shape(PyObject* obj, std::vector<std::size_t>& out);

// A non-empty sequence of numeric inputs, each through the input conversion.
bool arrays_from_sequence(PyObject* obj, std::vector<Array>& out);

}  // namespace ov::num::py
